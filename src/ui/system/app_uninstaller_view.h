#pragma once

#include <QPointer>
#include <QString>

#include <memory>
#include <optional>
#include <vector>

#include "app/job_runner.h"
#include "app/kit/list_screen_frame.h"
#include "app/screen_services.h"
#include "services/apps/app_inventory.h"
#include "ui/system/app_uninstaller_rules.h"
#include "ui/system/uninstall_confirmation_view.h"

class QCheckBox;

namespace morvantide::app {
class BusyView;
class StyledLabel;
}

namespace morvantide::ui {

class RowList;

// The App Uninstaller: the application bundles at the top of the applications folder, by name,
// each with its size, how long ago it was last opened and, on an arm64 machine, whether it is
// built for Intel alone. The list can be ordered from the longest unused and narrowed to the
// Intel-only apps. Each row reveals its bundle in the file manager or opens the confirmation
// sheet, which moves the app and its leftovers to the Trash.
class AppUninstallerView final : public app::ListScreenFrame {
  Q_OBJECT

 public:
  // Starts reading the applications folder at once.
  explicit AppUninstallerView(const app::ScreenServices& services, QWidget* parent = nullptr);
  // As above, for a machine that is (or is not) an arm64 one.
  AppUninstallerView(const app::ScreenServices& services, bool appleSiliconHost, QWidget* parent = nullptr);
  ~AppUninstallerView() override;

  // True on an arm64 machine, where apps built for Intel alone need a translator. Asked once per
  // process.
  static bool isAppleSiliconHost();

  // Opens the confirmation sheet for `app`.
  void openUninstall(const InstalledApp& app);

  bool isLoading() const { return loading_; }
  // The apps as the inventory listed them, less those uninstalled since.
  const std::vector<InstalledApp>& apps() const { return apps_; }
  // The rows, in the order shown.
  std::vector<InstalledApp> shownApps() const;
  // The open confirmation sheet; none when no sheet is open.
  UninstallConfirmationView* pendingUninstall() const { return pendingUninstall_; }

 private:
  // Ends the reading with its applications, or with what made it fail.
  void showApps(std::vector<InstalledApp> apps, std::optional<QString> failure = std::nullopt);
  // Ends an uninstall; `changed` targets stayed because they changed since they were listed.
  void finishUninstall(const Uuid& id, std::size_t changed);
  void closeSheet();
  void refresh();
  void rebuildList();
  QWidget* makeRow(const InstalledApp& app);

  const app::ScreenServices services_;
  const bool appleSiliconHost_;
  // Shared with the sheet and the work that may outlast the screen.
  std::shared_ptr<services::AppInventory> inventory_;
  std::vector<InstalledApp> apps_;
  bool loading_ = false;
  // What the last reading failed with; none when it ended.
  std::optional<QString> failure_;
  bool sortByLeastRecentlyUsed_ = false;
  bool showIntelOnly_ = false;
  QPointer<UninstallConfirmationView> pendingUninstall_;
  app::JobHandle load_;

  QCheckBox* intelOnly_;
  app::BusyView* busy_;
  RowList* list_;
  // How many targets the last uninstall left because they changed since they were listed.
  app::StyledLabel* changedNote_;
};

}  // namespace morvantide::ui
