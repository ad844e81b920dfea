/*
 * Tests for AppScanState, the shared state behind the Smart Scan and the menu bar's junk figure.
 * They cover scan guarding and phases, cleaning a result or given items, quick cleans of
 * home-folder junk, the timed menu bar refresh loop, and cleans that outlive their caller. The
 * fixture wires fakes and scripted backends into AppScanState::Services; tests hold the scripted
 * scan, junk scans or moves to catch the state mid-run, then release them and poll with waitUntil.
 * The last test runs the real engines over an AppFixture.
 */
#include "app/app_scan_state.h"

#include <gtest/gtest.h>

#include <QSignalSpy>

#include <condition_variable>
#include <mutex>
#include <string>
#include <vector>

#include "platform/defaults_keys.h"
#include "platform/testing/fake_continuous_timer.h"
#include "platform/testing/fake_environment.h"
#include "platform/testing/fake_full_disk_access_probe.h"
#include "platform/testing/recording_audit_log.h"
#include "support/app_fixture.h"
#include "support/scripted_junk_backend.h"
#include "support/scripted_smart_scan.h"
#include "support/temp_dir.h"

namespace morvantide::app {
namespace {

using namespace std::chrono_literals;
using engine::CleanableItem;
using engine::CleanCategory;
using morvantide::testing::ScriptedJunkBackend;
using morvantide::testing::ScriptedSmartScan;
using morvantide::testing::waitUntil;
using Items = std::vector<CleanableItem>;
namespace keys = platform::defaults_keys;

// Gathers each item's name() in order; the tests compare these against leaf names such as
// "com.example.app" rather than full paths.
std::vector<std::string> names(const Items& items) {
  std::vector<std::string> out;
  for (const auto& item : items) out.push_back(item.name());
  return out;
}

class AppScanStateTest : public ::testing::Test {
 protected:
  void TearDown() override {
    // Nothing may stay held once a test has failed: the runner waits for its jobs.
    smartScan_.hold(false);
    junk_.holdScans(false);
    junk_.holdMoves(false);
  }

  // The smartScan hook ignores the stop token and passes the two flags and the phase callback to
  // the scripted scan, which records each call's flags for later checks. makeTimer hands out fake
  // timers whose delays and firing the refresh-loop test controls.
  AppScanState::Services services() {
    return AppScanState::Services{
        .fileSystem = platform::systemFileSystem(),
        .environment = env_,
        .defaults = defaults_,
        .fullDiskAccess = fullDiskAccess_,
        .scanCoordinator = coordinator_,
        .cleanupHistory = history_,
        .jobs = jobs_,
        .smartScan = [this](bool includeSystemWide, bool safeMode, const SmartScanOrchestrator::PhaseCallback& onPhase,
                            std::stop_token) { return smartScan_.run(includeSystemWide, safeMode, onPhase); },
        .makeTimer = [this] { return timers_.make(); },
    };
  }

  // A result with an unselected junk item, a Mail item and a Downloads item.
  SmartScanResult resultOf(const std::string& prefix) {
    // Sizes are 100 for the junk item, 20 for Mail and 3 for Downloads: 123 in all, and 23 for
    // Mail and Downloads alone, the totals later tests expect.
    SmartScanResult result;
    result.junkItems.emplace_back(home() / (prefix + "-cache"), CleanCategory::userCaches, 100, false);
    result.mailItems.emplace_back(home() / (prefix + "-mail.pdf"), CleanCategory::mailAttachments, 20);
    result.downloadItems.emplace_back(home() / (prefix + "-old.iso"), CleanCategory::downloadsClutter, 3);
    return result;
  }

  std::filesystem::path home() const { return env_.homeDirectory(); }

