#pragma once

#include <vector>

#include "app/job_runner.h"
#include "app/list_screen_frame.h"
#include "app/screen_services.h"
#include "engine/cleaning/cleanup_history_entry.h"

class QTreeWidget;

namespace morvantide::ui {

// The History screen: the newest entries of the cleanup history, newest first, one row per
// recorded clean that opens to the names it moved. It reads the history once, when it is built,
// and never changes it. "Export" writes the listed entries to a tab-separated file the user
// places; "Open Trash" shows the Trash in the file manager.
class CleanupHistoryView final : public app::ListScreenFrame {
  Q_OBJECT

 public:
  static constexpr int entryLimit = 200;

  explicit CleanupHistoryView(const app::ScreenServices& services, QWidget* parent = nullptr);
  ~CleanupHistoryView() override;

  // The entries listed, as last loaded; empty until the history has been read.
  const std::vector<engine::CleanupHistoryEntry>& entries() const { return entries_; }

 private:
  void showEntries(std::vector<engine::CleanupHistoryEntry> entries);
  void exportHistory();
  void openTrash();

  const app::ScreenServices services_;
  std::vector<engine::CleanupHistoryEntry> entries_;
  QTreeWidget* list_;
  app::JobHandle load_;
};

}  // namespace morvantide::ui
