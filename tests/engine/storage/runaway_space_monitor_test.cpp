/*
 * Tests a monitor that measures the Logs and Downloads folders of a fake home, stores each
 * folder's size and the time of the check in a defaults store, and posts an alert when a folder
 * grew by a billion bytes or more since the check before. The fixture passes in a measuring
 * callback that records which folder was asked for and returns a size from a map the test fills.
 * The fake environment's clock is moved by hand between checks. A check compares the measured size
 * with the stored size and date, then overwrites both. So the order checkNow, advance the clock,
 * set sizes, checkNow is what gives a growth over a known interval. runForever is driven through
 * the environment's sleep hook, which requests the stop.
 */
#include "engine/storage/runaway_space_monitor.h"

#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <stop_token>

#include "platform/testing/fake_environment.h"
#include "platform/testing/recording_notifier.h"
#include "support/linux_home.h"
#include "support/temp_dir.h"

namespace morvantide::engine {
namespace {

using namespace std::chrono_literals;
using morvantide::testing::allocatedSize;
using morvantide::testing::TempDir;
using morvantide::testing::writeFileOfSize;
using platform::DefaultsValue;
using platform::Notification;
using platform::SystemTime;
using platform::testing::FakeEnvironment;
using platform::testing::RecordingNotifier;

// Each key is the prefix, the folder's path relative to home, and a size or date suffix; the Linux
// test checks the same pattern with ".local/state".
const std::string kLogsSize = "runawayMonitor.Library/Logs.size";
const std::string kLogsDate = "runawayMonitor.Library/Logs.date";
const std::string kDownloadsSize = "runawayMonitor.Downloads.size";
const std::string kDownloadsDate = "runawayMonitor.Downloads.date";

// A fixture home whose folder sizes the test sets, with a settable clock and a recording notifier.
class RunawaySpaceMonitorTest : public ::testing::Test {
 protected:
  TempDir dir;
  FakeEnvironment env{dir / "home"};
  platform::DefaultsStore defaults{platform::systemFileSystem(), platform::defaultsFileIn(env.configHome())};
  RecordingNotifier notifier;
  std::map<std::filesystem::path, std::int64_t> sizes;
  std::vector<std::filesystem::path> measured;
  // Declared last, so the notifier, the defaults and the maps that its callback reaches through
  // `this` are built before it.
  RunawaySpaceMonitor monitor = monitorPostingTo(notifier);

  // A monitor that measures the sizes the test sets.
  RunawaySpaceMonitor monitorPostingTo(RecordingNotifier& recorder) {
    return RunawaySpaceMonitor(platform::systemFileSystem(), env, defaults, recorder,
                               [this](const std::filesystem::path& folder) {
                                 measured.push_back(folder);
                                 // operator[] gives 0 for a folder the test never set, so an unset
                                 // folder reads as empty.
                                 return sizes[folder];
                               });
  }

  // As if no check had ever run.
  void forgetChecks() {
    // Removing all four keys makes the next check a first check. The results are ignored because a
    // key may already be absent.
    for (const auto& key : {kLogsSize, kLogsDate, kDownloadsSize, kDownloadsDate}) (void)defaults.remove(key);
  }

