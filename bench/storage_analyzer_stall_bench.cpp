// Measures how long the GUI thread goes without handling events while the Storage Analyzer
// measures a home folder: the screen is built and shown as the window shows it, with the
// application's engines over HOME (the parallel strategy), and a 1 ms timer on the GUI thread
// notes every time the event loop comes round. The longest gap between two rounds is the
// longest stall the user could feel; it covers building the screen, the measurement, the
// results being laid out and painted, and the 300 ms after.
//
//   storage_analyzer_stall_bench HOME [RUNS]
//
// Each run starts with a fresh settings folder and storage history in a temporary folder, so
// the folder-size cache never answers and every run measures HOME in full. Prints one line per
// run and the machine's load average; runs offscreen unless QT_QPA_PLATFORM says otherwise.
#include <QApplication>
#include <QElapsedTimer>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "app/app_delegate.h"
#include "app/app_scan_state.h"
#include "app/app_services.h"
#include "app/icon_registry.h"
#include "app/job_runner.h"
#include "app/screen_services.h"
#include "app/system_health_monitor.h"
#include "support/app_fixture.h"
#include "support/temp_dir.h"
#include "ui/storage/storage_analyzer_view.h"

namespace {

using namespace morvantide;

std::string loadAverage() {
  std::ifstream file("/proc/loadavg");
  std::string one, five, fifteen;
  file >> one >> five >> fifteen;
  return one + " " + five + " " + fifteen;
}

struct Run {
  double measuringMs = 0;     // from building the screen to its results being shown
  double longestStallMs = 0;  // the longest gap between two rounds of the event loop
  double longestStallEndMs = 0;  // when it ended, from the start of the build
  double p99GapMs = 0;
  int rounds = 0;
  std::size_t folders = 0;
};

Run measureOnce(const std::filesystem::path& home) {
  testing::TempDir scratch;
  auto platform = testing::fakePlatformServices(home, {"morvantide"});
  auto* environment = static_cast<platform::testing::FakeEnvironment*>(platform.environment.get());
  environment->setConfigHome(scratch / "config");
  environment->setDataHome(scratch / "data");
  app::AppServices services(std::move(platform));
  app::JobRunner jobs;
  app::SystemHealthMonitor healthMonitor(services.healthSource(), services.scanCoordinator(),
                                         services.fullDiskAccess(), jobs);
  app::AppScanState scanState(app::scanStateServices(services, jobs));
  app::AppDelegate delegate([] { return std::make_unique<testing::CountingUpdater>(); });
  app::UpdateManager updates(delegate);
  const app::ScreenServices screenServices =
      app::makeScreenServices(services, jobs, updates, healthMonitor, scanState);

  Run run;
  QElapsedTimer clock;
  std::vector<double> gaps;
  double last = 0;
  QTimer ticker;
  ticker.setTimerType(Qt::PreciseTimer);
  ticker.setInterval(1);
  QObject::connect(&ticker, &QTimer::timeout, [&] {
    const double now = static_cast<double>(clock.nsecsElapsed()) / 1e6;
    gaps.push_back(now - last);
    if (now - last > run.longestStallMs) {
      run.longestStallMs = now - last;
      run.longestStallEndMs = now;
    }
    last = now;
  });

  // The first gap starts as the screen is about to be built.
  ticker.start();
  clock.start();
  {
    ui::StorageAnalyzerView view(screenServices);
    view.resize(1200, 800);
    view.show();
    while (view.isScanning()) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    run.measuringMs = static_cast<double>(clock.nsecsElapsed()) / 1e6;
    run.folders = view.folders().size();
    const double until = run.measuringMs + 300;
    while (static_cast<double>(clock.nsecsElapsed()) / 1e6 < until) {
      QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    }
  }
  ticker.stop();
  jobs.waitForIdle();
  std::sort(gaps.begin(), gaps.end());
  run.rounds = static_cast<int>(gaps.size());
  if (!gaps.empty()) run.p99GapMs = gaps[static_cast<std::size_t>(static_cast<double>(gaps.size() - 1) * 0.99)];
  return run;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fputs("usage: storage_analyzer_stall_bench HOME [RUNS]\n", stderr);
    return 2;
  }
  const std::filesystem::path home = std::filesystem::absolute(argv[1]);
  const int runs = argc > 2 ? std::max(1, std::atoi(argv[2])) : 5;
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication application(argc, argv);
  app::IconRegistry::installFallbacks();

  std::printf("home %s, %d runs, load average before: %s\n", home.c_str(), runs, loadAverage().c_str());
  std::vector<double> stalls;
  for (int i = 1; i <= runs; ++i) {
    const Run run = measureOnce(home);
    stalls.push_back(run.longestStallMs);
    std::printf("run %d: measured %zu folders in %.0f ms; longest stall %.1f ms (ending at %.0f ms), 99th "
                "percentile gap %.1f ms, %d rounds of the event loop; load %s\n",
                i, run.folders, run.measuringMs, run.longestStallMs, run.longestStallEndMs, run.p99GapMs, run.rounds,
                loadAverage().c_str());
  }
  std::sort(stalls.begin(), stalls.end());
  std::printf("longest stall: median %.1f ms, worst %.1f ms\n", stalls[stalls.size() / 2], stalls.back());
  return 0;
}
