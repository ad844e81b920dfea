#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/app_scan_state.h"
#include "app/kit/file_chooser.h"
#include "app/smart_scan_orchestrator.h"
#include "app/trash_moves.h"
#include "engine/cleaning/automation_scheduler.h"
#include "engine/cleaning/background_scan_service.h"
#include "engine/cleaning/cleanup_history_store.h"
#include "engine/cleaning/full_disk_access_checker.h"
#include "engine/cleaning/junk_scanner.h"
#include "engine/cleaning/scan_coordinator.h"
#include "engine/cleaning/trash_browser.h"
#include "engine/cleaning/trash_digest_checker.h"
#include "engine/common/item_owners.h"
#include "engine/common/location_profile.h"
#include "engine/storage/file_shredder.h"
#include "engine/storage/runaway_space_monitor.h"
#include "engine/storage/storage_history_store.h"
#include "engine/storage/storage_scanner.h"
#include "platform/audit_log.h"
#include "platform/color_scheme_source.h"
#include "platform/command_runner.h"
#include "platform/continuous_timer.h"
#include "platform/defaults_store.h"
#include "platform/desktop_session.h"
#include "platform/drive_health.h"
#include "platform/environment.h"
#include "platform/file_system.h"
#include "platform/full_disk_access_probe.h"
#include "platform/held_file_probe.h"
#include "platform/launch_scheduler.h"
#include "platform/machine_facts.h"
#include "platform/notifier.h"
#include "platform/quarantine_probe.h"
#include "platform/signature_probe.h"
#include "platform/freedesktop/freedesktop_trash.h"
#include "platform/workspace.h"
#include "services/apps/app_inventory.h"
#include "services/health/benchmark_runner.h"
#include "services/health/hardware_status_reader.h"
#include "services/startup/launch_item_manager.h"
#include "services/startup/malware_scanner.h"
#include "services/health/network_stats_reader.h"
#include "services/health/process_stats_reader.h"
#include "services/health/security_status_reader.h"
#include "services/health/system_health_source.h"
#include "services/health/system_info_reader.h"

namespace morvantide::app {

// The operating system as the application sees it: one object per facility.
struct PlatformServices {
  const platform::FileSystem* fileSystem = nullptr;
  std::unique_ptr<platform::Environment> environment;
  std::unique_ptr<platform::AuditLog> auditLog;
  std::unique_ptr<platform::Notifier> notifier;
  std::unique_ptr<platform::CommandRunner> commandRunner;
  std::unique_ptr<platform::FullDiskAccessProbe> fullDiskAccessProbe;
  // What running programs hold open, which keeps their temporary files from being cleaned.
  std::unique_ptr<platform::HeldFileProbe> heldFileProbe;
  // What the launch-item check asks of a program: its quarantine mark and its signature.
  std::unique_ptr<platform::QuarantineProbe> quarantineProbe;
  std::unique_ptr<platform::SignatureProbe> signatureProbe;
  std::unique_ptr<platform::LaunchScheduler> launchScheduler;
  std::unique_ptr<platform::Workspace> workspace;
  // The desktop's applications and the user's processes, for the Memory Optimizer's Quit.
  std::unique_ptr<platform::DesktopSession> desktopSession;
  // The drives' SMART state, for SSD Health.
  std::unique_ptr<platform::DriveHealthSource> driveHealth;
  // The desktop's colour preference, which the palette follows; none: the toolkit's palette.
  std::unique_ptr<platform::ColorSchemeSource> colorScheme;
  std::unique_ptr<FileChooser> fileChooser;
  // Volume sizes, the time since start-up, the host name and the memory page size.
  const platform::MachineFacts* machineFacts = nullptr;
  // Where the inspection readers find /proc, /sys and /etc: "/" on this machine.
  std::filesystem::path kernelRoot = "/";
  // The kernel's table of the mounts this process sees, where the Trashes of other file systems
  // are found.
  std::filesystem::path mountInfo{platform::kMountInfoFile};
  // A timer on the continuous clock, one for each loop that waits on it.
  std::function<std::unique_ptr<platform::ContinuousTimer>()> makeContinuousTimer;
  // Where the App Uninstaller, the Startup Manager and the launch-item check find applications
  // and what starts at login, and the tools they ask.
  engine::DesktopLocations desktopLocations;
  // The application's own program, which the automation schedule starts.
  std::filesystem::path executable;
  // Whether the desktop has a tray to show the application's icon in.
  bool hasSystemTray = false;
  // Where this platform keeps junk, the user's folders and what is never touched.
  const engine::LocationProfile* locations = &engine::macOSLayout();
  // How the storage engine reads the disk: `parallel` reads this machine's file system directly,
  // so it goes with a `fileSystem` that is this machine's, and `serial` with any other.
  engine::ScanStrategy storageStrategy = engine::ScanStrategy::parallel;
};

// The facilities of this machine for this process, started with `arguments` (program name
// first, exactly as the process received them).
PlatformServices systemPlatformServices(std::vector<std::string> arguments);

// Everything the application keeps for its whole run: the platform objects, the settings, and
// the one instance of each shared engine, built over them in dependency order.
class AppServices {
 public:
  explicit AppServices(PlatformServices platform);
  AppServices(const AppServices&) = delete;
  AppServices& operator=(const AppServices&) = delete;

