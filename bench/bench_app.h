#pragma once

// What the benches that build screens share: the application's objects over a home folder, the
// machine's load average and the event loop.
#include <QEventLoop>
#include <QTimer>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "app/app_delegate.h"
#include "app/app_scan_state.h"
#include "app/app_services.h"
#include "app/duplicate_moves.h"
#include "app/job_runner.h"
#include "app/screen_services.h"
#include "app/system_health_monitor.h"
#include "support/app_fixture.h"

namespace bench {

// The 1, 5 and 15 minute load averages, as /proc/loadavg gives them.
inline std::string loadAverage() {
  std::ifstream file("/proc/loadavg");
  std::string one, five, fifteen;
  file >> one >> five >> fifteen;
  return one + " " + five + " " + fifteen;
}

// Runs the event loop for `ms` milliseconds as the application's runs, deferred deletions included.
inline void runEventLoop(int ms) {
  QEventLoop loop;
  QTimer::singleShot(ms, &loop, &QEventLoop::quit);
  loop.exec();
}

// The application's shared objects as the App builds them, over `home` with the storage engine's
// parallel strategy, the settings in `configHome` and the stores and the Trash in `dataHome`; the
// test fixtures' fakes stand in for the desktop's services (notifications, workspace, commands).
class BenchApp {
 public:
  BenchApp(const std::filesystem::path& home, const std::filesystem::path& configHome,
           const std::filesystem::path& dataHome)
      : services_(platformOver(home, configHome, dataHome)),
        healthMonitor_(services_.healthSource(), services_.scanCoordinator(), services_.fullDiskAccess(), jobs_),
        scanState_(morvantide::app::scanStateServices(services_, jobs_)),
        duplicateMoves_(jobs_, services_.cleanupHistory(), services_.environment()),
        delegate_([] { return std::make_unique<morvantide::testing::CountingUpdater>(); }),
        updates_(delegate_),
        screenServices_(morvantide::app::makeScreenServices(services_, jobs_, updates_, healthMonitor_, scanState_,
                                                            duplicateMoves_)) {}

  morvantide::app::AppServices& services() { return services_; }
  morvantide::app::JobRunner& jobs() { return jobs_; }
  morvantide::app::DuplicateMoves& duplicateMoves() { return duplicateMoves_; }
  const morvantide::app::ScreenServices& screenServices() const { return screenServices_; }

 private:
  static morvantide::app::PlatformServices platformOver(const std::filesystem::path& home,
                                                        const std::filesystem::path& configHome,
                                                        const std::filesystem::path& dataHome) {
    auto platform = morvantide::testing::fakePlatformServices(home, {"morvantide"});
    auto& environment = static_cast<morvantide::platform::testing::FakeEnvironment&>(*platform.environment);
    environment.setConfigHome(configHome);
    environment.setDataHome(dataHome);
    return platform;
  }

  morvantide::app::AppServices services_;
  morvantide::app::JobRunner jobs_;
  morvantide::app::SystemHealthMonitor healthMonitor_;
  morvantide::app::AppScanState scanState_;
  morvantide::app::DuplicateMoves duplicateMoves_;
  morvantide::app::AppDelegate delegate_;
  morvantide::app::UpdateManager updates_;
  morvantide::app::ScreenServices screenServices_;
};

}  // namespace bench
