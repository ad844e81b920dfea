#pragma once

#include <QString>

#include <memory>
#include <optional>
#include <vector>

#include "app/job_runner.h"
#include "app/kit/list_screen_frame.h"
#include "app/screen_services.h"
#include "services/startup/launch_item_manager.h"

class QCheckBox;

namespace morvantide::app {
class BusyView;
class StyledLabel;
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

  // Disables or enables the agent, then reads the list again, so that every row shows the state
  // the system has, whatever the switch did. What a switch could not do (all of it, or a part,
  // such as stopping a unit whose link is gone) is said under the header until the next switch
  // that works.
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

  // Shows the items read, or what made the reading fail.
  void showItems(std::vector<LaunchItem> items, std::optional<QString> failure = std::nullopt);
  void reread();
  void tellOutcome(const std::string& label, bool enabled, const services::LaunchItemManager::SwitchOutcome& outcome);
  // Shows or hides the note of a file left because it changed since it was listed.
  void tellChanged(bool changed);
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
  // What the last reading failed with; none when it ended.
  std::optional<QString> failure_;
  app::JobHandle load_;

  app::BusyView* busy_;
  app::StyledLabel* switchProblem_;
  // Says when the last switch or removal left a file because it changed since it was listed.
  app::StyledLabel* changedNote_;
  RowList* list_;
};

}  // namespace morvantide::ui