  morvantide::testing::TempDir dir_;
  // The home folder sits inside the temporary directory, so every path the tests build lies under
  // it.
  platform::testing::FakeEnvironment env_{dir_ / "home"};
  platform::testing::RecordingAuditLog log_;
  ScriptedJunkBackend junk_;
  // The coordinator runs its junk scans through the scripted backend; the refresh-loop test reads
  // its joinedCallers count.
  engine::ScanCoordinator coordinator_{junk_, env_, log_};
  // Settings persist to a file under the environment's config home, so a value set in one test
  // never reaches another.
  platform::DefaultsStore defaults_{platform::systemFileSystem(), platform::defaultsFileIn(env_.configHome())};
  // The probe answers true, but the first test checks it is never asked while the Full Disk Access
  // setting is absent.
  platform::testing::FakeFullDiskAccessProbe probe_{true};
  engine::FullDiskAccessChecker fullDiskAccess_{defaults_, probe_};
  engine::CleanupHistoryStore history_{platform::systemFileSystem(), env_};
  platform::testing::FakeContinuousTimers timers_;
  ScriptedSmartScan smartScan_;
  // After everything its jobs use: it is destroyed first and waits for them.
  JobRunner jobs_;
  // Declared last, so every member services() refers to exists before it is built, and it is
  // destroyed before jobs_.
  AppScanState state_{services()};
};

TEST_F(AppScanStateTest, ASecondSmartScanIsIgnoredAndTheResultShowsUntilTheNextRefresh) {
  // Safe mode stored as something other than a Boolean counts as on; an absent Full Disk Access
  // setting counts as off, and the access probe is then not asked.
  ASSERT_TRUE(defaults_.set(keys::safeMode, std::string("no")));
  // The backend's junk scan finds 7 bytes, which differs from the 100 of the Smart Scan result so
  // the two sources of the figure can be told apart.
  junk_.setItems({CleanableItem(home() / "Library/Caches/app", CleanCategory::userCaches, 7)});
  const auto result = resultOf("scan");
  smartScan_.setResult(result);
  // Holding the scripted scan keeps the first run in progress while the second call is made.
  smartScan_.hold(true);

  state_.runSmartScan();
  EXPECT_TRUE(state_.isSmartScanning());
  EXPECT_EQ(state_.smartScanPhase(), SmartScanPhase::junk);
  bool secondDone = false;
  state_.runSmartScan(nullptr, [&] { secondDone = true; });
  EXPECT_TRUE(secondDone) << "a second call returns at once";
  // Reaching the mail phase while the scan is still held shows that phase reports come through as
  // the scan runs.
  ASSERT_TRUE(waitUntil([&] { return state_.smartScanPhase() == SmartScanPhase::mail; }));

  smartScan_.hold(false);
  ASSERT_TRUE(waitUntil([&] { return !state_.isSmartScanning(); }));
  // One call only, with system-wide off (Full Disk Access unset) and safe mode on (the string
  // "no").
  EXPECT_EQ(smartScan_.calls(), (std::vector<std::pair<bool, bool>>{{false, true}}));
  EXPECT_EQ(probe_.calls(), 0);
  EXPECT_EQ(state_.smartScanPhase(), std::nullopt);
  ASSERT_TRUE(state_.smartScanResult().has_value());
  EXPECT_EQ(state_.smartScanResult()->allCleanableItems(), result.allCleanableItems());
  // Only the junk that the quick clean would move counts: not Mail, not Downloads.
  EXPECT_EQ(state_.menuBarJunkBytes(), 100);
  bool refreshed = false;
  // A refresh replaces the figure taken from the result with the backend's fresh junk scan: 100
  // becomes 7.
  state_.refreshMenuBarJunk(nullptr, [&] { refreshed = true; });
  ASSERT_TRUE(waitUntil([&] { return refreshed; }));
  EXPECT_EQ(state_.menuBarJunkBytes(), 7);
}

// Each case blocks some of its own items: all move for 123, one blocked Mail item leaves 100 + 3 =
// 103, and all blocked moves 0 with no history entry.
TEST_F(AppScanStateTest, CleaningTheResultMovesEveryItemAndCountsAndRecordsOnlyWhatMoved) {
  junk_.setItems({CleanableItem(home() / "Library/Caches/left", CleanCategory::userCaches, 9)});
  const struct {
    std::string prefix;
    std::vector<std::string> blocked;
    std::int64_t bytes;
    std::vector<std::string> recorded;
  } cases[] = {
      {"all", {}, 123, {"all-cache", "all-mail.pdf", "all-old.iso"}},
      {"some", {"some-mail.pdf"}, 103, {"some-cache", "some-old.iso"}},
      {"none", {"none-cache", "none-mail.pdf", "none-old.iso"}, 0, {}},
  };
  for (const auto& c : cases) {
    // Blocks pile up across cases, but each case uses its own prefix, so earlier blocks never
    // touch later items.
    for (const auto& name : c.blocked) junk_.block(home() / name);
    const auto entriesBefore = history_.recentEntries().size();
    // Setting -1 first makes the check for 9 below prove that the refresh after the clean wrote
    // the figure.
    state_.setMenuBarJunkBytes(-1);
    state_.setSmartScanResult(resultOf(c.prefix));
    std::optional<std::int64_t> bytes;
    state_.cleanSmartScanSelection(nullptr, [&](AppScanState::CleanTally tally) { bytes = tally.bytesMoved; });
    // Checked before waiting: the clean counts as running as soon as the call returns.
    EXPECT_TRUE(state_.isQuickCleaning()) << c.prefix;
    ASSERT_TRUE(waitUntil([&] { return bytes.has_value(); })) << c.prefix;

    EXPECT_EQ(*bytes, c.bytes) << c.prefix;
    EXPECT_FALSE(state_.isQuickCleaning()) << c.prefix;
    EXPECT_FALSE(state_.smartScanResult().has_value()) << "the result goes even when items stayed: " << c.prefix;
    EXPECT_EQ(state_.menuBarJunkBytes(), 9) << "the figure is refreshed: " << c.prefix;
    const auto entries = history_.recentEntries();
    // An entry is added only when something moved; the all-blocked case leaves the count
    // unchanged.
    ASSERT_EQ(entries.size(), entriesBefore + (c.recorded.empty() ? 0 : 1)) << c.prefix;
    if (!c.recorded.empty()) {
      EXPECT_EQ(entries.front().source, "Smart Scan");
      std::vector<std::string> paths;
      for (const auto& name : c.recorded) paths.push_back((home() / name).string());
      EXPECT_EQ(entries.front().itemNames, paths) << "the history keeps full paths";
      EXPECT_EQ(entries.front().totalBytes, c.bytes);
    }
  }
}

// The items come from a result that was never set; the stored result has a different prefix, so
// any item moved from it would show in the names checked below.
TEST_F(AppScanStateTest, CleaningGivenItemsMovesExactlyThoseEvenWhenANewerResultStands) {
  // The items agreed to came from an earlier result; a scan has replaced it since.
  const auto agreed = resultOf("agreed").allCleanableItems();
  state_.setSmartScanResult(resultOf("newer"));
  std::optional<std::int64_t> bytes;
  // Elements 1 and 2 are the Mail and Downloads items, so 20 + 3 = 23 bytes move and the junk item
  // stays.
  state_.cleanSmartScanItems({agreed[1], agreed[2]}, nullptr, [&](AppScanState::CleanTally tally) { bytes = tally.bytesMoved; });
  ASSERT_TRUE(waitUntil([&] { return bytes.has_value(); }));

  EXPECT_EQ(*bytes, 23);
  EXPECT_EQ(names(junk_.moved()), (std::vector<std::string>{"agreed-mail.pdf", "agreed-old.iso"}));
  const auto entries = history_.recentEntries();
  ASSERT_EQ(entries.size(), 1u);
  EXPECT_EQ(entries.front().itemNames,
            (std::vector<std::string>{(home() / "agreed-mail.pdf").string(), (home() / "agreed-old.iso").string()}));
  EXPECT_FALSE(state_.smartScanResult().has_value()) << "the result on screen goes after a clean";
  EXPECT_FALSE(state_.isQuickCleaning());
}

// Both calls answer 0 before returning, which is why the answers are checked with no wait.
TEST_F(AppScanStateTest, CleaningWithoutAResultOrWithoutItemsChangesNothing) {
  QSignalSpy cleaningChanges(&state_, &AppScanState::isQuickCleaningChanged);
  std::vector<std::int64_t> answers;
  // No result has been set yet.
  state_.cleanSmartScanSelection(nullptr, [&](AppScanState::CleanTally tally) { answers.push_back(tally.bytesMoved); });
  state_.setSmartScanResult(SmartScanResult{});
  // An empty result: present, but with nothing in it to clean.
  state_.cleanSmartScanSelection(nullptr, [&](AppScanState::CleanTally tally) { answers.push_back(tally.bytesMoved); });
  EXPECT_EQ(answers, (std::vector<std::int64_t>{0, 0}));
  EXPECT_TRUE(state_.smartScanResult().has_value()) << "an empty result stays";
  // Neither call starts a clean, so the cleaning flag never changes.
  EXPECT_EQ(cleaningChanges.count(), 0);
  EXPECT_TRUE(junk_.scans().empty()) << "nothing is refreshed";
}

TEST_F(AppScanStateTest, AQuickCleanIsTurnedAwayWhileEitherCleanRuns) {
  junk_.setItems({CleanableItem(home() / "Library/Caches/app", CleanCategory::userCaches, 5)});
  ASSERT_TRUE(defaults_.set(keys::safeMode, false));
  // Held moves keep the Smart Scan clean running while the quick clean is tried.
  junk_.holdMoves(true);
  state_.setSmartScanResult(resultOf("held"));
  std::optional<std::int64_t> cleaned;
  state_.cleanSmartScanSelection(nullptr, [&](AppScanState::CleanTally tally) { cleaned = tally.bytesMoved; });
  ASSERT_TRUE(junk_.waitForMoves(1));

  std::vector<std::int64_t> turnedAway;
  state_.quickCleanJunk(nullptr, [&](std::int64_t bytes) { turnedAway.push_back(bytes); });
  // The quick clean is answered 0 at once, without a scan of its own.
  EXPECT_EQ(turnedAway, std::vector<std::int64_t>{0});
  junk_.holdMoves(false);
  ASSERT_TRUE(waitUntil([&] { return cleaned.has_value(); }));
  // Had the turned-away quick clean scanned, there would be two.
  EXPECT_EQ(junk_.scans().size(), 1u) << "only the refresh after the clean scanned";

  // The same guard turns away a second quick clean.
  junk_.holdScans(true);
  std::optional<std::int64_t> first;
  state_.quickCleanJunk(nullptr, [&](std::int64_t bytes) { first = bytes; });
  state_.quickCleanJunk(nullptr, [&](std::int64_t bytes) { turnedAway.push_back(bytes); });
  EXPECT_EQ(turnedAway, (std::vector<std::int64_t>{0, 0}));
  junk_.holdScans(false);
  ASSERT_TRUE(waitUntil([&] { return first.has_value(); }));
  // Safe mode is off here, so the 5-byte cache moves.
  EXPECT_EQ(*first, 5);
  EXPECT_FALSE(state_.isQuickCleaning());
}

TEST_F(AppScanStateTest, AQuickCleanMovesWhatSafeModeLeavesAndRecordsIt) {
  // Pinning the environment's clock lets the modification times below be set relative to it: 2
  // hours for the recent file and 72 hours for the old one.
  env_.setNow(std::chrono::system_clock::now());
  const auto recent = home() / "Library/Caches/recent";
  const auto old = home() / "Library/Caches/old";
  for (const auto& path : {recent, old}) morvantide::testing::writeFile(path, "x");
  morvantide::testing::setModificationTime(recent, env_.now() - 2h);
  morvantide::testing::setModificationTime(old, env_.now() - 72h);

  // Safe mode on (unset) and only recent junk: nothing to move, so nothing is cleaned, recorded
  // or refreshed; the scan is made afresh although a stored one would do.
  junk_.setItems({CleanableItem(recent, CleanCategory::userCaches, 40)});
  // A scan made directly through the coordinator; the quick clean still scans again, giving the
  // count of 2 below.
  coordinator_.junkScan({});
  QSignalSpy figureWrites(&state_, &AppScanState::menuBarJunkBytesChanged);
  std::optional<std::int64_t> bytes;
  state_.quickCleanJunk(nullptr, [&](std::int64_t moved) { bytes = moved; });
  ASSERT_TRUE(waitUntil([&] { return bytes.has_value(); }));
  EXPECT_EQ(*bytes, 0);
  EXPECT_EQ(junk_.scans().size(), 2u);
  EXPECT_TRUE(junk_.moved().empty());
  EXPECT_TRUE(history_.recentEntries().empty());
  EXPECT_EQ(figureWrites.count(), 0);
  EXPECT_FALSE(state_.isQuickCleaning());

  // With Full Disk Access in use the scan reaches the shared folders; what safe mode lets go moves.
  ASSERT_TRUE(defaults_.set(keys::fullDiskAccessEnabled, true));
  // The old item (60) passes safe mode and moves; the recent one (40) stays.
  junk_.setItems({CleanableItem(old, CleanCategory::userCaches, 60), CleanableItem(recent, CleanCategory::userCaches, 40)});
  bytes.reset();
  figureWrites.clear();
  state_.quickCleanJunk(nullptr, [&](std::int64_t moved) { bytes = moved; });
  ASSERT_TRUE(waitUntil([&] { return bytes.has_value(); }));
  EXPECT_EQ(*bytes, 60);
  EXPECT_EQ(names(junk_.moved()), std::vector<std::string>{"old"});
  // The first flag is on now that the Full Disk Access setting is true.
  EXPECT_EQ(junk_.scans().back(), (ScriptedJunkBackend::Flags{true, false}));
  const auto entries = history_.recentEntries();
  ASSERT_EQ(entries.size(), 1u);
  EXPECT_EQ(entries[0].source, "Menu Bar Quick Clean");
  EXPECT_EQ(entries[0].itemNames, std::vector<std::string>{old.string()});
  EXPECT_EQ(entries[0].totalBytes, 60);
  // One write, made after the move, and none on the earlier run where nothing moved.
  EXPECT_EQ(figureWrites.count(), 1) << "the figure is refreshed once the items have moved";
}

TEST_F(AppScanStateTest, AQuickCleanMovesOnlyTheHomeFolderJunkItsConfirmationPromises) {
  // Everything the scan finds with Full Disk Access in use: the user's caches, a browser cache,
  // the shared caches, and a folder beside the home folder whose name only begins like it.
  ASSERT_TRUE(defaults_.set(keys::safeMode, false));
  ASSERT_TRUE(defaults_.set(keys::fullDiskAccessEnabled, true));
  // Only the 100-byte home cache and the 1-byte home log qualify, so 101 moves. The browser cache
  // is left out by category, the shared cache lies outside the home folder, and the "-old" folder
  // only shares a prefix with the home path.
  junk_.setItems({
      CleanableItem(home() / "Library/Caches/com.example.app", CleanCategory::userCaches, 100),
      CleanableItem(home() / "Library/Caches/Google/Chrome/Default/Cache", CleanCategory::browserData, 20),
      CleanableItem("/Library/Caches/com.example.shared", CleanCategory::userCaches, 7),
      CleanableItem(home().string() + "-old/Library/Logs/app.log", CleanCategory::userLogs, 3),
      CleanableItem(home() / "Library/Logs/app.log", CleanCategory::userLogs, 1),
  });
  std::optional<std::int64_t> bytes;
  state_.quickCleanJunk(nullptr, [&](std::int64_t moved) { bytes = moved; });
  ASSERT_TRUE(waitUntil([&] { return bytes.has_value(); }));
  EXPECT_EQ(*bytes, 101);
  EXPECT_EQ(names(junk_.moved()), (std::vector<std::string>{"com.example.app", "app.log"}));
  const auto entries = history_.recentEntries();
  ASSERT_EQ(entries.size(), 1u);
  EXPECT_EQ(entries[0].itemNames, (std::vector<std::string>{(home() / "Library/Caches/com.example.app").string(),
                                                             (home() / "Library/Logs/app.log").string()}));
  EXPECT_EQ(entries[0].totalBytes, 101);
  // The figure counts what a quick clean would move (the scripted scan finds the moved items again).
  EXPECT_EQ(state_.menuBarJunkBytes(), 101);

  // With only what it leaves out found, it moves, records and refreshes nothing.
  junk_.setItems({CleanableItem(home() / "Library/Caches/Firefox/cache2", CleanCategory::browserData, 9)});
  QSignalSpy figureWrites(&state_, &AppScanState::menuBarJunkBytesChanged);
  bytes.reset();
  state_.quickCleanJunk(nullptr, [&](std::int64_t moved) { bytes = moved; });
  ASSERT_TRUE(waitUntil([&] { return bytes.has_value(); }));
  EXPECT_EQ(*bytes, 0);
  // Still the two items moved by the first clean.
  EXPECT_EQ(junk_.moved().size(), 2u);
  EXPECT_EQ(history_.recentEntries().size(), 1u);
  EXPECT_EQ(figureWrites.count(), 0);
}

TEST_F(AppScanStateTest, TwoStartsLeaveOneRefreshLoopThatWaitsFiveMinutesAfterEachRefresh) {
  junk_.setItems({CleanableItem(home() / "Library/Caches/app", CleanCategory::userCaches, 5)});
  QSignalSpy figureWrites(&state_, &AppScanState::menuBarJunkBytesChanged);
  // Held scans keep the first loop's refresh running while the loop is started again.
  junk_.holdScans(true);
  state_.startMenuBarRefresh();
  ASSERT_TRUE(junk_.waitForScans(1));
  // The second start replaces the first loop while its refresh is under way, and refreshes at once.
  state_.startMenuBarRefresh();
  // The second start's refresh joins the scan already in flight rather than starting another.
  ASSERT_TRUE(waitUntil([&] { return coordinator_.joinedCallers() == 1; }));
  EXPECT_TRUE(timers_.active().empty()) << "no wait starts before the refresh has ended";
  junk_.holdScans(false);

  // Both refreshes write the figure; only the second loop goes on to wait.
  ASSERT_TRUE(waitUntil([&] { return figureWrites.count() == 2 && !timers_.active().empty(); }));
  // Lets queued events settle so the timer counts below are final.
  morvantide::testing::processEvents();
  // Each start made a timer, but only the second loop's timer is armed.
  EXPECT_EQ(timers_.made(), 2);
  ASSERT_EQ(timers_.active().size(), 1u);
  auto* timer = timers_.active().front();
  EXPECT_EQ(timer->delays(), std::vector<std::chrono::nanoseconds>{300s});

  // Firing the timer runs a refresh, a third figure write, and re-arms the same timer with another
  // 300 s wait.
  ASSERT_TRUE(timer->fire());
  ASSERT_TRUE(waitUntil([&] { return figureWrites.count() == 3 && timer->isActive(); }));
  EXPECT_EQ(timer->delays(), (std::vector<std::chrono::nanoseconds>{300s, 300s}));
  EXPECT_EQ(timers_.active().size(), 1u);
  EXPECT_EQ(state_.menuBarJunkBytes(), 5);
}

TEST_F(AppScanStateTest, ACleanFinishesAndIsRecordedForTheRunWhenItsCallerIsGone) {
  // Held moves keep the clean running while its caller is deleted.
  junk_.holdMoves(true);
  state_.setSmartScanResult(resultOf("late"));
  auto* screen = new QObject;
  bool told = false;
  state_.cleanSmartScanSelection(screen, [&](AppScanState::CleanTally) { told = true; });
  ASSERT_TRUE(junk_.waitForMoves(1));
  delete screen;
  // Still held, so waiting briefly times out.
  EXPECT_FALSE(state_.waitForCleans(20ms));

  junk_.holdMoves(false);
  // waitForCleans returns once the clean's work is done, before any event loop has run.
  ASSERT_TRUE(state_.waitForCleans(10s));
  // Recorded before the event loop ran again: the run may end now without losing the entry.
  const auto entries = history_.recentEntries();
  ASSERT_EQ(entries.size(), 1u);
  EXPECT_EQ(entries[0].totalBytes, 123);

  // Clearing the cleaning flag and the result waits until the event loop runs.
  ASSERT_TRUE(waitUntil([&] { return !state_.isQuickCleaning(); }));
  EXPECT_FALSE(state_.smartScanResult().has_value());
  EXPECT_FALSE(told) << "the answer for a screen that is gone is dropped";
}

// Real files on disk run through the real engines of a full application fixture.
TEST(AppScanStateOverTheApplication, TheSmartScanReachesEveryEngineOfTheRun) {
  morvantide::testing::AppFixture fixture;
  const auto& home = fixture.home();
  // 200 days back from the environment's clock: old enough for the Downloads item to be found.
  const auto old = fixture.environment().now() - std::chrono::hours(24 * 200);
  morvantide::testing::writeFileOfSize(home / "Library/Caches/com.example.app/blob", 8192);
  // The two Mail attachment sizes fall on either side of where Mail items begin to count:
  // 5,000,000 bytes is found and one byte less is not.
  morvantide::testing::writeFileOfSize(home / "Library/Mail/V10/INBOX/attachment.pdf", 5'000'000);
  morvantide::testing::writeFileOfSize(home / "Library/Mail/V10/INBOX/small.pdf", 4'999'999);
  morvantide::testing::writeFileOfSize(home / "Downloads/installer.iso", 10'000'000);
  morvantide::testing::setModificationTime(home / "Downloads/installer.iso", old);
  // A launch agent whose contents do not parse as a property list is still counted as one launch
  // item.
  morvantide::testing::writeFile(home / "Library/LaunchAgents/com.example.agent.plist", "not a property list");
  ASSERT_TRUE(fixture.services().defaults().set(platform::defaults_keys::safeMode, false));

  auto& state = fixture.scanState();
  bool done = false;
  state.runSmartScan(nullptr, [&] { done = true; });
  // A longer timeout than the default, since real scans walk the disk.
  ASSERT_TRUE(waitUntil([&] { return done; }, 20'000));
  ASSERT_TRUE(state.smartScanResult().has_value());
  const auto& result = *state.smartScanResult();
  EXPECT_EQ(names(result.junkItems), std::vector<std::string>{"com.example.app"});
  EXPECT_EQ(names(result.mailItems), std::vector<std::string>{"attachment.pdf"});
  EXPECT_EQ(names(result.downloadItems), std::vector<std::string>{"installer.iso"});
  EXPECT_TRUE(result.malwareFindings.empty());
  EXPECT_EQ(result.largeFileCount, 0);
  EXPECT_EQ(result.launchItemCount, 1);
  // The junk figure is what the quick clean would move: the junk alone.
  EXPECT_EQ(state.menuBarJunkBytes(), totalBytes(result.junkItems));
}

}  // namespace
}  // namespace morvantide::app
