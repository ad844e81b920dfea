// Measures how long the GUI thread goes without handling events while a screen that lists files
// is built and fills itself: each screen is built by the window's own table of screens, shown as
// the window shows it, over the application's engines with HOME as the home folder (the
// parallel strategy), and a 1 ms timer on the GUI thread notes every time the event loop comes
// round. The longest gap between two rounds is the longest stall the user could feel; it covers
// building the screen, its work, its results being laid out and painted, and the 300 ms after.
// Each gap is split three ways: working (the GUI thread's own processor time), waiting (runnable,
// for a processor: the scheduler's count in /proc/thread-self/schedstat) and blocked (neither: a
// read, a status call or a lock taken on the thread, or the event loop's own sleep for its next
// timer); of the blocked time, the bench counts the pages the thread had to wait for from the
// disk (major page faults: the program's and the libraries' code, a font), and those of the whole
// process in the same gap (the toolkit's painting threads, which the GUI thread waits for), which
// no move of work to another thread takes away. A thread of the bench's own sleeps 1 ms at a time
// beside it and notes how late it wakes, and how long of that it was blocked though it does
// nothing: the machine's own floor for the GUI thread's blocked time. The bench gives the longest gap
// and the gap blocked longest, each split, the most work in any gap, and the window's width where
// the screen made it grow. Every screen is shown in one window, opened once, as the application
// shows them.
//
//   screen_stall_bench HOME [RUNS] [SCREEN...]
//
// SCREEN is one of storage (Storage Analyzer), large (Large File Finder), duplicates (Duplicate
// Finder), recovery (File Recovery, over a Trash of 5,000 entries) and history (History, over
// 200 recorded cleans); all five by default. Every run starts with a fresh settings folder, so
// the folder-size cache never answers; the Trash and the history are made once, in a temporary
// data folder, and one unmeasured build of the first screen loads the fonts and the icon theme,
// as the window has before any of these screens is opened. Prints one line per run with the
// machine's load average, and the median and worst stall of each screen; runs offscreen unless
// QT_QPA_PLATFORM says otherwise. bench/run-stall-bench.sh runs it with the machine loaded to
// twice its core count.
#include <QApplication>
#include <QElapsedTimer>
#include <QTimer>
#include <QVBoxLayout>

#include <sys/resource.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <functional>
#include <map>
#include <string>
#include <thread>
#include <tuple>
#include <utility>
#include <vector>

#include "app/app_navigator.h"
#include "app/font_warm_up.h"
#include "app/kit/application_style.h"
#include "app/kit/icon_registry.h"
#include "bench_app.h"
#include "engine/cleaning/cleanup_history_store.h"
#include "support/app_fixture.h"
#include "support/temp_dir.h"
#include "ui/cleaning/cleanup_history_view.h"
#include "ui/screen_table.h"
#include "ui/storage/duplicate_finder_view.h"
#include "ui/storage/file_recovery_view.h"
#include "ui/storage/large_file_finder_view.h"
#include "ui/storage/storage_analyzer_view.h"

