#pragma once

#include <memory>
#include <vector>

#include "app/job_runner.h"
#include "app/kit/list_screen_frame.h"
#include "app/screen_services.h"
#include "services/system/launch_item_manager.h"

class QCheckBox;

namespace morvantide::app {
class BusyView;
}

namespace morvantide::ui {

class RowList;

using LaunchItem = services::LaunchItemManager::LaunchItem;

// The Startup Manager: the user's own launch agents (~/Library/LaunchAgents), by label, each
// with a switch that disables or enables it and a "Remove" button that moves its file to the
// Trash at once. System-wide agents and daemons are never listed. Several changes may be under
// way at once; each works on the agent as its row showed it when the user acted.
class StartupManagerView final : public app::ListScreenFrame {
  Q_OBJECT

 public:
  // Starts reading the agents at once.
  explicit StartupManagerView(const app::ScreenServices& services, QWidget* parent = nullptr);
  ~StartupManagerView() override;

  // Disables or enables the agent. When that worked the list is read again; when it failed the
  // switch shows the agent's state as it was.
  void switchItem(const LaunchItem& item, bool enabled);
  // Moves the agent's file to the Trash and records it in the cleanup history; when it moved, its
  // row (and only it) leaves the list.
  void remove(const LaunchItem& item);

  bool isLoading() const { return loading_; }
  // The rows, in the manager's order.
  const std::vector<LaunchItem>& items() const { return items_; }

 private:
  struct Row {
    Uuid id;
    QCheckBox* toggle;
  };

  void showItems(std::vector<LaunchItem> items);
  void reread();
  void restoreSwitch(const Uuid& id);
  void dropRow(const Uuid& id);
  void refresh();
  void rebuildList();
  QWidget* makeRow(const LaunchItem& item);

  const app::ScreenServices services_;
  // Shared with the changes, which go on to their end when the screen goes first.
  std::shared_ptr<services::LaunchItemManager> manager_;
  std::vector<LaunchItem> items_;
  std::vector<Row> rows_;
  bool loading_ = false;
  app::JobHandle load_;

  app::BusyView* busy_;
  RowList* list_;
};

}  // namespace morvantide::ui