  const platform::FileSystem& fileSystem() const { return *platform_.fileSystem; }
  const platform::Environment& environment() const { return *platform_.environment; }
  platform::AuditLog& auditLog() { return *platform_.auditLog; }
  platform::Notifier& notifier() { return *platform_.notifier; }
  const platform::CommandRunner& commandRunner() const { return *platform_.commandRunner; }
  platform::Workspace& workspace() { return *platform_.workspace; }
  const platform::DesktopSession& desktopSession() const { return *platform_.desktopSession; }
  FileChooser& fileChooser() { return *platform_.fileChooser; }
  platform::DefaultsStore& defaults() { return defaults_; }
  // The Trash every feature moves through, which tells the screens of each move.
  TrashMoves& trash() { return trashMoves_; }
  engine::FullDiskAccessChecker& fullDiskAccess() { return fullDiskAccess_; }
  // Where this platform keeps junk, mail, the user's folders and what is never touched.
  const engine::LocationProfile& locations() const { return *platform_.locations; }
  engine::ScanCoordinator& scanCoordinator() { return scanCoordinator_; }
  engine::CleanupHistoryStore& cleanupHistory() { return cleanupHistory_; }
  engine::TrashDigestChecker& trashDigest() { return trashDigest_; }
  engine::BackgroundScanService& backgroundScan() { return backgroundScan_; }
  engine::AutomationScheduler& automation() { return automation_; }
  engine::StorageHistoryStore& storageHistory() { return storageHistory_; }
  engine::RunawaySpaceMonitor& runawaySpace() { return runawaySpace_; }
  const engine::FileShredder& fileShredder() const { return fileShredder_; }
  // The readers of the machine's state, each asked afresh at every call.
  const services::SystemHealthSource& healthSource() const { return *healthSource_; }
  const services::HardwareStatusReader& hardwareStatus() const { return *hardwareStatus_; }
  const services::NetworkStatsReader& networkStats() const { return *networkStats_; }
  const services::ProcessStatsReader& processStats() const { return *processStats_; }
  const services::SecurityStatusReader& securityStatus() const { return *securityStatus_; }
  const services::SystemInfoReader& systemInfo() const { return *systemInfo_; }
  const services::BenchmarkRunner& benchmarks() const { return benchmarks_; }
  // The launch-item check; it keeps no state, so one serves every caller.
  const services::MalwareScanner& malwareScanner() const { return malwareScanner_; }
  std::unique_ptr<platform::ContinuousTimer> makeContinuousTimer() const { return platform_.makeContinuousTimer(); }
  bool hasSystemTray() const { return platform_.hasSystemTray; }
  // The desktop's colour preference, where this platform tells it.
  platform::ColorSchemeSource* colorScheme() { return platform_.colorScheme.get(); }

  // What a run does once at its start (blocks: through the job runner): removes what moves to
  // the Trash of an earlier run that was killed left behind, and tells the user, by a
  // notification and a journal line, of a settings or history file that could not be read.
  void tidyUpAfterEarlierRuns();

  // The engines of one smart scan: each call makes the scanners a scan keeps for itself.
  SmartScanEngines smartScanEngines();
  // Engines a screen keeps for its own life: each call makes a new one.
  std::unique_ptr<engine::StorageScanner> makeStorageScanner();
  std::unique_ptr<engine::TrashBrowser> makeTrashBrowser();
  // Whose the items of the cleaning lists are, for one list or a few at a time (reads the user's
  // folders; asks the desktop's entries as it names).
  std::unique_ptr<engine::ItemOwners> makeItemOwners() const;
  // The folders the junk clean cleans outside the home folder, as the environment and the links
  // to them are now (reads the file system).
  std::vector<engine::ElsewhereFolder> foldersElsewhere() const;
  // Where "Restore to Desktop" puts things back as the user's folders are now (reads
  // user-dirs.dirs; may make ~/Desktop), or why there is no such folder.
  Result<std::filesystem::path> desktopFolder() const;
  std::unique_ptr<services::AppInventory> makeAppInventory();
  std::unique_ptr<services::LaunchItemManager> makeLaunchItemManager();

 private:
  PlatformServices platform_;
  platform::DefaultsStore defaults_;
  platform::FreedesktopTrash trash_;
  TrashMoves trashMoves_;
  engine::FullDiskAccessChecker fullDiskAccess_;
  engine::JunkScanner junkScanner_;
  engine::ScanCoordinator scanCoordinator_;
  engine::CleanupHistoryStore cleanupHistory_;
  engine::TrashDigestChecker trashDigest_;
  engine::BackgroundScanService backgroundScan_;
  engine::AutomationScheduler automation_;
  engine::StorageHistoryStore storageHistory_;
  engine::RunawaySpaceMonitor runawaySpace_;
  engine::FileShredder fileShredder_;
  std::unique_ptr<services::SystemHealthSource> healthSource_;
  std::unique_ptr<services::HardwareStatusReader> hardwareStatus_;
  std::unique_ptr<services::SecurityStatusReader> securityStatus_;
  std::unique_ptr<services::NetworkStatsReader> networkStats_;
  std::unique_ptr<services::ProcessStatsReader> processStats_;
  std::unique_ptr<services::SystemInfoReader> systemInfo_;
  services::BenchmarkRunner benchmarks_;
  services::MalwareScanner malwareScanner_;
};

// What a launch-item manager tells of each file it moves to the Trash, recorded in `history` under
// "Startup Manager".
services::LaunchItemManager::OnTrashed recordingStartupMoves(engine::CleanupHistoryStore& history,
                                                             const platform::Environment& env);

// What the shared scan state works with, over `services`: its smart scan runs the orchestrator
// over engines made for each scan.
AppScanState::Services scanStateServices(AppServices& services, JobRunner& jobs);

}  // namespace morvantide::app
