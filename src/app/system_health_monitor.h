#pragma once

#include <QObject>

#include <memory>

#include "app/job_runner.h"
#include "engine/cleaning/full_disk_access_checker.h"
#include "engine/cleaning/scan_coordinator.h"
#include "services/health/system_health_monitor.h"
#include "services/health/system_health_snapshot.h"
#include "services/health/system_health_source.h"

Q_DECLARE_METATYPE(morvantide::services::SystemHealthSnapshot)

namespace morvantide::app {

// The live health figures as the screens see them: the snapshot of the health engine and whether
// a refresh runs, published on the GUI thread. The application keeps one for the whole run. The
// readings are taken on the job runner; what the engine publishes comes back queued, in the
// order it was published, and is dropped once this object is gone.
class SystemHealthMonitor final : public QObject {
  Q_OBJECT
  Q_PROPERTY(morvantide::services::SystemHealthSnapshot snapshot READ snapshot NOTIFY snapshotChanged)
  Q_PROPERTY(bool isRefreshing READ isRefreshing NOTIFY isRefreshingChanged)

 public:
  // Every reference outlives the job runner's last job. The snapshot starts at zero.
  SystemHealthMonitor(const services::SystemHealthSource& source, engine::ScanCoordinator& coordinator,
                      const engine::FullDiskAccessChecker& fullDiskAccess, JobRunner& jobs, QObject* parent = nullptr);
  ~SystemHealthMonitor() override;

  // Starts a refresh and returns at once; a refresh already running is not looked at.
  void refresh();

  const services::SystemHealthSnapshot& snapshot() const { return snapshot_; }
  bool isRefreshing() const { return isRefreshing_; }

 signals:
  void snapshotChanged();
  void isRefreshingChanged();

 private:
  struct Relay;

  JobRunner& jobs_;
  std::shared_ptr<Relay> relay_;
  // Shared with the refreshes under way, which may end after this object.
  std::shared_ptr<services::SystemHealthMonitor> engine_;
  services::SystemHealthSnapshot snapshot_;
  bool isRefreshing_ = false;
};

}  // namespace morvantide::app