namespace {

using namespace morvantide;
namespace fs = std::filesystem;

constexpr int kTrashEntries = 5000;
constexpr int kHistoryEntries = 200;
constexpr int kNamesPerClean = 12;
// The detail pane of a window at its smallest size.
constexpr int kPaneWidth = 860;
constexpr int kPaneHeight = 640;

// A screen of the table and how the bench tells that it has filled itself.
struct Screen {
  const char* name;
  app::SidebarSection section;
  std::function<bool(QWidget*)> filled;
};

template <typename View>
bool notBusy(QWidget* screen, bool (View::*busy)() const) {
  auto* view = dynamic_cast<View*>(screen);
  return view != nullptr && !(view->*busy)();
}

const std::vector<Screen>& screens() {
  static const std::vector<Screen> all{
      {"storage", app::SidebarSection::storageAnalyzer,
       [](QWidget* w) { return notBusy(w, &ui::StorageAnalyzerView::isScanning); }},
      {"large", app::SidebarSection::largeFileFinder,
       [](QWidget* w) { return notBusy(w, &ui::LargeFileFinderView::isScanning); }},
      {"duplicates", app::SidebarSection::duplicateFinder,
       [](QWidget* w) { return notBusy(w, &ui::DuplicateFinderView::isScanning); }},
      {"recovery", app::SidebarSection::fileRecovery,
       [](QWidget* w) { return notBusy(w, &ui::FileRecoveryView::isLoading); }},
      {"history", app::SidebarSection::history,
       [](QWidget* w) {
         auto* view = dynamic_cast<ui::CleanupHistoryView*>(w);
         return view != nullptr && !view->entries().empty();
       }},
  };
  return all;
}

void writeText(const fs::path& file, const std::string& text) {
  fs::create_directories(file.parent_path());
  std::ofstream(file, std::ios::binary) << text;
}

// A Trash of kTrashEntries entries: files of a few kilobytes, every tenth a folder of three, a
// third of them deleted more than 30 days ago.
void makeTrash(const fs::path& dataHome) {
  const fs::path trash = dataHome / "Trash";
  for (int i = 0; i < kTrashEntries; ++i) {
    const std::string name = "entry-" + std::to_string(i) + (i % 10 == 0 ? "" : ".dat");
    if (i % 10 == 0) {
      for (int k = 0; k < 3; ++k) writeText(trash / "files" / name / ("part-" + std::to_string(k)), std::string(2048, 'p'));
    } else {
      writeText(trash / "files" / name, std::string(1000 + i % 4000, 'f'));
    }
    const int day = i % 3 == 0 ? 5 : 25;
    writeText(trash / "info" / (name + ".trashinfo"),
              "[Trash Info]\nPath=/home/someone/Documents/" + name + "\nDeletionDate=2025-11-" +
                  (day < 10 ? "0" : "") + std::to_string(day) + "T10:00:00\n");
  }
}

// kHistoryEntries recorded cleans, of kNamesPerClean names each.
void makeHistory(const fs::path& home, const fs::path& dataHome) {
  platform::testing::FakeEnvironment environment(home);
  environment.setDataHome(dataHome);
  engine::CleanupHistoryStore history(platform::systemFileSystem(), environment);
  for (int i = 0; i < kHistoryEntries; ++i) {
    std::vector<std::string> names;
    for (int k = 0; k < kNamesPerClean; ++k) names.push_back("cache-" + std::to_string(i) + "-" + std::to_string(k));
    history.record(i % 2 == 0 ? "Smart Clean" : "Duplicate Finder", names, 1'000'000 + i);
  }
}

// The processor time the calling thread has used, in milliseconds.
double threadProcessorMs() {
  timespec used{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &used);
  return static_cast<double>(used.tv_sec) * 1e3 + static_cast<double>(used.tv_nsec) / 1e6;
}

// How long the calling thread has waited, runnable, for a processor, in milliseconds (the
// scheduler's own count, the second figure of /proc/thread-self/schedstat); -1 where it is not kept.
double threadWaitingMs() {
  std::FILE* file = std::fopen("/proc/thread-self/schedstat", "r");
  if (file == nullptr) return -1;
  unsigned long long running = 0, waiting = 0;
  const bool read = std::fscanf(file, "%llu %llu", &running, &waiting) == 2;
  std::fclose(file);
  return read ? static_cast<double>(waiting) / 1e6 : -1;
}

// How many times the calling thread (RUSAGE_THREAD) or any thread of the process (RUSAGE_SELF)
// has waited for a page to be read from the disk.
long diskFaults(int who) {
  rusage usage{};
  return getrusage(who, &usage) == 0 ? usage.ru_majflt : 0;
}

// One gap between two rounds of the event loop, split: the GUI thread at work, runnable but
// waiting for a processor, and the rest blocked. The scheduler adds a wait up when it ends, so a
// wait begun before the gap can count in it: blocked is never taken below zero.
struct Gap {
  double ms = 0;
  double endMs = 0;
  double workMs = 0;
  double waitMs = 0;
  long diskFaults = 0;         // pages the GUI thread waited for from the disk within the gap
  long processDiskFaults = 0;  // and any thread of the process: the toolkit's painting threads too
  double blockedMs() const { return std::max(0.0, ms - workMs - std::max(0.0, waitMs)); }
};

// Sleeps 1 ms at a time on a thread of its own and keeps the latest wake's lateness: how long a
// thread that asks for a processor waits for one on this machine right now. Of each wake it also
// keeps the part in which it did not even wait for a processor: a thread that does nothing is
// blocked that long by the machine alone (a virtual machine's timers, its host), which is the
// floor of what the GUI thread can show as blocked in the same run.
class WakeLatency {
 public:
  WakeLatency()
      : thread_([this](std::stop_token stop) {
          using Clock = std::chrono::steady_clock;
          while (!stop.stop_requested()) {
            const double waitedBefore = threadWaitingMs();
            const auto due = Clock::now() + std::chrono::milliseconds(1);
            std::this_thread::sleep_until(due);
            const double late = std::chrono::duration<double, std::milli>(Clock::now() - due).count();
            raise(worst_, late);
            raise(worstBlocked_, late - std::max(0.0, threadWaitingMs() - waitedBefore));
          }
        }) {}
  // The latest wake since the last call, and the wake blocked longest.
  std::pair<double, double> takeWorst() { return {worst_.exchange(0), worstBlocked_.exchange(0)}; }

