#pragma once

#include <functional>
#include <memory>

#include "app/file_chooser.h"
#include "engine/cleaning/automation_scheduler.h"
#include "engine/cleaning/cleanup_history_store.h"
#include "engine/cleaning/full_disk_access_checker.h"
#include "engine/cleaning/scan_coordinator.h"
#include "engine/cleaning/trash_browser.h"
#include "engine/storage/file_shredder.h"
#include "engine/storage/storage_history_store.h"
#include "engine/storage/storage_scanner.h"
#include "platform/audit_log.h"
#include "platform/defaults_store.h"
#include "platform/environment.h"
#include "platform/file_system.h"
#include "platform/notifier.h"
#include "platform/trash.h"
#include "platform/workspace.h"
#include "services/system/app_inventory.h"
#include "services/system/launch_item_manager.h"
#include "services/system/malware_scanner.h"

namespace morvantide::app {

class AppServices;
class JobRunner;
class UpdateManager;

// What a screen may call, handed to it by constructor: built by the App from the real engines,
// or by a test from fakes. A screen reaches nothing else.
struct ScreenServices {
  const platform::Environment& environment;
  const platform::FileSystem& fileSystem;
  platform::DefaultsStore& defaults;
  platform::Notifier& notifier;
  platform::AuditLog& auditLog;
  platform::Trash& trash;
  platform::Workspace& workspace;
  FileChooser& fileChooser;
  // Runs the screen's engine work off the GUI thread, with the screen as context.
  JobRunner& jobs;
  engine::ScanCoordinator& scanCoordinator;
  engine::CleanupHistoryStore& cleanupHistory;
  const engine::FullDiskAccessChecker& fullDiskAccess;
  const engine::AutomationScheduler& automation;
  engine::StorageHistoryStore& storageHistory;
  const engine::FileShredder& fileShredder;
  UpdateManager& updates;
  // Engines a screen keeps for its own life: a new one for each screen.
  std::function<std::unique_ptr<engine::StorageScanner>()> makeStorageScanner;
  std::function<std::unique_ptr<engine::TrashBrowser>()> makeTrashBrowser;
  std::function<std::unique_ptr<services::AppInventory>()> makeAppInventory;
  std::function<std::unique_ptr<services::LaunchItemManager>()> makeLaunchItemManager;
  std::function<std::unique_ptr<services::MalwareScanner>()> makeMalwareScanner;
};

// The screen services over the application's shared objects.
ScreenServices makeScreenServices(AppServices& services, JobRunner& jobs, UpdateManager& updates);

}  // namespace morvantide::app
