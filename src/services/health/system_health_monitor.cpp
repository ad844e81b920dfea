/*
 * Builds each health snapshot from the source's readings and the coordinator's junk total, stores
 * it under the data mutex and announces it through the publisher. refresh wraps that work between
 * refreshing true and refreshing false. The publish mutex is held across each store-and-announce
 * so that observers hear changes in the order they were made. The data mutex alone guards the
 * fields that snapshot() and isRefreshing() read, and the processor baseline shared by successive
 * refreshes.
 */
#include "services/health/system_health_monitor.h"

#include <utility>

#include "core/saturating_sum.h"

namespace morvantide::services {

SystemHealthMonitor::SystemHealthMonitor(const SystemHealthSource& source, engine::ScanCoordinator& coordinator,
                                         const engine::FullDiskAccessChecker& fullDiskAccess, Publisher publisher)
    : source_(source), coordinator_(coordinator), fullDiskAccess_(fullDiskAccess), publisher_(std::move(publisher)) {}

void SystemHealthMonitor::refresh() {
  publishRefreshing(true);

  SystemHealthSnapshot next;
  const auto storage = source_.readStorageUsage();
  next.storageUsedFraction = storage.usedFraction;
  next.storageFreeBytes = storage.freeBytes;
  next.memoryUsedFraction = source_.readMemoryUsage();
  next.cpuUsageFraction = readCpuUsage();
  if (const auto battery = source_.readBattery()) {
    next.batteryFraction = battery->fraction;
    next.isCharging = battery->isCharging;
  }

  // The setting first: the access probe is asked only when it is on.
  const engine::JunkScanRequest request{
      .includeSystemWide = fullDiskAccess_.isActiveForScanning(), .includeDeep = false, .forceRefresh = false};
  next.junkFilesBytes = saturatingSum(coordinator_.junkScan(request),
                                      [](const engine::CleanableItem& item) { return item.sizeBytes; });

  {
    std::lock_guard publishing(publishMutex_);
    {
      std::lock_guard lock(mutex_);
      // The snapshot is stored before the callback runs, so an observer that calls snapshot() from
      // inside it already sees the new value.
      snapshot_ = next;
    }
    if (publisher_.snapshotChanged) publisher_.snapshotChanged(next);
  }
  publishRefreshing(false);
}

double SystemHealthMonitor::readCpuUsage() {
  // The lock is held across the reading and the exchange, so two overlapping refreshes never
  // measure from the same baseline. Each reading becomes the baseline of the next.
  std::lock_guard lock(mutex_);
  const auto ticks = source_.readCpuTicks();
  if (!ticks) return 0;
  const auto previous = std::exchange(previousCpuTicks_, ticks);
  return previous ? cpuUsageFraction(*previous, *ticks) : 0;
}

SystemHealthSnapshot SystemHealthMonitor::snapshot() const {
  std::lock_guard lock(mutex_);
  return snapshot_;
}

bool SystemHealthMonitor::isRefreshing() const {
  std::lock_guard lock(mutex_);
  return isRefreshing_;
}

void SystemHealthMonitor::publishRefreshing(bool refreshing) {
  std::lock_guard publishing(publishMutex_);
  {
    std::lock_guard lock(mutex_);
    isRefreshing_ = refreshing;
  }
  if (publisher_.refreshingChanged) publisher_.refreshingChanged(refreshing);
}

}  // namespace morvantide::services
