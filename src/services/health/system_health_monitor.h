#pragma once

#include <functional>
#include <mutex>
#include <optional>

#include "engine/cleaning/full_disk_access_checker.h"
#include "engine/cleaning/scan_coordinator.h"
#include "services/health/system_health_snapshot.h"
#include "services/health/system_health_source.h"

namespace morvantide::services {

// Gathers the live health figures and the junk total into one snapshot and publishes it. The
// application keeps one for the whole run; screens ask it to refresh when they appear or on their
// own cadence. A refresh blocks (a volume that does not answer, a junk scan), so it runs on a
// worker thread; what it publishes goes through the publisher's callbacks, which the observable
// object of the shell forwards to the GUI thread.
class SystemHealthMonitor {
 public:
  // The two things a refresh publishes, called in this order: refreshing true, the snapshot,
  // refreshing false. Calls of one refresh never interleave with another's.
  struct Publisher {
    std::function<void(bool)> refreshingChanged;
    std::function<void(const SystemHealthSnapshot&)> snapshotChanged;
  };

  SystemHealthMonitor(const SystemHealthSource& source, engine::ScanCoordinator& coordinator,
                      const engine::FullDiskAccessChecker& fullDiskAccess, Publisher publisher = {});

  // Takes the storage, memory, processor and battery readings, then the junk total through the
  // scan coordinator (its cache or a scan in flight may answer), and publishes them together as
  // one snapshot. Overlapping refreshes are independent: each publishes its own snapshot, the
  // last to finish wins, refreshing turns false when the first ends, and the second's processor
  // reading is measured from the first one's.
  void refresh();

  // The last published snapshot; zero before the first.
  SystemHealthSnapshot snapshot() const;
  // True from the start of a refresh to the end of one.
  bool isRefreshing() const;


 private:
  // The busy share since the previous successful reading; the first reading only sets the
  // baseline and gives 0, a failed reading gives 0 and keeps the baseline.
  double readCpuUsage();
  void publishRefreshing(bool refreshing);

  const SystemHealthSource& source_;
  engine::ScanCoordinator& coordinator_;
  const engine::FullDiskAccessChecker& fullDiskAccess_;
  Publisher publisher_;

  // Held while a published value is stored and announced, so observers hear changes in the
  // order they were made.
  std::mutex publishMutex_;
  mutable std::mutex mutex_;
  SystemHealthSnapshot snapshot_;
  bool isRefreshing_ = false;
  std::optional<CpuLoadTicks> previousCpuTicks_;
};

}  // namespace morvantide::services
