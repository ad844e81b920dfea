#include "app/system_health_monitor.h"

#include <mutex>
#include <utility>

namespace morvantide::app {

// Hands what the engine publishes, from the refreshing thread, to the monitor's thread. The
// monitor clears `target` as it goes; a call posted before that is discarded with the monitor's
// pending events, a call after it finds no target.
struct SystemHealthMonitor::Relay {
  std::mutex mutex;
  SystemHealthMonitor* target = nullptr;

  void post(std::function<void(SystemHealthMonitor&)> call) {
    std::lock_guard lock(mutex);
    if (target == nullptr) return;
    QMetaObject::invokeMethod(
        target, [target = target, call = std::move(call)] { call(*target); }, Qt::QueuedConnection);
  }
};

SystemHealthMonitor::SystemHealthMonitor(const services::SystemHealthSource& source,
                                         engine::ScanCoordinator& coordinator,
                                         const engine::FullDiskAccessChecker& fullDiskAccess, JobRunner& jobs,
                                         QObject* parent)
    : QObject(parent), jobs_(jobs), relay_(std::make_shared<Relay>()) {
  relay_->target = this;
  services::SystemHealthMonitor::Publisher publisher{
      .refreshingChanged =
          [relay = relay_](bool refreshing) {
            relay->post([refreshing](SystemHealthMonitor& monitor) {
              monitor.isRefreshing_ = refreshing;
              emit monitor.isRefreshingChanged();
            });
          },
      .snapshotChanged =
          [relay = relay_](const services::SystemHealthSnapshot& snapshot) {
            relay->post([snapshot](SystemHealthMonitor& monitor) {
              monitor.snapshot_ = snapshot;
              emit monitor.snapshotChanged();
            });
          },
  };
  engine_ = std::make_shared<services::SystemHealthMonitor>(source, coordinator, fullDiskAccess, std::move(publisher));
}

SystemHealthMonitor::~SystemHealthMonitor() {
  std::lock_guard lock(relay_->mutex);
  relay_->target = nullptr;
}

void SystemHealthMonitor::refresh() {
  jobs_.run(this, [engine = engine_](std::stop_token) { engine->refresh(); }, [] {});
}

}  // namespace morvantide::app
