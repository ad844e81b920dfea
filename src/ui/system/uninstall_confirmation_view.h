#pragma once

#include <QDialog>

#include <cstddef>

#include <cstdint>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

#include "app/job_runner.h"
#include "app/screen_services.h"
#include "services/apps/app_inventory.h"
#include "ui/system/app_uninstaller_rules.h"

class QPushButton;
class QStackedWidget;

namespace morvantide::app {
class StyledLabel;
}

namespace morvantide::ui {

class RowList;

// The sheet that asks before an app is removed: it looks for what the app left behind, lists the
// app and each leftover with its path and size and the total of what moves, and on "Move
// Everything to Trash" moves them all to the Trash through the inventory, then records what moved
// in the cleanup history under "App Uninstaller". An app that its package manager installed is
// not the user's to move: the sheet offers its leftovers alone ("Move Leftovers to Trash") and
// names the command that removes the app, without running it. Nothing is deleted. While the move runs
// the sheet cannot be closed, so the user always sees it end; it then reports `uninstalled`,
// and the App Uninstaller closes it.
class UninstallConfirmationView final : public QDialog {
  Q_OBJECT

 public:
  static constexpr std::string_view historySource = services::AppInventory::logSource;
  static constexpr int sheetWidth = 560;
  static constexpr int sheetHeight = 480;

  // Starts looking for the app's leftovers at once. `parent` is the screen it covers.
  UninstallConfirmationView(const app::ScreenServices& services, InstalledApp app,
                            std::shared_ptr<services::AppInventory> inventory, QWidget* parent);
  ~UninstallConfirmationView() override;

  // Moves the app and every listed leftover to the Trash and records what moved. The move goes on
  // to its end, and its history entry is written, even when the screen goes first.
  void uninstall();

  const InstalledApp& app() const { return app_; }
  const std::vector<LeftoverTrace>& traces() const { return traces_; }
  bool isLoading() const { return loading_; }
  bool isUninstalling() const { return uninstalling_; }
  // The app's size (where the uninstall moves it) plus the leftovers' sizes.
  std::int64_t totalBytes() const;

 signals:
  // The uninstall has ended, whatever it moved; `changed` targets it left because they changed
  // since they were listed.
  void uninstalled(std::size_t changed);
  // The user declined (Cancel, Escape or the window's close button) before any move started.
  void cancelled();

 public slots:
  // Ignored while the move runs.
  void reject() override;

 private:
  // Shows the leftovers found, or what made the search for them fail.
  void showTraces(std::vector<LeftoverTrace> traces, std::optional<QString> failure = std::nullopt);
  void finishUninstall(std::size_t changed = 0);
  void refresh();
  void rebuildList();

  const app::ScreenServices services_;
  const InstalledApp app_;
  // The screen's inventory, shared with the work that may outlast the sheet.
  std::shared_ptr<services::AppInventory> inventory_;
  std::vector<LeftoverTrace> traces_;
  // What the search for leftovers failed with; none when it ended.
  std::optional<QString> searchFailure_;
  bool loading_ = true;
  bool uninstalling_ = false;
  app::JobHandle search_;

  QStackedWidget* content_;
  RowList* list_;
  app::StyledLabel* total_;
  QPushButton* cancelButton_;
  QPushButton* confirmButton_;
  QStackedWidget* confirmArea_;
};

}  // namespace morvantide::ui
