#pragma once

#include <QLayout>

#include <filesystem>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "platform/trash.h"
#include "ui/storage/row_list.h"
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
  Result<std::filesystem::path> moveToTrash(const platform::ShownEntry& entry) override {
    if (gate != nullptr) gate->arriveAndWait();
    {
      std::lock_guard lock(mutex_);
      if (refuseAll || refused.contains(entry.path())) return Error{EACCES, "refused by the test"};
    }
    return inner_.moveToTrash(entry);
  }

  Gate* gate = nullptr;
  bool refuseAll = false;
  std::set<std::filesystem::path> refused;

 private:
  platform::Trash& inner_;
  std::mutex mutex_;
};

// A launch agent's property list: its label and the program it starts.
inline std::string launchAgentPlist(const std::string& label, const std::string& program) {
  return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">\n<dict>\n<key>Label</key><string>" +
         label + "</string>\n<key>Program</key><string>" + program + "</string>\n</dict>\n</plist>\n";
}

// The rows and section headers of a list, top to bottom.
inline std::vector<QWidget*> rowWidgets(RowList* list) {
  std::vector<QWidget*> rows;
  for (auto* block : list->body()->findChildren<QWidget*>(QStringLiteral("rowBlock"), Qt::FindDirectChildrenOnly)) {
    for (int index = 0; index < block->layout()->count(); ++index) rows.push_back(block->layout()->itemAt(index)->widget());
  }
  return rows;
}

}  // namespace morvantide::ui::testing
