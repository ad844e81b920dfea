// The one place that builds the operating system's own objects; everything else sees them
// through their interfaces.
#include "app/app_services.h"

#include <QSystemTrayIcon>

#include "core/count_text.h"
#include "engine/cleaning/cleanup_recording.h"
#include "engine/cleaning/communication_scanner.h"
#include "engine/common/locations.h"
#include "platform/linux/boot_time_timer.h"
#include "platform/linux/desktop_workspace.h"
#include "platform/linux/extended_attribute_quarantine_probe.h"
#include "platform/linux/freedesktop_notifier.h"
#include "platform/linux/journal_audit_log.h"
#include "platform/linux/linux_desktop_session.h"
#include "platform/linux/portal_color_scheme.h"
#include "platform/linux/posix_command_runner.h"
#include "platform/linux/proc_held_file_probe.h"
#include "platform/linux/system_environment.h"
#include "platform/linux/systemd_launch_scheduler.h"
#include "platform/linux/udisks_drive_health.h"
#include "services/health/linux/linux_hardware_status_reader.h"
#include "services/health/linux/linux_network_stats_reader.h"
#include "services/health/linux/linux_process_stats_reader.h"
#include "services/health/linux/linux_security_status_reader.h"
#include "services/health/linux/linux_system_health_source.h"
#include "services/health/linux/linux_system_info_reader.h"
#include "services/apps/running_applications.h"

