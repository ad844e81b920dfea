#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>

#include "app/kit/file_chooser.h"
#include "app/trash_moves.h"
#include "engine/cleaning/automation_scheduler.h"
#include "engine/cleaning/cleanup_history_store.h"
#include "engine/cleaning/full_disk_access_checker.h"
#include "engine/cleaning/scan_coordinator.h"
#include "engine/cleaning/trash_browser.h"
#include "engine/common/item_owners.h"
#include "engine/common/location_profile.h"
#include "engine/common/locations.h"
#include "engine/storage/file_shredder.h"
#include "engine/storage/storage_history_store.h"
#include "engine/storage/storage_scanner.h"
#include "platform/audit_log.h"
#include "platform/command_runner.h"
#include "platform/continuous_timer.h"
#include "platform/defaults_store.h"
#include "platform/desktop_session.h"
#include "platform/environment.h"
#include "platform/file_system.h"
#include "platform/notifier.h"
#include "platform/trash.h"
#include "platform/workspace.h"
#include "services/apps/app_inventory.h"
#include "services/health/benchmark_runner.h"
#include "services/health/hardware_status_reader.h"
#include "services/startup/launch_item_manager.h"
#include "services/startup/malware_scanner.h"
#include "services/health/network_stats_reader.h"
#include "services/health/process_stats_reader.h"
#include "services/health/security_status_reader.h"
#include "services/health/system_info_reader.h"

namespace morvantide::app {

class AppScanState;
class AppServices;
class DuplicateMoves;
class JobRunner;
class SystemHealthMonitor;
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
  // Tells of every move to the Trash, whoever made it: a screen holding results drops what moved.
  TrashMoves& trashMoves;
  platform::Workspace& workspace;
  // Starts the desktop's own settings pages (blocks: through the job runner).
  const platform::CommandRunner& commandRunner;
  // The desktop's applications and the user's processes (blocks: through the job runner).
  const platform::DesktopSession& desktopSession;
  FileChooser& fileChooser;
  // Runs the screen's engine work off the GUI thread, with the screen as context.
  JobRunner& jobs;
  engine::ScanCoordinator& scanCoordinator;
  engine::CleanupHistoryStore& cleanupHistory;
  const engine::FullDiskAccessChecker& fullDiskAccess;
  // Where this platform keeps junk, mail and the user's folders: what it has no place for, a
  // screen does not offer.
  const engine::LocationProfile& locations;
  const engine::AutomationScheduler& automation;
  engine::StorageHistoryStore& storageHistory;
  const engine::FileShredder& fileShredder;
  UpdateManager& updates;
  // The live health figures and the shared scan state: one of each for the whole run.
  SystemHealthMonitor& healthMonitor;
  AppScanState& scanState;
  // The Duplicate Finder's moves, which outlive the screen.
  DuplicateMoves& duplicateMoves;
  // The readers of the machine's state; each call reads afresh and blocks, so screens call them
  // through the job runner.
  const services::HardwareStatusReader& hardwareStatus;
  const services::NetworkStatsReader& networkStats;
  const services::ProcessStatsReader& processStats;
  const services::SecurityStatusReader& securityStatus;
  const services::SystemInfoReader& systemInfo;
  const services::BenchmarkRunner& benchmarks;
  const services::MalwareScanner& malwareScanner;
  // Engines a screen keeps for its own life: a new one for each screen.
  std::function<std::unique_ptr<engine::StorageScanner>()> makeStorageScanner;
  std::function<std::unique_ptr<engine::TrashBrowser>()> makeTrashBrowser;
  // Whose the items of the cleaning lists are, and so the names the lists show (reads the user's
  // folders and the desktop's entries: through the job runner).
  std::function<std::unique_ptr<engine::ItemOwners>()> makeItemOwners;
  // The folders the junk clean cleans outside the home folder (see engine::BaseFolders::elsewhere):
  // a cache folder on another disk. Reads the file system: through the job runner.
  std::function<std::vector<engine::ElsewhereFolder>()> foldersElsewhere;
  // Where "Restore to Desktop" puts things back (see engine::restoreFolder), as the user's folders
  // are now; may make ~/Desktop. Reads a file: through the job runner.
  std::function<Result<std::filesystem::path>()> desktopFolder;
  std::function<std::unique_ptr<services::AppInventory>()> makeAppInventory;
  std::function<std::unique_ptr<services::LaunchItemManager>()> makeLaunchItemManager;
  // A timer on the continuous clock, for a screen that refreshes on its own cadence.
  std::function<std::unique_ptr<platform::ContinuousTimer>()> makeContinuousTimer;
};

// The screen services over the application's shared objects.
ScreenServices makeScreenServices(AppServices& services, JobRunner& jobs, UpdateManager& updates,
                                  SystemHealthMonitor& healthMonitor, AppScanState& scanState,
                                  DuplicateMoves& duplicateMoves);

}  // namespace morvantide::app