 private:
  static void raise(std::atomic<double>& worst, double value) {
    double seen = worst.load();
    while (value > seen && !worst.compare_exchange_weak(seen, value)) {
    }
  }

  std::atomic<double> worst_{0};
  std::atomic<double> worstBlocked_{0};
  std::jthread thread_;
};

struct Run {
  double fillMs = 0;  // from building the screen until it has filled itself
  Gap longest;        // the longest gap between two rounds of the event loop
  Gap mostBlocked;    // the gap in which the GUI thread was blocked longest
  double longestWakeMs = 0;  // the latest wake of the sleeping thread over the run
  double sleeperBlockedMs = 0;  // and its wake blocked longest
  double mostWorkInAGapMs = 0;    // the most processor time the GUI thread used within any gap
  int windowWidth = 0;            // the window's width once the screen has filled itself
  double p99GapMs = 0;
  int rounds = 0;
  bool filled = false;
};

Run measureOnce(QWidget& window, const fs::path& home, const fs::path& dataHome, const Screen& screen) {
  testing::TempDir scratch;
  bench::BenchApp app(home, scratch / "config", dataHome);
  app::AppNavigator navigator;
  const auto* build = app::findScreenBuilder(ui::screenTable(), screen.section);

  Run run;
  QElapsedTimer clock;
  std::vector<double> gaps;
  double last = 0;
  double lastWork = threadProcessorMs();
  double lastWait = threadWaitingMs();
  long lastFaults = diskFaults(RUSAGE_THREAD);
  long lastProcessFaults = diskFaults(RUSAGE_SELF);
  QTimer ticker;
  ticker.setTimerType(Qt::PreciseTimer);
  ticker.setInterval(1);
  WakeLatency sleeper;
  QObject::connect(&ticker, &QTimer::timeout, [&] {
    const double now = static_cast<double>(clock.nsecsElapsed()) / 1e6;
    const double work = threadProcessorMs();
    const double wait = threadWaitingMs();
    const long faults = diskFaults(RUSAGE_THREAD);
    const long processFaults = diskFaults(RUSAGE_SELF);
    const Gap gap{now - last, now, work - lastWork, wait - lastWait, faults - lastFaults,
                  processFaults - lastProcessFaults};
    gaps.push_back(gap.ms);
    if (gap.ms > run.longest.ms) run.longest = gap;
    if (gap.blockedMs() > run.mostBlocked.blockedMs()) run.mostBlocked = gap;
    run.mostWorkInAGapMs = std::max(run.mostWorkInAGapMs, gap.workMs);
    last = now;
    lastWork = work;
    lastWait = wait;
    lastFaults = faults;
    lastProcessFaults = processFaults;
  });
  const auto elapsedMs = [&] { return static_cast<double>(clock.nsecsElapsed()) / 1e6; };

  // The first gap starts as the screen is about to be built.
  (void)sleeper.takeWorst();
  ticker.start();
  clock.start();
  {
    std::unique_ptr<QWidget> view((*build)(app.screenServices(), navigator));
    window.layout()->addWidget(view.get());
    while (!screen.filled(view.get()) && elapsedMs() < 120'000) bench::runEventLoop(20);
    run.filled = screen.filled(view.get());
    run.windowWidth = window.width();
    run.fillMs = elapsedMs();
    bench::runEventLoop(300);
  }
  ticker.stop();
  std::tie(run.longestWakeMs, run.sleeperBlockedMs) = sleeper.takeWorst();
  window.resize(kPaneWidth, kPaneHeight);
  app.jobs().waitForIdle();
  std::sort(gaps.begin(), gaps.end());
  run.rounds = static_cast<int>(gaps.size());
  if (!gaps.empty()) run.p99GapMs = gaps[static_cast<std::size_t>(static_cast<double>(gaps.size() - 1) * 0.99)];
  return run;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fputs("usage: screen_stall_bench HOME [RUNS] [storage|large|duplicates|recovery|history...]\n", stderr);
    return 2;
  }
  const fs::path home = fs::absolute(argv[1]);
  int runs = 5;
  std::vector<const Screen*> chosen;
  for (int i = 2; i < argc; ++i) {
    const std::string argument = argv[i];
    const auto found = std::find_if(screens().begin(), screens().end(),
                                    [&](const Screen& screen) { return argument == screen.name; });
    if (found != screens().end()) {
      chosen.push_back(&*found);
    } else if (std::atoi(argv[i]) > 0) {
      runs = std::atoi(argv[i]);
    } else {
      std::fprintf(stderr, "unknown screen %s\n", argv[i]);
      return 2;
    }
  }
  if (chosen.empty()) {
    for (const auto& screen : screens()) chosen.push_back(&screen);
  }
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  // The fonts are prepared as the application's start prepares them, beside the toolkit's start.
  app::FontWarmUp fonts;
  QApplication application(argc, argv);
  fonts.toolkitStarted();
  app::installApplicationStyle();
  app::IconRegistry::installFallbacks();

  testing::TempDir data;
  makeTrash(data.path());
  makeHistory(home, data.path());

  // Unmeasured: the window has loaded the fonts and the icon theme before any of these screens
  // can be opened, and the first build in a process would pay for that.
  QWidget window;
  auto* layout = new QVBoxLayout(&window);
  layout->setContentsMargins(0, 0, 0, 0);
  window.resize(kPaneWidth, kPaneHeight);
  window.show();
  fonts.finish();
  (void)measureOnce(window, home, data.path(), *chosen.front());
  std::printf("home %s, %d runs of each screen, load average before: %s\n", home.c_str(), runs, bench::loadAverage().c_str());
  std::map<std::string, std::vector<double>> stalls;
  std::map<std::string, std::vector<double>> blocked;
  std::map<std::string, double> mostWork;
  std::map<std::string, double> sleeperBlocked;
  const auto split = [](const Gap& gap) {
    char text[200];
    std::snprintf(text, sizeof text,
                  "%.1f ms ending at %.0f ms: working %.1f, waiting %.1f, blocked %.1f (pages read from disk: %ld by it, %ld by the process)",
                  gap.ms, gap.endMs, gap.workMs, std::max(0.0, gap.waitMs), gap.blockedMs(), gap.diskFaults,
                  gap.processDiskFaults);
    return std::string(text);
  };
  for (int i = 1; i <= runs; ++i) {
    for (const auto* screen : chosen) {
      const Run run = measureOnce(window, home, data.path(), *screen);
      stalls[screen->name].push_back(run.longest.ms);
      blocked[screen->name].push_back(run.mostBlocked.blockedMs());
      mostWork[screen->name] = std::max(mostWork[screen->name], run.mostWorkInAGapMs);
      sleeperBlocked[screen->name] = std::max(sleeperBlocked[screen->name], run.sleeperBlockedMs);
      std::printf("run %d %-10s: %s in %.0f ms; longest stall %s; most blocked %s; "
                  "most work in one gap %.1f ms, 99th percentile gap %.1f ms, %d rounds, latest wake of a sleeper "
                  "%.1f ms, its wake blocked longest %.1f ms%s; load %s\n",
                  i, screen->name, run.filled ? "filled" : "NOT FILLED", run.fillMs, split(run.longest).c_str(),
                  split(run.mostBlocked).c_str(), run.mostWorkInAGapMs, run.p99GapMs, run.rounds, run.longestWakeMs,
                  run.sleeperBlockedMs,
                  run.windowWidth > kPaneWidth ? (", window grown to " + std::to_string(run.windowWidth) + " px").c_str()
                                               : "",
                  bench::loadAverage().c_str());
      std::fflush(stdout);
    }
  }
  for (const auto* screen : chosen) {
    auto& values = stalls[screen->name];
    auto& blocks = blocked[screen->name];
    std::sort(values.begin(), values.end());
    std::sort(blocks.begin(), blocks.end());
    std::printf("%-10s longest stall: median %.1f ms, worst %.1f ms; longest blocked: median %.1f ms, worst %.1f ms; "
                "most work in one gap %.1f ms; a sleeper's wake blocked longest %.1f ms\n",
                screen->name, values[values.size() / 2], values.back(), blocks[blocks.size() / 2], blocks.back(),
                mostWork[screen->name], sleeperBlocked[screen->name]);
  }
  std::printf("load average after: %s\n", bench::loadAverage().c_str());
  return 0;
}
