/*
 * Fills ScreenServices from the application's shared objects. Most fields are references that
 * AppServices hands out, a few come from the parameters, and each factory is a lambda that calls
 * back into AppServices whenever a screen asks. Those lambdas capture `services` by reference, so
 * the returned struct must not outlive the AppServices it was built from.
 */
#include "app/screen_services.h"

#include "app/app_services.h"

namespace morvantide::app {

ScreenServices makeScreenServices(AppServices& services, JobRunner& jobs, UpdateManager& updates,
                                  SystemHealthMonitor& healthMonitor, AppScanState& scanState,
                                  DuplicateMoves& duplicateMoves) {
  // Designated initializers must follow the struct's declaration order, so a new field goes in the
  // same position it holds in ScreenServices.
  return ScreenServices{
      .environment = services.environment(),
      .fileSystem = services.fileSystem(),
      .defaults = services.defaults(),
      .notifier = services.notifier(),
      .auditLog = services.auditLog(),
      .trash = services.trash(),
      .trashMoves = services.trash(),
      .workspace = services.workspace(),
      .commandRunner = services.commandRunner(),
      .desktopSession = services.desktopSession(),
      .fileChooser = services.fileChooser(),
      .jobs = jobs,
      .scanCoordinator = services.scanCoordinator(),
      .cleanupHistory = services.cleanupHistory(),
      .fullDiskAccess = services.fullDiskAccess(),
      .locations = services.locations(),
      .automation = services.automation(),
      .storageHistory = services.storageHistory(),
      .fileShredder = services.fileShredder(),
      .updates = updates,
      .healthMonitor = healthMonitor,
      .scanState = scanState,
      .duplicateMoves = duplicateMoves,
      .hardwareStatus = services.hardwareStatus(),
      .networkStats = services.networkStats(),
      .processStats = services.processStats(),
      .securityStatus = services.securityStatus(),
      .systemInfo = services.systemInfo(),
      .benchmarks = services.benchmarks(),
      .malwareScanner = services.malwareScanner(),
      .makeStorageScanner = [&services] { return services.makeStorageScanner(); },
      .makeTrashBrowser = [&services] { return services.makeTrashBrowser(); },
      .makeItemOwners = [&services] { return services.makeItemOwners(); },
      .foldersElsewhere = [&services] { return services.foldersElsewhere(); },
      .desktopFolder = [&services] { return services.desktopFolder(); },
      .makeAppInventory = [&services] { return services.makeAppInventory(); },
      .makeLaunchItemManager = [&services] { return services.makeLaunchItemManager(); },
      .makeContinuousTimer = [&services] { return services.makeContinuousTimer(); },
  };
}

}  // namespace morvantide::app