namespace morvantide::app {
namespace {

// Reads the link the kernel keeps for this process's own program; the automation schedule starts
// this path. On any failure the result is an empty path.
std::filesystem::path ownExecutable() {
  std::error_code error;
  // The error_code overload reports failure through `error` and does not throw, so a missing /proc
  // or an unreadable link cannot end the start.
  auto path = std::filesystem::read_symlink("/proc/self/exe", error);
  return error ? std::filesystem::path() : path;
}

// Tells the user, in a notification and in the journal, that the settings file could not be used
// and what became of it. A file moved aside is told of once, by the start that moved it: the next
// start finds no file or a good one. One that could not be moved is told of at every start.
void tellOfUnusableSettings(const platform::DefaultsStore& defaults, platform::Notifier& notifier,
                            platform::AuditLog& log) {
  const auto& unusable = defaults.unusableFile();
  // No unusable file recorded means the settings loaded, or there was none; nothing is logged or
  // posted.
  if (!unusable) return;
  const std::string file = defaults.file().string();
  // `movedTo` holds either where the bad file went or why it could not be moved, so only the else
  // branch may read its error.
  if (unusable->movedTo) {
    const std::string aside = unusable->movedTo->string();
    log.write("settings", "settings file " + file + " could not be used (" + unusable->reason + "); moved to " +
                              aside + ", the default settings are in use");
    // Both branches post under the same identifier, "settings-unusable", with different bodies:
    // kept aside versus not saving changes this run.
    notifier.post({"settings-unusable", "Your settings could not be read",
                   "Morvantide started with its default settings. Your settings file was kept as " + aside + "."});
  } else {
    log.write("settings", "settings file " + file + " could not be used (" + unusable->reason +
                              ") nor moved aside (" + unusable->movedTo.error().message +
                              "); the default settings are in use and no change is saved in this run");
    notifier.post({"settings-unusable", "Your settings could not be read",
                   "Morvantide uses its default settings and saves no change until " + file +
                       " is mended or removed."});
  }
}

// Tells the user what became of a history whose file could not be used as it opened: moved
// aside for a new one (a notification and a journal line; the next start finds the new one), or
// kept in memory for this run only (a journal line).
void tellOfUnusableHistory(platform::Notifier& notifier, platform::AuditLog& log, std::string_view identifier,
                           std::string_view what, const std::optional<std::filesystem::path>& setAside, bool onDisk) {
  // The two checks are independent: a history both set aside and kept off disk gets the
  // notification and both journal lines.
  if (setAside) {
    const std::string aside = setAside->string();
    log.write("store", std::string(what) + " could not be read; moved to " + aside + ", a new one is in use");
    notifier.post({std::string(identifier), "Your " + std::string(what) + " could not be read",
                   "Morvantide started a new one. The old file was kept as " + aside + "."});
  }
  // Keeping the history in memory only is logged but not posted as a notification.
  if (!onDisk) log.write("store", std::string(what) + " cannot be used; this run keeps it in memory only");
}

// Tells the user, in one notification and a journal line each, which of the folders the
// environment and user-dirs.dirs name are not cleaned or searched, and why. Told at each start
// while the setting stands: it is the user's to mend.
void tellOfUnusedFolders(const engine::BaseFolders& bases, platform::Notifier& notifier, platform::AuditLog& log) {
  // Each folder outside the home folder gets its own journal line and its own notification, all
  // under the identifier "folders-elsewhere".
  for (const auto& elsewhere : bases.elsewhere) {
    const std::string folder = "the " + engine::baseFolderName(elsewhere.base) + " " + elsewhere.path.string();
    // The " at …" part appears only when the folder resolves somewhere other than the path as
    // named. For example, a named path that links to another disk shows both. When the two are
    // equal, the suffix is empty.
    const std::string where = elsewhere.path == elsewhere.located ? "" : " at " + elsewhere.located.string();
    log.write("locations", folder + " is cleaned where it lies" + where + ", outside the home folder");
    notifier.post({"folders-elsewhere", "Your cache folder lies outside your home folder",
                   "Morvantide cleans " + folder + where + " where it lies; what it moves goes to the Trash of that disk."});
  }
  // Returning here keeps a notification with only its heading line from being posted when every
  // named folder is in use.
  if (bases.unused.empty()) return;
  std::string body = "Morvantide leaves these folders alone:";
  // Unlike the folders elsewhere, the unused ones are gathered into one notification: one body
  // line per folder, plus one journal line each.
  for (const auto& unused : bases.unused) {
    const std::string folder = "the " + engine::baseFolderName(unused.base) + " " + unused.path.string();
    log.write("locations", folder + " is not cleaned or searched: " + unused.reason);
    body += "\n" + folder + ": " + unused.reason + ".";
  }
  notifier.post({"folders-unused", "Some of your folders are not used", body});
}

}  // namespace

// The order of the steps matters. The file system is set first because the environment is built
// over it, and the environment and command runner come before the launch scheduler, desktop
// session and desktop locations, which take them by reference.
PlatformServices systemPlatformServices(std::vector<std::string> arguments) {
  PlatformServices services;
  // The system's file system object itself: the storage engine walks it in parallel.
  services.fileSystem = &platform::systemFileSystem();
  // The environment takes ownership of the process arguments, program name first.
  services.environment = std::make_unique<platform::SystemEnvironment>(*services.fileSystem, std::move(arguments));
  services.auditLog = std::make_unique<platform::JournalAuditLog>();
  services.notifier = std::make_unique<platform::FreedesktopNotifier>();
  services.commandRunner = std::make_unique<platform::PosixCommandRunner>();
  // Linux has no full disk access to probe, so the unavailable probe stands in for the platform
  // check.
  services.fullDiskAccessProbe = std::make_unique<platform::UnavailableFullDiskAccessProbe>();
  services.heldFileProbe = std::make_unique<platform::ProcHeldFileProbe>();
  services.quarantineProbe = std::make_unique<platform::ExtendedAttributeQuarantineProbe>();
  // Linux programs carry no signature to check: no program counts as unsigned.
  services.signatureProbe = std::make_unique<platform::UnavailableSignatureProbe>();
  services.machineFacts = &platform::systemMachineFacts();
  // Each call makes a separate timer, so every refresh loop waits on its own.
  services.makeContinuousTimer = [] { return std::make_unique<platform::BootTimeTimer>(); };
  services.launchScheduler = std::make_unique<platform::SystemdLaunchScheduler>(
      *services.environment, *services.fileSystem, *services.commandRunner);
  services.workspace = std::make_unique<platform::DesktopWorkspace>();
  services.desktopSession = platform::systemDesktopSession(*services.fileSystem, *services.environment);
  services.driveHealth = std::make_unique<platform::UDisksDriveHealth>();
  services.colorScheme = std::make_unique<platform::PortalColorScheme>();
  services.desktopLocations = engine::DesktopLocations::linuxDesktop(*services.environment);
  services.fileChooser = std::make_unique<DialogFileChooser>();
  services.executable = ownExecutable();
  // This replaces the struct's default layout with the Linux one. It must agree with the desktop
  // locations and base folders that later code reads through the environment.
  services.locations = &engine::linuxLayout();
  // `parallel` reads this machine's disk directly. That matches because `fileSystem` above is the
  // system's own.
  services.storageStrategy = engine::ScanStrategy::parallel;
  // The tray is asked about once, at build time; the answer is not refreshed during the run.
  services.hasSystemTray = QSystemTrayIcon::isSystemTrayAvailable();
  return services;
}

// Members are initialised in their declaration order in the class, which follows the dependency
// order here: settings, then trash, then the checkers and scanners over them. Every initialiser
// reads `platform_`, never the moved-from `platform` argument. Reordering the declarations would
// hand an engine a reference to a member not yet constructed.
AppServices::AppServices(PlatformServices platform)
    : platform_(std::move(platform)),
      defaults_(*platform_.fileSystem, platform::defaultsFileIn(platform_.environment->configHome()),
                platform_.environment->now()),
      trash_(*platform_.fileSystem, *platform_.environment, platform_.mountInfo),
      trashMoves_(trash_),
      fullDiskAccess_(defaults_, *platform_.fullDiskAccessProbe),
      junkScanner_(*platform_.fileSystem, *platform_.environment, trashMoves_, *platform_.heldFileProbe,
                   *platform_.locations),
      scanCoordinator_(junkScanner_, *platform_.environment, *platform_.auditLog),
      cleanupHistory_(*platform_.fileSystem, *platform_.environment),
      trashDigest_(defaults_, *platform_.environment, *platform_.fileSystem, *platform_.notifier, platform_.mountInfo),
      backgroundScan_(defaults_, *platform_.environment, scanCoordinator_, fullDiskAccess_, *platform_.notifier),
      automation_(*platform_.launchScheduler, platform_.executable),
      storageHistory_(*platform_.fileSystem, *platform_.environment),
      runawaySpace_(*platform_.fileSystem, *platform_.environment, defaults_, *platform_.notifier, {},
                    *platform_.locations),
      fileShredder_(*platform_.fileSystem),
      benchmarks_(*platform_.environment, *platform_.fileSystem),
      malwareScanner_(*platform_.fileSystem, *platform_.environment, *platform_.quarantineProbe,
                      *platform_.signatureProbe, platform_.desktopLocations) {
  // The health readers are built in the body, after every member engine, over one shared view of
  // the kernel files rooted at `kernelRoot`.
  const services::KernelFiles files(*platform_.fileSystem, platform_.kernelRoot);
  const auto& facts = *platform_.machineFacts;
  healthSource_ = std::make_unique<services::LinuxSystemHealthSource>(*platform_.environment, facts, files);
  hardwareStatus_ = std::make_unique<services::LinuxHardwareStatusReader>(files, facts, *platform_.driveHealth);
  securityStatus_ = std::make_unique<services::LinuxSecurityStatusReader>(files);
  // The network reader takes the security reader by reference, so `securityStatus_` must already
  // be set when this line runs.
  networkStats_ = std::make_unique<services::LinuxNetworkStatsReader>(files, *platform_.commandRunner,
                                                                      *securityStatus_, *platform_.environment);
  // The running applications are the user's processes that the desktop's menus start.
  processStats_ = std::make_unique<services::LinuxProcessStatsReader>(
      files, facts, *platform_.environment,
      [&session = *platform_.desktopSession] { return services::running_applications::quittable(session); });
  systemInfo_ = std::make_unique<services::LinuxSystemInfoReader>(files, facts);
}

void AppServices::tidyUpAfterEarlierRuns() {
  // Called once for each note of interrupted moves that cannot be read. The note is kept and
  // logged, and its info files wait for a later run.
  const auto unread = [this](const std::filesystem::path& note, const Error& why) {
    platform_.auditLog->write("trash", "kept the note of moves cut short " + note.string() + ", which could not be read (" +
                                           why.message + "); its info files are tidied once it can be");
  };
  // Only a positive count is logged; a clean Trash adds no journal line.
  if (const int removed = trash_.removeUnfinishedMoves(unread); removed > 0) {
    platform_.auditLog->write("trash", "removed " + countText(removed, "info file", "info files") +
                                           " that moves cut short left without their entry");
  }
  // A switch of an autostart entry or a unit write cut short by a kill left its new file beside.
  for (const auto& folder : {platform_.desktopLocations.userAutostart, platform_.desktopLocations.userUnits}) {
    if (folder.empty()) continue;
    if (const int removed = platform::removeLeftoversOfAtomicWritesIn(*platform_.fileSystem, folder); removed > 0) {
      platform_.auditLog->write("startup", "removed " + countText(removed, "file", "files") + " that writes cut short left in " +
                                               folder.string());
    }
  }
  // The settings, the two histories and the folder warnings are told at every start. The settings
  // and history messages appear only while their store reports a problem.
  tellOfUnusableSettings(defaults_, *platform_.notifier, *platform_.auditLog);
  tellOfUnusableHistory(*platform_.notifier, *platform_.auditLog, "cleanup-history-unusable", "cleanup history",
                        cleanupHistory_.setAsideFile(), cleanupHistory_.isOnDisk());
  tellOfUnusableHistory(*platform_.notifier, *platform_.auditLog, "storage-history-unusable", "folder size history",
                        storageHistory_.setAsideFile(), storageHistory_.isOnDisk());
  // The base folders are worked out afresh from the file system and environment as they are now.
  tellOfUnusedFolders(
      engine::BaseFolders::of(*platform_.fileSystem, *platform_.environment, *platform_.locations),
      *platform_.notifier, *platform_.auditLog);
}

SmartScanEngines AppServices::smartScanEngines() {
  // One communication scanner serves both of its phases.
  auto communication = std::make_shared<engine::CommunicationScanner>(*platform_.fileSystem, *platform_.environment,
                                                                      *platform_.locations);
  // Only a layout with a Mail folder has attachments to look for.
  decltype(SmartScanEngines::mailAttachments) mailAttachments;
  if (platform_.locations->mail) {
    // Each lambda holds its own share of the scanner, so it lives as long as any engine function
    // still refers to it.
    mailAttachments = [communication](std::int64_t minBytes, std::stop_token stop) {
      return communication->mailAttachments(minBytes, stop);
    };
  }
  return SmartScanEngines{
      .fileSystem = *platform_.fileSystem,
      .environment = *platform_.environment,
      .scanCoordinator = scanCoordinator_,
      .mailAttachments = std::move(mailAttachments),
      .downloadsClutter =
          [communication](std::int64_t minBytes, int olderThanDays, std::stop_token stop) {
            return communication->downloadsClutter(minBytes, olderThanDays, stop);
          },
      .malwareScan = [this] { return malwareScanner_.scan(); },
      .largestFiles =
          [this](std::int64_t minSizeBytes, std::size_t limit, std::stop_token stop) {
            // Every call makes a new storage scanner, which is destroyed at the end of the
            // statement, so no scan state is kept between calls.
            return makeStorageScanner()->largestFiles(minSizeBytes, limit, stop);
          },
      .launchItemCount = [this] { return static_cast<std::int64_t>(makeLaunchItemManager()->items().size()); },
      .makeItemOwners = [this] { return makeItemOwners(); },
  };
}

// The lambdas capture `services` by reference, so the AppServices must outlive the scan state and
// its last job.
AppScanState::Services scanStateServices(AppServices& services, JobRunner& jobs) {
  return AppScanState::Services{
      .fileSystem = services.fileSystem(),
      .environment = services.environment(),
      .defaults = services.defaults(),
      .fullDiskAccess = services.fullDiskAccess(),
      .scanCoordinator = services.scanCoordinator(),
      .cleanupHistory = services.cleanupHistory(),
      .jobs = jobs,
      .smartScan =
          [&services](bool includeSystemWide, bool safeMode, const SmartScanOrchestrator::PhaseCallback& onPhase,
                      std::stop_token stop) {
            // Engines are made anew for every scan, so no two scans share scanners.
            return SmartScanOrchestrator::run(services.smartScanEngines(), includeSystemWide, safeMode, onPhase,
                                              std::move(stop));
          },
      .makeTimer = [&services] { return services.makeContinuousTimer(); },
      .trashMoves = &services.trash(),
  };
}

// Every call returns a new scanner owned by the caller, reading through the same Trash moves,
// settings and strategy.
std::unique_ptr<engine::StorageScanner> AppServices::makeStorageScanner() {
  return std::make_unique<engine::StorageScanner>(*platform_.fileSystem, *platform_.environment, defaults_, trashMoves_,
                                                  *platform_.auditLog, platform_.storageStrategy, *platform_.locations);
}

// The returned function holds `history` and `env` by reference, so both must outlive every
// launch-item manager that calls it.
services::LaunchItemManager::OnTrashed recordingStartupMoves(engine::CleanupHistoryStore& history,
                                                             const platform::Environment& env) {
  // Each removal is a clean of its own, of one item.
  return [&history, &env](const std::string& label, std::int64_t bytes) {
    // Each trashed file gets its own recording under the Startup Manager source: one history entry
    // per item.
    engine::CleanupRecording(history, env, services::LaunchItemManager::historySource).moved(label, bytes);
  };
}

std::unique_ptr<services::LaunchItemManager> AppServices::makeLaunchItemManager() {
  // Each manager records its removals in the shared cleanup history through
  // `recordingStartupMoves`.
  return std::make_unique<services::LaunchItemManager>(platform_.desktopLocations, *platform_.fileSystem,
                                                       *platform_.environment, *platform_.commandRunner, trashMoves_,
                                                       recordingStartupMoves(cleanupHistory_, *platform_.environment));
}

// Ownership is worked out over base folders computed now, so a change to the user's folders shows
// in the next call.
std::unique_ptr<engine::ItemOwners> AppServices::makeItemOwners() const {
  const auto& layout = *platform_.locations;
  return std::make_unique<engine::ItemOwners>(
      layout, engine::BaseFolders::of(*platform_.fileSystem, *platform_.environment, layout), *platform_.desktopSession);
}

std::vector<engine::ElsewhereFolder> AppServices::foldersElsewhere() const {
  const auto& layout = *platform_.locations;
  // Recomputed at every call from the file system and environment; nothing is cached between
  // calls.
  return engine::BaseFolders::of(*platform_.fileSystem, *platform_.environment, layout).elsewhere;
}

Result<std::filesystem::path> AppServices::desktopFolder() const {
  const auto& layout = *platform_.locations;
  const auto& fs = *platform_.fileSystem;
  // `restoreFolder` gets the base folders as they are now. The Result carries either the folder or
  // why there is none.
  return engine::restoreFolder(fs, layout, engine::BaseFolders::of(fs, *platform_.environment, layout));
}

std::unique_ptr<engine::TrashBrowser> AppServices::makeTrashBrowser() {
  // Each browser gets the mount table path, so it can find the Trashes of other file systems.
  return std::make_unique<engine::TrashBrowser>(*platform_.fileSystem, *platform_.environment, platform_.mountInfo);
}

std::unique_ptr<services::AppInventory> AppServices::makeAppInventory() {
  // The inventory moves what it removes through the shared Trash moves, so the screens hear of
  // each move.
  return std::make_unique<services::AppInventory>(platform_.desktopLocations, *platform_.fileSystem,
                                                  *platform_.environment, *platform_.commandRunner,
                                                  *platform_.machineFacts, trashMoves_, *platform_.auditLog);
}

}  // namespace morvantide::app
