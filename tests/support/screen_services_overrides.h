/*
 * Lets a screen test swap a chosen few of the App's services and keep the rest. Each pointer left
 * null, and each factory left empty, falls back to the one in `base`. `withOverrides` rebuilds a
 * whole `ScreenServices` from `base`, field by field, and picks the replacement wherever one is
 * given.
 */
#pragma once

#include "app/screen_services.h"

namespace morvantide::testing {

// The services a screen test puts in place of the App's; every one left empty stays as it is.
struct ScreenServicesOverrides {
  // A non-null pointer here replaces the service in `base`. The object it points to must outlive
  // the services built from it.
  const platform::CommandRunner* commandRunner = nullptr;
  const platform::DesktopSession* desktopSession = nullptr;
  app::JobRunner* jobs = nullptr;
  engine::ScanCoordinator* scanCoordinator = nullptr;
  const engine::FullDiskAccessChecker* fullDiskAccess = nullptr;
  const engine::LocationProfile* locations = nullptr;
  app::SystemHealthMonitor* healthMonitor = nullptr;
  app::AppScanState* scanState = nullptr;
  const services::HardwareStatusReader* hardwareStatus = nullptr;
  const services::NetworkStatsReader* networkStats = nullptr;
  const services::ProcessStatsReader* processStats = nullptr;
  const services::SecurityStatusReader* securityStatus = nullptr;
  const services::SystemInfoReader* systemInfo = nullptr;
  const services::BenchmarkRunner* benchmarks = nullptr;
  // A non-empty function replaces the factory in `base`. An empty one keeps the original.
  std::function<std::unique_ptr<platform::ContinuousTimer>()> makeContinuousTimer = {};
  std::function<std::unique_ptr<engine::ItemOwners>()> makeItemOwners = {};
};

// `base` with the given services replaced: the one place in the tests that lists them all, so a
// new service needs no change in the fixtures that replace others.
inline app::ScreenServices withOverrides(const app::ScreenServices& base, const ScreenServicesOverrides& with) {
  // Yields a reference to whichever object is chosen, not a copy. For example, with
  // `commandRunner` set to a fake, the result answers through the fake, while `desktopSession`,
  // left null, stays the one from `base`.
  const auto pick = [](auto* replacement, auto& original) -> auto& {
    return replacement != nullptr ? *replacement : original;
  };
  // Designated initializers must follow the declaration order of `ScreenServices`. A service added
  // there also needs a line here, taken from `base` unless it can be overridden.
  return app::ScreenServices{
      .environment = base.environment,
      .fileSystem = base.fileSystem,
      .defaults = base.defaults,
      .notifier = base.notifier,
      .auditLog = base.auditLog,
      .trash = base.trash,
      .trashMoves = base.trashMoves,
      .workspace = base.workspace,
      .commandRunner = pick(with.commandRunner, base.commandRunner),
      .desktopSession = pick(with.desktopSession, base.desktopSession),
      .fileChooser = base.fileChooser,
      .jobs = pick(with.jobs, base.jobs),
      .scanCoordinator = pick(with.scanCoordinator, base.scanCoordinator),
      .cleanupHistory = base.cleanupHistory,
      .fullDiskAccess = pick(with.fullDiskAccess, base.fullDiskAccess),
      .locations = pick(with.locations, base.locations),
      .automation = base.automation,
      .storageHistory = base.storageHistory,
      .fileShredder = base.fileShredder,
      .updates = base.updates,
      .healthMonitor = pick(with.healthMonitor, base.healthMonitor),
      .scanState = pick(with.scanState, base.scanState),
      .duplicateMoves = base.duplicateMoves,
      .hardwareStatus = pick(with.hardwareStatus, base.hardwareStatus),
      .networkStats = pick(with.networkStats, base.networkStats),
      .processStats = pick(with.processStats, base.processStats),
      .securityStatus = pick(with.securityStatus, base.securityStatus),
      .systemInfo = pick(with.systemInfo, base.systemInfo),
      .benchmarks = pick(with.benchmarks, base.benchmarks),
      .malwareScanner = base.malwareScanner,
      .makeStorageScanner = base.makeStorageScanner,
      .makeTrashBrowser = base.makeTrashBrowser,
      .makeItemOwners = with.makeItemOwners ? with.makeItemOwners : base.makeItemOwners,
      .foldersElsewhere = base.foldersElsewhere,
      .desktopFolder = base.desktopFolder,
      .makeAppInventory = base.makeAppInventory,
      .makeLaunchItemManager = base.makeLaunchItemManager,
      .makeContinuousTimer = with.makeContinuousTimer ? with.makeContinuousTimer : base.makeContinuousTimer,
  };
}

}  // namespace morvantide::testing
