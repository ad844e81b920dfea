#pragma once

#include <QCheckBox>
#include <QListWidget>
#include <QStyleOptionButton>
#include <QTest>

#include <condition_variable>
#include <filesystem>
#include <mutex>
#include <set>
#include <vector>

#include "platform/trash.h"

namespace morvantide::ui::testing {

// Holds up a worker at a known point: wait() blocks until the test calls release(); reached()
// tells the test that a worker is waiting (or has passed).
class Gate {
 public:
  void wait() {
    std::unique_lock lock(mutex_);
    reached_ = true;
    changed_.notify_all();
    changed_.wait(lock, [this] { return open_; });
  }
  void release() {
    std::lock_guard lock(mutex_);
    open_ = true;
    changed_.notify_all();
  }
  bool reached() {
    std::lock_guard lock(mutex_);
    return reached_;
  }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  bool open_ = false;
  bool reached_ = false;
};

// The Trash of the fixture home, with moves that can be held up at a gate or refused.
class GatedTrash final : public platform::Trash {
 public:
  explicit GatedTrash(platform::Trash& inner) : inner_(inner) {}

  Result<std::filesystem::path> moveToTrash(const std::filesystem::path& path) override {
    if (gate != nullptr) gate->wait();
    {
      std::lock_guard lock(mutex_);
      if (refuseAll || refused.contains(path)) return Error{EACCES, "refused by the test"};
    }
    return inner_.moveToTrash(path);
  }

  Gate* gate = nullptr;
  bool refuseAll = false;
  std::set<std::filesystem::path> refused;

 private:
  platform::Trash& inner_;
  std::mutex mutex_;
};

// The widgets of a list's rows, top to bottom.
inline std::vector<QWidget*> rowWidgets(QListWidget* list) {
  std::vector<QWidget*> rows;
  for (int row = 0; row < list->count(); ++row) rows.push_back(list->itemWidget(list->item(row)));
  return rows;
}

// Clicks a check box on its indicator, as a user does.
inline void clickCheckBox(QCheckBox* box) {
  QStyleOptionButton option;
  option.initFrom(box);
  const QRect indicator = box->style()->subElementRect(QStyle::SE_CheckBoxIndicator, &option, box);
  QTest::mouseClick(box, Qt::LeftButton, {}, indicator.center());
}

}  // namespace morvantide::ui::testing
