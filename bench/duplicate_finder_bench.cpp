// The Duplicate Finder at scale: 160,000 duplicate files in 10,000 groups, shown in the
// application's window and moved to the Trash. The bench makes the files in DIR (removed first),
// builds the window as the application does, over its engines with DIR/home as the home folder,
// opens the Duplicate Finder and measures, with a 1 ms timer on the GUI thread, the longest
// stall of each step:
//
//   1. the search and the list filling itself, until 300 ms after the results are shown;
//   2. scrolling: 200 jumps to places all over the list and 200 steps of the wheel;
//   3. leaving the screen for the Dashboard;
//   4. the move of every proposed copy (after the question a move of more than 1,000 copies
//      asks), leaving the screen 2 seconds into it, until the move has ended and its history
//      entry is written.
//
// It prints the process's resident memory before the screen, at its peak and after leaving,
// and the machine's load average with each step.
//
// With --lengths every content has a length of its own, so that the search stops at its limit of
// groups; the bench then searches on without the limit as the screen offers (step 1b), and goes
// on with every group listed.
//
//   duplicate_finder_bench DIR [--no-move] [--lengths]
#include <QApplication>
#include <QElapsedTimer>
#include <QMessageBox>
#include <QPushButton>
#include <QScrollBar>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "app/kit/icon_registry.h"
#include "app/main_window.h"
#include "bench_app.h"
#include "ui/screen_table.h"
#include "ui/storage/duplicate_finder_view.h"
#include "ui/storage/lazy_row_list.h"

namespace {

using namespace morvantide;
namespace fs = std::filesystem;

// One length for every file: the search stops taking up lengths once it has 100 groups, so
// 10,000 groups come only from one length (unless --lengths).
constexpr int kLength = 2048;
constexpr int kContents = 10'000;
constexpr int kCopies = 16;
constexpr int kFilesPerFolder = 500;

// VmRSS and VmHWM of this process, in MiB.
std::pair<double, double> residentMemory() {
  std::ifstream file("/proc/self/status");
  std::string line;
  double rss = 0;
  double peak = 0;
  while (std::getline(file, line)) {
    if (line.rfind("VmRSS:", 0) == 0) rss = std::stod(line.substr(6)) / 1024;
    if (line.rfind("VmHWM:", 0) == 0) peak = std::stod(line.substr(6)) / 1024;
  }
  return {rss, peak};
}

// 10,000 contents of kLength bytes, 16 copies of each, in DIR/home/Documents/set-NN.
void makeCorpus(const fs::path& home, bool ownLengths) {
  std::vector<char> bytes;
  for (int copy = 0; copy < kCopies; ++copy) {
    for (int content = 0; content < kContents; ++content) {
      char folder[96];
      std::snprintf(folder, sizeof folder, "Documents/set-%02d/part-%02d", copy, content / kFilesPerFolder);
      if (content % kFilesPerFolder == 0) fs::create_directories(home / folder);
      const int length = ownLengths ? kLength + content : kLength;
      bytes.assign(length, static_cast<char>('a' + content % 26));
      std::snprintf(bytes.data(), bytes.size(), "content %06d", content);
      char name[32];
      std::snprintf(name, sizeof name, "file-%06d.bin", content);
      std::ofstream(home / folder / name, std::ios::binary).write(bytes.data(), length);
    }
  }
}

// Notes the longest gap between two rounds of the GUI thread's event loop since the last reset.
class StallClock {
 public:
  StallClock() {
    ticker_.setTimerType(Qt::PreciseTimer);
    ticker_.setInterval(1);
    QObject::connect(&ticker_, &QTimer::timeout, [this] {
      const double now = elapsedMs();
      longest_ = std::max(longest_, now - last_);
      last_ = now;
    });
    clock_.start();
    ticker_.start();
  }
  double elapsedMs() const { return static_cast<double>(clock_.nsecsElapsed()) / 1e6; }
  void reset() {
    last_ = elapsedMs();
    longest_ = 0;
  }
  double longest() {
    longest_ = std::max(longest_, elapsedMs() - last_);
    return longest_;
  }
  void runFor(double ms) { bench::runEventLoop(static_cast<int>(ms)); }
  bool runUntil(const std::function<bool()>& done, double timeoutMs) {
    const double until = elapsedMs() + timeoutMs;
    while (!done() && elapsedMs() < until) runFor(20);
    return done();
  }

 private:
  QElapsedTimer clock_;
  QTimer ticker_;
  double last_ = 0;
  double longest_ = 0;
};

// Prints a step's figures; `stall` is the longest stall of the step, taken before the bench
// itself reads anything for `more`.
void step(const char* name, double stall, double ms, const std::string& more = {}) {
  const auto [rss, peak] = residentMemory();
  std::printf("%-34s %8.0f ms; longest stall %6.1f ms; resident %6.1f MiB (peak %6.1f MiB)%s; load %s\n", name, ms,
              stall, rss, peak, more.c_str(), bench::loadAverage().c_str());
  std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fputs("usage: duplicate_finder_bench DIR [--no-move] [--lengths]\n", stderr);
    return 2;
  }
  const fs::path dir = fs::absolute(argv[1]);
  bool move = true;
  bool ownLengths = false;
  for (int i = 2; i < argc; ++i) {
    move = move && std::strcmp(argv[i], "--no-move") != 0;
    ownLengths = ownLengths || std::strcmp(argv[i], "--lengths") == 0;
  }
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication application(argc, argv);
  app::IconRegistry::installFallbacks();

