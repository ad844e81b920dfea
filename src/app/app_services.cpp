// The one place that builds the operating system's own objects; everything else sees them
// through their interfaces.
#include "app/app_services.h"

#include "platform/linux/desktop_workspace.h"
#include "platform/linux/extended_attribute_quarantine_probe.h"
#include "platform/linux/freedesktop_notifier.h"
#include "platform/linux/journal_audit_log.h"
#include "platform/linux/posix_command_runner.h"
#include "platform/linux/readable_file_probe.h"
#include "platform/linux/system_environment.h"
#include "platform/linux/systemd_launch_scheduler.h"

namespace morvantide::app {
namespace {

std::filesystem::path ownExecutable() {
  std::error_code error;
  auto path = std::filesystem::read_symlink("/proc/self/exe", error);
  return error ? std::filesystem::path() : path;
}

}  // namespace

PlatformServices systemPlatformServices(std::vector<std::string> arguments) {
  PlatformServices services;
  // The system's file system object itself: the storage engine walks it in parallel.
  services.fileSystem = &platform::systemFileSystem();
  services.environment = std::make_unique<platform::SystemEnvironment>(*services.fileSystem, std::move(arguments));
  services.auditLog = std::make_unique<platform::JournalAuditLog>();
  services.notifier = std::make_unique<platform::FreedesktopNotifier>();
  services.commandRunner = std::make_unique<platform::PosixCommandRunner>();
  services.fullDiskAccessProbe = std::make_unique<platform::ReadableFileProbe>(*services.environment);
  services.launchScheduler = std::make_unique<platform::SystemdLaunchScheduler>(
      *services.environment, *services.fileSystem, *services.commandRunner);
  services.workspace = std::make_unique<platform::DesktopWorkspace>();
  services.fileChooser = std::make_unique<DialogFileChooser>();
  services.quarantineProbe = std::make_unique<platform::ExtendedAttributeQuarantineProbe>();
  // Linux programs carry no code signature to check.
  services.signatureProbe = std::make_unique<platform::UnavailableSignatureProbe>();
  services.executable = ownExecutable();
  services.storageStrategy = engine::ScanStrategy::parallel;
  return services;
}

AppServices::AppServices(PlatformServices platform)
    : platform_(std::move(platform)),
      defaults_(*platform_.fileSystem, platform::defaultsFileIn(platform_.environment->configHome())),
      trash_(*platform_.fileSystem, *platform_.environment),
      fullDiskAccess_(defaults_, *platform_.fullDiskAccessProbe),
      junkScanner_(*platform_.fileSystem, *platform_.environment, trash_),
      scanCoordinator_(junkScanner_, *platform_.environment, *platform_.auditLog),
      cleanupHistory_(*platform_.fileSystem, *platform_.environment),
      trashDigest_(defaults_, *platform_.environment, *platform_.fileSystem, *platform_.notifier),
      backgroundScan_(defaults_, *platform_.environment, scanCoordinator_, fullDiskAccess_, *platform_.notifier),
      automation_(*platform_.launchScheduler, platform_.executable),
      storageHistory_(*platform_.fileSystem, *platform_.environment),
      runawaySpace_(*platform_.fileSystem, *platform_.environment, defaults_, *platform_.notifier),
      fileShredder_(*platform_.fileSystem) {}

std::unique_ptr<engine::StorageScanner> AppServices::makeStorageScanner() {
  return std::make_unique<engine::StorageScanner>(*platform_.fileSystem, *platform_.environment, defaults_, trash_,
                                                  *platform_.auditLog, platform_.storageStrategy);
}

std::unique_ptr<engine::TrashBrowser> AppServices::makeTrashBrowser() {
  return std::make_unique<engine::TrashBrowser>(*platform_.fileSystem, *platform_.environment);
}

std::unique_ptr<services::AppInventory> AppServices::makeAppInventory() {
  return std::make_unique<services::AppInventory>(std::nullopt, *platform_.fileSystem, *platform_.environment,
                                                  *platform_.commandRunner, trash_, *platform_.auditLog,
                                                  platform_.applicationsFolder);
}

std::unique_ptr<services::LaunchItemManager> AppServices::makeLaunchItemManager() {
  return std::make_unique<services::LaunchItemManager>(*platform_.fileSystem, *platform_.environment,
                                                       *platform_.commandRunner, trash_);
}

std::unique_ptr<services::MalwareScanner> AppServices::makeMalwareScanner() {
  return std::make_unique<services::MalwareScanner>(*platform_.fileSystem, *platform_.environment,
                                                    *platform_.quarantineProbe, *platform_.signatureProbe,
                                                    platform_.systemLibrary);
}

}  // namespace morvantide::app