  void setSizes(std::int64_t logs, std::int64_t downloads) {
    sizes[env.homeDirectory() / "Library/Logs"] = logs;
    sizes[env.homeDirectory() / "Downloads"] = downloads;
  }
};

TEST_F(RunawaySpaceMonitorTest, TheFirstCheckStoresEachFolderAndPostsNothing) {
  // Seven billion bytes still posts nothing, since there is no stored size to compare with.
  setSizes(7'000'000'000, 123);
  monitor.checkNow();
  EXPECT_TRUE(notifier.posted().empty());
  EXPECT_EQ(measured, (std::vector<std::filesystem::path>{env.homeDirectory() / "Library/Logs",
                                                          env.homeDirectory() / "Downloads"}));
  EXPECT_EQ(defaults.object(kLogsSize), DefaultsValue(std::int64_t{7'000'000'000}));
  EXPECT_EQ(defaults.object(kDownloadsSize), DefaultsValue(std::int64_t{123}));
  EXPECT_EQ(defaults.object(kLogsDate), DefaultsValue(env.now()));
  EXPECT_EQ(defaults.object(kDownloadsDate), DefaultsValue(env.now()));
}

TEST_F(RunawaySpaceMonitorTest, OnLinuxWatchesTheStateFolderAsLogsAndTheDownloadsUserDirsNames) {
  const morvantide::testing::LinuxHome linuxHome(env.homeDirectory());
  RunawaySpaceMonitor onLinux(platform::systemFileSystem(), env, defaults, notifier,
                            [this](const std::filesystem::path& folder) {
                              measured.push_back(folder);
                              return sizes[folder];
                            },
                            linuxLayout());
  onLinux.checkNow();
  // Fifteen minutes on, both folders grow from the 0 of an unset map entry. The state folder
  // reaches exactly the one-billion threshold and is still reported under the name Logs. The
  // Downloads alert uses the folder name from the LinuxHome layout.
  env.advance(15min);
  sizes[linuxHome.state] = 1'000'000'000;
  sizes[linuxHome.downloads] = 2'000'000'000;
  onLinux.checkNow();
  EXPECT_EQ(measured, (std::vector<std::filesystem::path>{linuxHome.state, linuxHome.downloads, linuxHome.state,
                                                          linuxHome.downloads}));
  // The key is built from the folder relative to home, so on Linux the Logs size is stored under
  // ".local/state".
  EXPECT_EQ(defaults.object("runawayMonitor..local/state.size"), DefaultsValue(std::int64_t{1'000'000'000}));
  EXPECT_EQ(notifier.posted(),
            (std::vector<Notification>{
                {"runaway-space-Logs", "Your Logs folder just grew fast",
                 "It grew by 1 GB in the last 15 minutes. Worth a look."},
                {"runaway-space-T\u00e9l\u00e9chargements", "Your T\u00e9l\u00e9chargements folder just grew fast",
                 "It grew by 2 GB in the last 15 minutes. Worth a look."}}));

  // A Downloads folder switched off is home itself, which is not watched; nor is one that is not
  // the user's own.
  for (const auto* value : {"$HOME", "$HOME/.ssh", "$HOME/.config", "$HOME/../alice/Downloads"}) {
    SCOPED_TRACE(value);
    morvantide::testing::writeFile(linuxHome.config / "user-dirs.dirs",
                                   "XDG_DOWNLOAD_DIR=\"" + std::string(value) + "\"\n");
    measured.clear();
    onLinux.checkNow();
    // Each of these values makes the monitor measure only the state folder.
    EXPECT_EQ(measured, (std::vector<std::filesystem::path>{linuxHome.state}));
  }
}

TEST_F(RunawaySpaceMonitorTest, GrowthOfABillionBytesOrMoreSinceTheLastCheckPostsAnAlert) {
  struct Case {
    const char* name;
    std::int64_t logsBefore, logsAfter, downloadsBefore, downloadsAfter;
    std::chrono::milliseconds between;
    std::vector<Notification> posted;
  };
  // Worked numbers: 500,000,000 to 2,000,000,000 grows by 1.5e9 and reads "1.5 GB". A growth of
  // 999,999,999 posts nothing. 59,999 ms still reads "1 minute", while 179,999 ms is cut to 2
  // minutes. 48h reads as 2880 minutes, and the alerts come Logs first.
  const Case cases[] = {
      {"the example", 0, 0, 500'000'000, 2'000'000'000, 15min,
       {{"runaway-space-Downloads", "Your Downloads folder just grew fast",
         "It grew by 1.5 GB in the last 15 minutes. Worth a look."}}},
      {"exactly a billion, Logs", 4'000'000'000, 5'000'000'000, 0, 0, 15min,
       {{"runaway-space-Logs", "Your Logs folder just grew fast", "It grew by 1 GB in the last 15 minutes. Worth a look."}}},
      {"a byte less", 4'000'000'000, 4'999'999'999, 0, 999'999'999, 15min, {}},
      {"shrinking", 9'000'000'000, 1, 5'000'000'000, 0, 15min, {}},
      {"under a minute", 0, 3'000'000'000, 0, 0, 59'999ms,
       {{"runaway-space-Logs", "Your Logs folder just grew fast", "It grew by 3 GB in the last 1 minute. Worth a look."}}},
      {"minutes are cut, not rounded", 0, 0, 0, 1'000'000'000, 179'999ms,
       {{"runaway-space-Downloads", "Your Downloads folder just grew fast",
         "It grew by 1 GB in the last 2 minutes. Worth a look."}}},
      {"both after two days away, in folder order", 0, 1'250'000'000, 10, 2'000'000'010, 48h,
       {{"runaway-space-Logs", "Your Logs folder just grew fast",
         "It grew by 1.25 GB in the last 2880 minutes. Worth a look."},
        {"runaway-space-Downloads", "Your Downloads folder just grew fast",
         "It grew by 2 GB in the last 2880 minutes. Worth a look."}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    RecordingNotifier recorder;
    RunawaySpaceMonitor check = monitorPostingTo(recorder);
    // Every case starts as if no check had run and uses its own recorder, so no earlier case's
    // stored values or alerts count.
    forgetChecks();
    setSizes(c.logsBefore, c.downloadsBefore);
    check.checkNow();
    env.advance(c.between);
    setSizes(c.logsAfter, c.downloadsAfter);
    check.checkNow();
    EXPECT_EQ(recorder.posted(), c.posted);
    // The new values replace the old ones whatever the outcome.
    EXPECT_EQ(defaults.object(kLogsSize), DefaultsValue(c.logsAfter));
    EXPECT_EQ(defaults.object(kDownloadsSize), DefaultsValue(c.downloadsAfter));
    EXPECT_EQ(defaults.object(kDownloadsDate), DefaultsValue(env.now()));
    env.advance(1h);
  }
}

TEST_F(RunawaySpaceMonitorTest, GrowthCountsFromTheLastCheckOnlyAndNeedsBothStoredValues) {
  // Two steps of 600,000,000 bytes: 1.2 GB in all, but never a billion between two checks.
  setSizes(0, 0);
  monitor.checkNow();
  setSizes(600'000'000, 0);
  monitor.checkNow();
  setSizes(1'200'000'000, 0);
  monitor.checkNow();
  EXPECT_TRUE(notifier.posted().empty());

  // Only a size, or only a date, or values of another type, stand for no earlier check. A whole
  // number stored as a double is still a size.
  struct Case {
    const char* name;
    std::optional<DefaultsValue> size, date;
    bool alerts;
  };
  const SystemTime earlier = env.now() - 1h;
  // In every case Downloads measures 5,000,000,000 against a stored 0, so the expected alert
  // depends only on whether the stored pair counts as an earlier check. A date must be stored as a
  // date, and a size as a whole number.
  const Case cases[] = {
      {"size without date", DefaultsValue(std::int64_t{0}), std::nullopt, false},
      {"date without size", std::nullopt, DefaultsValue(earlier), false},
      {"size as text", DefaultsValue(std::string("0")), DefaultsValue(earlier), false},
      {"size with a fraction", DefaultsValue(0.5), DefaultsValue(earlier), false},
      {"date as a number", DefaultsValue(std::int64_t{0}), DefaultsValue(std::int64_t{1'700'000'000}), false},
      {"whole size as a double", DefaultsValue(0.0), DefaultsValue(earlier), true},
      {"both", DefaultsValue(std::int64_t{0}), DefaultsValue(earlier), true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    RecordingNotifier recorder;
    RunawaySpaceMonitor check = monitorPostingTo(recorder);
    forgetChecks();
    if (c.size) (void)defaults.set(kDownloadsSize, *c.size);
    if (c.date) (void)defaults.set(kDownloadsDate, *c.date);
    setSizes(1'200'000'000, 5'000'000'000);
    check.checkNow();
    EXPECT_EQ(recorder.posted().size(), c.alerts ? 1u : 0u);
    // The stored pair is replaced even when it was rejected as no earlier check.
    EXPECT_EQ(defaults.object(kDownloadsSize), DefaultsValue(std::int64_t{5'000'000'000}));
    EXPECT_EQ(defaults.object(kDownloadsDate), DefaultsValue(env.now()));
  }
}

TEST_F(RunawaySpaceMonitorTest, MeasuresTheAllocatedSizeOfEachFolderAndAMissingOneAsZero) {
  const auto logs = env.homeDirectory() / "Library/Logs";
  writeFileOfSize(logs / "app.log", 10'000);
  writeFileOfSize(logs / "old/.hidden.log", 5'000);
  // Built without a measuring callback, so it measures the real folders. The expected size adds up
  // the allocated sizes of both files, including the one in a hidden file under a subfolder. The
  // Downloads folder does not exist and is stored as 0.
  RunawaySpaceMonitor real(platform::systemFileSystem(), env, defaults, notifier);
  real.checkNow();
  EXPECT_EQ(defaults.object(kLogsSize),
            DefaultsValue(allocatedSize(logs / "app.log") + allocatedSize(logs / "old/.hidden.log")));
  EXPECT_EQ(defaults.object(kDownloadsSize), DefaultsValue(std::int64_t{0}));
}

TEST_F(RunawaySpaceMonitorTest, RunsAtOnceThenEvery900SecondsUntilStoppedDuringTheWait) {
  setSizes(1, 2);
  std::stop_source stop;
  int writes = 0;
  defaults.subscribe([&](const std::string&) { ++writes; });
  SystemTime lastCheck{};
  // The hook reads the clock at each wait and requests the stop during the third wait, so the loop
  // makes exactly three checks.
  env.setOnSleep([&] {
    lastCheck = env.now();
    if (env.sleeps().size() == 3) stop.request_stop();
  });

  monitor.runForever(stop.get_token());
  // Three checks, each followed by a wait; the third wait was cut short by the stop.
  EXPECT_EQ(env.sleeps(), (std::vector<std::chrono::nanoseconds>{900s, 900s, 900s}));
  // Three checks of two folders each.
  EXPECT_EQ(measured.size(), 6u);
  // Each check writes a size and a date for both folders: 3 × 2 × 2 = 12.
  EXPECT_EQ(writes, 12);
  EXPECT_EQ(defaults.dateValue(kLogsDate), lastCheck);
  // The last stored date and the clock both equal the time read during the third wait, so the
  // stopped wait added no time.
  EXPECT_EQ(env.now(), lastCheck);

  // Stopped before it starts: nothing is measured or written.
  monitor.runForever(stop.get_token());
  EXPECT_EQ(measured.size(), 6u);
  EXPECT_EQ(writes, 12);
}

}  // namespace
}  // namespace morvantide::engine
