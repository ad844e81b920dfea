#pragma once

#include <QString>
#include <QWidget>

#include <cstdint>
#include <filesystem>
#include <optional>
#include <vector>

#include "app/screen_services.h"

class QPushButton;
class QStackedWidget;

namespace morvantide::app {
class ListScreenFrame;
class StyledLabel;
class TintedButton;
}  // namespace morvantide::app

namespace morvantide::ui {

class RowList;

// The File Shredder: the user picks files, confirms, and the files are overwritten and removed,
// with no Trash and no history. It says how many were shredded and keeps the others listed. A
// shred runs off the GUI thread to its end, also when the screen is left meanwhile. The links in
// a chosen path are resolved once, when it is chosen (a Documents folder may well be a link to
// another disk): the list shows where each file really lies, and that is the path shredded.
class FileShredderView final : public QWidget {
  Q_OBJECT

 public:
  explicit FileShredderView(const app::ScreenServices& services, QWidget* parent = nullptr);
  // With `shredder` in place of the application's (tests); it must outlive every shred.
  FileShredderView(const app::ScreenServices& services, const engine::FileShredder& shredder,
                   QWidget* parent = nullptr);

  // Opens the file chooser; the files chosen, once their paths are resolved off the GUI thread,
  // replace the list and clear the result line.
  void pickFiles();
  // Asks before shredding the listed files.
  void confirmShred();

  const std::vector<std::filesystem::path>& selectedFiles() const { return selectedURLs_; }
  bool isShredding() const { return isShredding_; }
  const std::optional<QString>& lastResult() const { return lastResult_; }

 private:
  // Resolves the chosen paths and makes them the list.
  void choose(std::vector<std::filesystem::path> files);
  void shred();
  void rebuildList();
  void refresh();

  const app::ScreenServices& services_;
  const engine::FileShredder& shredder_;
  std::vector<std::filesystem::path> selectedURLs_;
  // Counts the choices made: only the latest one's resolved paths are taken.
  std::uint64_t choices_ = 0;
  bool isShredding_ = false;
  std::optional<QString> lastResult_;

  app::ListScreenFrame* frame_;
  QStackedWidget* files_;
  QWidget* emptyState_;
  RowList* list_;
  QWidget* resultLine_;
  app::StyledLabel* resultLabel_;
  QPushButton* chooseButton_;
  app::TintedButton* shredButton_;
};

}  // namespace morvantide::ui
