#pragma once

#include <QListWidget>

#include <filesystem>
#include <mutex>
#include <set>
#include <vector>

#include "platform/trash.h"
#include "ui/storage/screen_test_support.h"
#include "ui/storage/storage_screen_fixture.h"

namespace morvantide::ui::testing {

using morvantide::testing::Gate;

// The Trash of the fixture home, with moves that can be held up at a gate or refused.
class GatedTrash final : public platform::Trash {
 public:
  explicit GatedTrash(platform::Trash& inner) : inner_(inner) {}

  Result<std::filesystem::path> moveToTrash(const std::filesystem::path& path) override {
    if (gate != nullptr) gate->arriveAndWait();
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

}  // namespace morvantide::ui::testing
