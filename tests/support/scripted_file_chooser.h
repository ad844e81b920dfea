#pragma once

#include <QCoreApplication>
#include <QWidget>

#include <deque>
#include <filesystem>
#include <optional>
#include <vector>

#include "app/kit/file_chooser.h"

namespace morvantide::testing {

// A file chooser that shows no dialog: each request takes the next scripted answer of its kind
// (none scripted: the user cancelled) and delivers it through the parent's event queue, as the
// real dialogs do once they close. Every request is kept.
class ScriptedFileChooser final : public app::FileChooser {
 public:
  struct Request {
    enum class Kind { open, save } kind;
    QString title;
    std::filesystem::path folder;
    QString suggestedName;  // save requests only
  };

  // The files chosen at the next open request; none: cancelled.
  void scriptOpen(std::optional<std::vector<std::filesystem::path>> answer) { openAnswers_.push_back(std::move(answer)); }
  // The destination chosen at the next save request; none: cancelled.
  void scriptSave(std::optional<std::filesystem::path> answer) { saveAnswers_.push_back(std::move(answer)); }

  const std::vector<Request>& requests() const { return requests_; }

  void chooseFilesToOpen(QWidget* parent, const QString& title, const std::filesystem::path& folder,
                         FilesChosen chosen) override {
    requests_.push_back({Request::Kind::open, title, folder, {}});
    if (openAnswers_.empty()) return;
    const bool cancelled = !openAnswers_.front().has_value();
    auto files = openAnswers_.front().value_or(std::vector<std::filesystem::path>{});
    openAnswers_.pop_front();
    if (!cancelled) deliver(parent, [chosen, files] { chosen(files); });
  }

  void chooseSaveDestination(QWidget* parent, const QString& title, const std::filesystem::path& folder,
                             const QString& suggestedName, DestinationChosen chosen) override {
    requests_.push_back({Request::Kind::save, title, folder, suggestedName});
    if (saveAnswers_.empty()) return;
    const bool cancelled = !saveAnswers_.front().has_value();
    auto file = saveAnswers_.front().value_or(std::filesystem::path{});
    saveAnswers_.pop_front();
    if (!cancelled) deliver(parent, [chosen, file] { chosen(file); });
  }

 private:
  template <typename Call>
  static void deliver(QWidget* parent, Call call) {
    QObject* context = parent != nullptr ? static_cast<QObject*>(parent) : QCoreApplication::instance();
    QMetaObject::invokeMethod(context, std::move(call), Qt::QueuedConnection);
  }

  std::vector<Request> requests_;
  std::deque<std::optional<std::vector<std::filesystem::path>>> openAnswers_;
  std::deque<std::optional<std::filesystem::path>> saveAnswers_;
};

}  // namespace morvantide::testing