  const fs::path home = dir / "home";
  fs::remove_all(dir);
  std::printf("making 160,000 files in %s (load %s)\n", home.c_str(), bench::loadAverage().c_str());
  std::fflush(stdout);
  makeCorpus(home, ownLengths);

  bench::BenchApp app(home, dir / "config", dir / "data");
  auto* window = new app::MainWindow(app.screenServices(), ui::screenTable(), {});
  window->resize(app::MainWindow::smallestWidth, app::MainWindow::smallestHeight);
  window->show();

  StallClock clock;
  clock.runFor(500);
  std::printf("window shown with the Dashboard\n");
  step("before the Duplicate Finder", clock.longest(), 0);

  const auto screen = [&] { return qobject_cast<ui::DuplicateFinderView*>(window->currentScreen()); };
  const auto open = [&] {
    clock.reset();
    const double start = clock.elapsedMs();
    window->navigator().go(app::SidebarSection::duplicateFinder);
    clock.runUntil([&] { return screen() != nullptr && !screen()->isScanning(); }, 600'000);
    const double filled = clock.elapsedMs() - start;
    clock.runFor(300);
    return filled;
  };

  // 1. The search and the list.
  const double filled = open();
  char more[160];
  std::snprintf(more, sizeof more, "; %zu files in %zu groups, %zu proposed", screen()->list().fileCount(),
                screen()->list().groupCount(), screen()->model().selectedCount());
  step("1. search and fill", clock.longest(), filled, more);
  if (ownLengths) {
    // 1b. The search stopped at its limit: search on without it.
    if (!screen()->stoppedAtLimit()) std::printf("the search did not stop at its limit\n");
    clock.reset();
    const double from = clock.elapsedMs();
    screen()->findChild<QPushButton*>(QStringLiteral("searchOnButton"))->click();
    clock.runUntil([&] { return !screen()->isScanning(); }, 600'000);
    const double onFilled = clock.elapsedMs() - from;
    clock.runFor(300);
    std::snprintf(more, sizeof more, "; %zu files in %zu groups, %zu proposed", screen()->list().fileCount(),
                  screen()->list().groupCount(), screen()->model().selectedCount());
    step("1b. search on without the limit", clock.longest(), onFilled, more);
  }

  // 2. Scrolling.
  auto* list = screen()->findChild<ui::LazyRowList*>(QStringLiteral("duplicateList"));
  auto* bar = list->verticalScrollBar();
  clock.reset();
  double start = clock.elapsedMs();
  std::mt19937 random(1);
  for (int i = 0; i < 200; ++i) {
    bar->setValue(static_cast<int>(random() % static_cast<unsigned>(bar->maximum() + 1)));
    clock.runFor(5);
  }
  for (int i = 0; i < 200; ++i) {
    bar->setValue(bar->value() + bar->singleStep() * 3);
    clock.runFor(5);
  }
  std::snprintf(more, sizeof more, "; at most %d row widgets at a time", list->madeRowCount());
  step("2. 400 scrolls", clock.longest(), clock.elapsedMs() - start, more);

  // 3. Leaving.
  clock.reset();
  start = clock.elapsedMs();
  window->navigator().go(app::SidebarSection::dashboard);
  clock.runFor(1000);
  step("3. leave for the Dashboard", clock.longest(), clock.elapsedMs() - start);

  if (move) {
    // 4. The move, from a fresh search; the screen is left 2 seconds into it.
    double again = open();
    if (ownLengths) {
      const double from = clock.elapsedMs();
      screen()->findChild<QPushButton*>(QStringLiteral("searchOnButton"))->click();
      clock.runUntil([&] { return !screen()->isScanning(); }, 600'000);
      again += clock.elapsedMs() - from;
    }
    step("4a. search and fill again", clock.longest(), again);
    const auto proposed = screen()->model().selectedCount();
    clock.reset();
    start = clock.elapsedMs();
    screen()->findChild<QPushButton*>(QStringLiteral("moveToTrashButton"))->click();
    clock.runUntil([&] { return screen()->findChild<QMessageBox*>(QStringLiteral("confirmationDialog")) != nullptr; },
                   5000);
    screen()->findChild<QMessageBox*>(QStringLiteral("confirmationDialog"))
        ->findChild<QPushButton*>(QStringLiteral("confirmButton"))
        ->click();
    clock.runFor(2000);
    std::snprintf(more, sizeof more, "; moving %zu copies", proposed);
    step("4b. move, its first 2 s", clock.longest(), clock.elapsedMs() - start, more);
    clock.reset();
    window->navigator().go(app::SidebarSection::dashboard);
    clock.runFor(500);
    step("4c. leave during the move", clock.longest(), clock.elapsedMs() - start);
    clock.reset();
    clock.runUntil([&] { return app.duplicateMoves().waitForMoves(std::chrono::milliseconds(0)); }, 3'600'000);
    const double stall = clock.longest();
    const double ended = clock.elapsedMs() - start;
    const auto entries = app.services().cleanupHistory().recentEntries(1);
    std::snprintf(more, sizeof more, "; history entry of %zu names",
                  entries.empty() ? std::size_t{0} : entries.front().itemNames.size());
    step("4d. move ended", stall, ended, more);
  }
  delete window;
  app.jobs().waitForIdle();
  std::printf("load average after: %s\n", bench::loadAverage().c_str());
  return 0;
}
