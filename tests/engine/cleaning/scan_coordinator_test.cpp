/*
 * Tests the scan coordinator, which shares one scan among the callers that overlap it and serves
 * the stored result for a while. It also checks that its options pick the one stored slot, that a
 * stopped scan's result is not stored, and that every clean empties the cache. The first fixture
 * drives a fake scanner that the tests can pause on a gate, so that several calls can be lined up
 * against one scan in flight; `waitUntil` polls the coordinator's own counters. The second fixture
 * cleans through the real scanner and Trash and checks each outcome's log line and the cleanup
 * history. `HeldAfterReading` wraps that scanner and pauses it after it has read the disk, to show
 * that a scan asked for after a clean never joins a scan that began before it.
 */
#include "engine/cleaning/scan_coordinator.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <functional>
#include <future>
#include <thread>

#include "engine/cleaning/cleanup_recording.h"
#include "engine/cleaning/junk_scanner.h"
#include "platform/testing/fake_held_file_probe.h"
#include "platform/testing/fake_environment.h"
#include "platform/testing/recording_audit_log.h"
#include "support/private_mount.h"
#include "support/shown_item.h"
#include "support/temp_dir.h"
#include "platform/freedesktop/freedesktop_trash.h"

namespace morvantide::engine {
namespace {

using namespace std::chrono_literals;
using Items = std::vector<CleanableItem>;

// Counts the scans that reach it and keeps them there while it is held.
class ScanGate {
 public:
  // Counts one more scan and waits while held; returns the scan's number, from 1.
  int arrive() {
    std::unique_lock lock(mutex_);
    const int number = ++scans_;
    // Wakes `waitForScans` before this scan blocks; without it, a test waiting for the count would
    // sleep out its ten seconds while the scan sits held.
    changed_.notify_all();
    // The wait drops the lock, so `release` and `scans` can run from other threads; the predicate
    // also covers a release that came before this wait.
    changed_.wait(lock, [this] { return !held_; });
    return number;
  }
  // Only scans that arrive later wait, and no one is waiting on a false flag, so nothing needs to
  // be notified.
  void hold() {
    std::lock_guard lock(mutex_);
    held_ = true;
  }
  void release() {
    {
      std::lock_guard lock(mutex_);
      held_ = false;
    }
    // Notified after the lock is dropped, so the woken scans do not block at once on the mutex.
    changed_.notify_all();
  }
  int scans() const {
    std::lock_guard lock(mutex_);
    return scans_;
  }
  // Waits until `count` scans have arrived.
  bool waitForScans(int count) {
    std::unique_lock lock(mutex_);
    // Returns false after ten seconds without the count, so a failing test ends instead of
    // hanging; with `>=`, a count already reached returns at once.
    return changed_.wait_for(lock, 10s, [&] { return scans_ >= count; });
  }

 private:
  // Mutable so that the const `scans()` can lock it.
  mutable std::mutex mutex_;
  std::condition_variable changed_;
  bool held_ = false;
  int scans_ = 0;
};

// A scanner whose scans a test can hold until it lets them go. Every scan returns new items
// (new ids), so tests can tell one scan's result from another's.
class HeldScanner final : public JunkScanBackend, public ScanGate {
 public:
  Items scan(bool, bool, const CategoryCallback& onCategoryStart, std::stop_token) override {
    // Reports the category before `arrive`, so the starter's callback has already run once the
    // test sees the scan counted.
    if (onCategoryStart) onCategoryStart(CleanCategory::userCaches);
    const int number = arrive();
    // The url and size carry the scan's number: the second scan gives `scan-2` of 8192 bytes,
    // which the stop test checks.
    return {CleanableItem("/home/bob/Library/Caches/scan-" + std::to_string(number), CleanCategory::userCaches,
                          4096 * number)};
  }

  // Reports trashed without touching the disk; these tests only count scans.
  CleanOutcome cleanSingle(const CleanableItem&, const CleanRules&) override { return CleanOutcome::trashed; }
};

// Holds the scanner while it lives; declared after the futures of a test, so that a failing
// test lets its scans go before it waits for them.
class Hold {
 public:
  explicit Hold(ScanGate& scanner) : scanner_(scanner) { scanner_.hold(); }
  ~Hold() { scanner_.release(); }
  // An early release; the destructor releases again, which only clears the flag and notifies once
  // more.
  void release() { scanner_.release(); }

 private:
  ScanGate& scanner_;
};

bool waitUntil(const std::function<bool()>& condition) {
  // Polls about every millisecond for about ten seconds and returns false on timeout, so callers
  // can use `EXPECT` and still reach their release.
  for (auto waited = 0ms; waited < 10s; waited += 1ms) {
    if (condition()) return true;
    std::this_thread::sleep_for(1ms);
  }
  return false;
}

// Results are compared by id alone, which tells one scan's items from another's.
std::vector<Uuid> ids(const Items& items) {
  std::vector<Uuid> out;
  for (const auto& item : items) out.push_back(item.id);
  return out;
}

class ScanCoordinatorTest : public ::testing::Test {
 protected:
  testing::TempDir dir_;
  platform::testing::FakeEnvironment env_{dir_ / "home"};
  platform::testing::RecordingAuditLog log_;
  HeldScanner scanner_;
  // Declared after the scanner, environment and log, so members initialised in declaration order
  // hand it built objects.
  ScanCoordinator coordinator_{scanner_, env_, log_};
};

TEST_F(ScanCoordinatorTest, ConcurrentCallersShareOneScanAndOnlyTheStarterIsTold) {
  std::atomic<int> starterTold = 0;
  std::atomic<int> joinerTold = 0;
  std::future<Items> starter;
  std::future<Items> joiner;
  Hold hold(scanner_);
  starter = std::async(std::launch::async, [&] {
    return coordinator_.junkScan({}, [&](CleanCategory) { ++starterTold; });
  });
  // The starter's scan is now in flight, so the second call can only join it.
  ASSERT_TRUE(scanner_.waitForScans(1));
  joiner = std::async(std::launch::async, [&] {
    return coordinator_.junkScan({}, [&](CleanCategory) { ++joinerTold; });
  });
  // Expected, not asserted, so the hold is still released and the futures finish if the join never
  // shows.
  EXPECT_TRUE(waitUntil([&] { return coordinator_.joinedCallers() == 1; }));
  hold.release();

  const auto first = starter.get();
  const auto second = joiner.get();
  EXPECT_EQ(scanner_.scans(), 1);
  ASSERT_EQ(first.size(), 1u);
  EXPECT_EQ(ids(first), ids(second));
  EXPECT_EQ(starterTold, 1);
  EXPECT_EQ(joinerTold, 0);
  // Once both have their result, no caller is counted as joined.
  EXPECT_EQ(coordinator_.joinedCallers(), 0u);
}

TEST_F(ScanCoordinatorTest, ServedBelowThreeHundredSecondsAndScannedAgainAtThreeHundred) {
  const auto stored = coordinator_.junkScan();
  // Moves the fake clock; 299 seconds is still inside the 300-second window, so the stored result
  // is served.
  env_.advance(299s);
  EXPECT_EQ(ids(coordinator_.junkScan()), ids(stored));
  EXPECT_EQ(scanner_.scans(), 1);
  env_.advance(1s);
  EXPECT_NE(ids(coordinator_.junkScan()), ids(stored));
  EXPECT_EQ(scanner_.scans(), 2);
}

TEST_F(ScanCoordinatorTest, TimeTheMachineSpentSuspendedAgesAStoredScan) {
  const auto stored = coordinator_.junkScan();
  // A night's sleep: the wall clock and the boot-time clock move on, the monotonic one does not.
  env_.suspend(8h);
  // Eight suspended hours pass the 300-second limit, so the coordinator must age entries on a
  // clock that counts suspend time.
  EXPECT_NE(ids(coordinator_.junkScan()), ids(stored));
  EXPECT_EQ(scanner_.scans(), 2);
}

TEST_F(ScanCoordinatorTest, AnotherKeyIsNotServedAndReplacesTheOneSlot) {
  coordinator_.junkScan();
  // Different options mean a different key: not served from the slot, so this scans and takes the
  // slot over.
  const auto deep = coordinator_.junkScan({.includeDeep = true});
  EXPECT_EQ(scanner_.scans(), 2);
  EXPECT_EQ(ids(coordinator_.junkScan({.includeDeep = true})), ids(deep));
  EXPECT_EQ(scanner_.scans(), 2);
  coordinator_.junkScan();  // its earlier result was replaced
  EXPECT_EQ(scanner_.scans(), 3);
}

TEST_F(ScanCoordinatorTest, StoppedStarterGetsTheWholeResultWhichIsNotStored) {
  const auto stored = coordinator_.junkScan();
  std::stop_source stop;
  std::future<Items> stopped;
  Hold hold(scanner_);
  stopped = std::async(std::launch::async,
                       [&] { return coordinator_.junkScan({.forceRefresh = true}, {}, stop.get_token()); });
  // Two, because the stored result was scan 1.
  ASSERT_TRUE(scanner_.waitForScans(2));
  // The stop is asked for while the scan is held; this scanner ignores its token, so it returns
  // its whole result.
  stop.request_stop();
  hold.release();
  const auto result = stopped.get();
  ASSERT_EQ(result.size(), 1u);
  EXPECT_EQ(result[0].url, "/home/bob/Library/Caches/scan-2");
  // The slot keeps what it had.
  EXPECT_EQ(ids(coordinator_.junkScan()), ids(stored));
  EXPECT_EQ(scanner_.scans(), 2);
}

TEST_F(ScanCoordinatorTest, ForceRefreshJoinsAScanInFlightAndOtherwiseScansAndStores) {
  std::future<Items> starter;
  std::future<Items> forced;
  Hold hold(scanner_);
  starter = std::async(std::launch::async, [&] { return coordinator_.junkScan(); });
  ASSERT_TRUE(scanner_.waitForScans(1));
  // With a scan in flight, `forceRefresh` joins it rather than starting a second one.
  forced = std::async(std::launch::async, [&] { return coordinator_.junkScan({.forceRefresh = true}); });
  EXPECT_TRUE(waitUntil([&] { return coordinator_.joinedCallers() == 1; }));
  hold.release();
  EXPECT_EQ(ids(starter.get()), ids(forced.get()));
  EXPECT_EQ(scanner_.scans(), 1);

  // With nothing in flight, `forceRefresh` scans and stores what it finds.
  const auto refreshed = coordinator_.junkScan({.forceRefresh = true});
  EXPECT_EQ(scanner_.scans(), 2);
  EXPECT_EQ(ids(coordinator_.junkScan()), ids(refreshed));
  EXPECT_EQ(scanner_.scans(), 2);
}

TEST_F(ScanCoordinatorTest, EveryCleanEvenOfNothingEmptiesTheCache) {
  coordinator_.junkScan();
  // An empty clean still writes its batch line, prefixed with the label it was given, and empties
  // the cache, as the next scan shows.
  EXPECT_TRUE(coordinator_.clean({}, {}, "Menu Bar Quick Clean").notMoved.empty());
  EXPECT_EQ(log_.messages(),
            std::vector<std::string>{"[Menu Bar Quick Clean] batch complete: 0 trashed, 0 blocked, 0 failed, 0 B freed"});
  coordinator_.junkScan();
  EXPECT_EQ(scanner_.scans(), 2);
  // Empties the cache without a clean.
  coordinator_.invalidateJunkCache();
  coordinator_.junkScan();
  EXPECT_EQ(scanner_.scans(), 3);
}

TEST_F(ScanCoordinatorTest, ScanRunningAcrossACleanDoesNotStoreItsOlderResult) {
  std::future<Items> starter;
  Hold hold(scanner_);
  starter = std::async(std::launch::async, [&] { return coordinator_.junkScan(); });
  ASSERT_TRUE(scanner_.waitForScans(1));
  // The clean completes while the scan is held: the coordinator waits without its lock.
  coordinator_.clean({}, {}, "Smart Clean");
  hold.release();
  // The starter still gets its own result; it is only not stored.
  EXPECT_EQ(starter.get().size(), 1u);

  const auto afterClean = coordinator_.junkScan();
  // A second scan, because the held one began before the clean and its result was not stored.
  EXPECT_EQ(scanner_.scans(), 2);
  // A scan that started after the clean is stored as usual.
  EXPECT_EQ(ids(coordinator_.junkScan()), ids(afterClean));
  EXPECT_EQ(scanner_.scans(), 2);
}

// Cleans through the real scanner, gate and Trash on a fixture home.
class ScanCoordinatorCleanTest : public ::testing::Test {
 protected:
  // Created first, since the items planted below depend on it.
  ScanCoordinatorCleanTest() { testing::makeDirectory(home()); }
  std::filesystem::path home() const { return dir_ / "home"; }
  CleanableItem fileItem(const std::filesystem::path& path, int blocks) {
    // Three blocks write 12288 bytes; the item's size is what the disk allocated, which is what
    // the log and the batch total report.
    testing::writeFileOfSize(path, std::int64_t{blocks} * 4096);
    return testing::shownItem(path, CleanCategory::userCaches, testing::allocatedSize(path));
  }
  std::string line(const char* outcome, const CleanableItem& item) const {
    // Builds an expected line such as `[Smart Clean] trashed <path> (8192 B)`.
    return std::string("[Smart Clean] ") + outcome + " " + item.url.string() + " (" + std::to_string(item.sizeBytes) +
           " B)";
  }

  testing::TempDir dir_;
  platform::testing::FakeEnvironment env_{home()};
  platform::testing::RecordingAuditLog log_;
  // Declared before the scanner that takes it, so it is built first.
  platform::FreedesktopTrash trash_{platform::systemFileSystem(), env_};
  platform::testing::FakeHeldFileProbe held_;
  JunkScanner scanner_{platform::systemFileSystem(), env_, trash_, held_};
  ScanCoordinator coordinator_{scanner_, env_, log_};
};

TEST_F(ScanCoordinatorCleanTest, RefusedMovableVanishedLogsEachOutcomeAndTheBatch) {
  // Outside the fixture home, so the clean blocks it and the file stays.
  const auto refused = fileItem(dir_ / "other-user/Library/Caches/x", 1);
  const auto movable = fileItem(home() / "Library/Caches/com.example", 3);
  // Never written, so it is gone by the time of the clean.
  const auto vanished = testing::shownItem(home() / "Library/Caches/gone", CleanCategory::userCaches, 8192);

  const auto result = coordinator_.clean({refused, movable, vanished}, {}, "Smart Clean");
  EXPECT_EQ(result.notMoved, (Items{refused}));
  // Gone since it was shown: skipped, and counted so.
  EXPECT_EQ(result.skipped, (Items{vanished}));
  EXPECT_EQ(log_.messages(),
            (std::vector<std::string>{
                line("blocked", refused), line("trashed", movable),
                line("skipped", vanished) +
                    " \u2014 not what was shown: changed or gone since the scan, or kept by safe mode",
                "[Smart Clean] batch complete: 1 trashed, 1 blocked, 0 failed, 1 skipped, " +
                    std::to_string(movable.sizeBytes) + " B freed"}));
  // Each line, outcomes and batch alike, goes to the `clean` category.
  for (const auto& entry : log_.lines()) EXPECT_EQ(entry.category, "clean");
  EXPECT_TRUE(std::filesystem::exists(refused.url));
  EXPECT_FALSE(std::filesystem::exists(movable.url));
}

TEST_F(ScanCoordinatorCleanTest, AnItemHandedTwiceIsMovedAndCountedOnce) {
  const auto item = fileItem(home() / "Library/Caches/com.example", 2);
  // The duplicate is not a second failure or a second trashed line, and the freed bytes count
  // once.
  EXPECT_TRUE(coordinator_.clean({item, item}, {}, "Smart Clean").notMoved.empty());
  EXPECT_EQ(log_.messages(), (std::vector<std::string>{line("trashed", item),
                                                       "[Smart Clean] batch complete: 1 trashed, 0 blocked, 0 failed, " +
                                                           std::to_string(item.sizeBytes) + " B freed"}));
}

// A move that fails for a reason the user can act on says it in words: in the result, the
// item's log line and the cleanup history, which records such a clean though it moved nothing.
TEST_F(ScanCoordinatorCleanTest, AFailedMoveSaysWhyInTheResultTheLogAndTheHistory) {
  struct Case {
    const char* what;
    // Lays out the disk at `folder` with the item at `item`.
    std::function<std::string(const std::filesystem::path& folder, const std::filesystem::path& item)> prepare;
    MoveFailureReason reason;
    const char* words;
  };
  // Holds every mount until the test ends; the `prepare` lambdas add to it as each case runs.
  std::vector<std::shared_ptr<morvantide::testing::PrivateMount>> mounts;
  const std::vector<Case> cases{
      {"a disk with no room left",
       [&](const auto& folder, const auto& item) {
         auto& disk = mounts.emplace_back(std::make_shared<morvantide::testing::PrivateTmpfs>(folder, 1));
         // A mount that cannot be made here returns its error, and the loop skips the test.
         if (!disk->error().empty()) return disk->error();
         testing::writeFileOfSize(item, 4096);
         // Fills the small disk after the item is written, so the Trash there has no room for the
         // move.
         EXPECT_TRUE(morvantide::testing::fillUp(folder));
         return std::string();
       },
       MoveFailureReason::diskFull, "the disk is full"},
      {"a second mount of the home's disk whose Trash may not be used",
       [&](const auto& folder, const auto& item) {
         // One bind source per case folder, named after that folder.
         const auto source = dir_ / ("bound-" + folder.filename().string());
         testing::makeDirectory(source);
         auto& bound = mounts.emplace_back(std::make_shared<morvantide::testing::PrivateBindMount>(source, folder));
         if (!bound->error().empty()) return bound->error();
         testing::writeFileOfSize(item, 4096);
         testing::makeDirectory(dir_ / "elsewhere");
         // Turns the mount's `.Trash-0` into a link out of it, so that Trash may not be used.
         testing::makeSymlink(dir_ / "elsewhere", folder / ".Trash-0");
         return std::string();
       },
       MoveFailureReason::secondMount, "it lies on a second mount of the same disk"},
      {"another disk whose Trash may not be used",
       [&](const auto& folder, const auto& item) {
         auto& disk = mounts.emplace_back(std::make_shared<morvantide::testing::PrivateTmpfs>(folder, 1));
         if (!disk->error().empty()) return disk->error();
         testing::writeFileOfSize(item, 4096);
         testing::makeDirectory(dir_ / "elsewhere");
         testing::makeSymlink(dir_ / "elsewhere", folder / ".Trash-0");
         return std::string();
       },
       MoveFailureReason::noTrash, "its disk has no Trash it may go to"},
  };
  CleanupHistoryStore history(platform::systemFileSystem(), env_);
  for (std::size_t i = 0; i < cases.size(); ++i) {
    const auto& c = cases[i];
    SCOPED_TRACE(c.what);
    const auto folder = home() / ("Library/Caches/disk" + std::to_string(i));
    const auto path = folder / "com.example";
    // `GTEST_SKIP` ends the whole test, so the cases after this one do not run.
    if (const auto why = c.prepare(folder, path); !why.empty()) GTEST_SKIP() << "cannot be mounted here: " << why;
    const auto item = testing::shownItem(path, CleanCategory::userCaches, testing::allocatedSize(path));
    // The log grows across cases; this index is where this case's first line will be.
    const auto logged = log_.messages().size();

    // Unlike `clean`, this also writes the history entry read below.
    const auto result = cleanAndRecord(coordinator_, history, env_, {item}, {}, "Smart Clean");
    EXPECT_EQ(result.notMoved, (Items{item}));
    EXPECT_EQ(result.failed, (std::vector<MoveFailure>{{item, c.reason}}));
    ASSERT_GT(log_.messages().size(), logged);
    EXPECT_EQ(log_.messages()[logged], line("failed", item) + " \u2014 " + c.words);
    EXPECT_TRUE(std::filesystem::exists(path));
    const auto entries = history.recentEntries(1);
    ASSERT_EQ(entries.size(), 1u);
    // The entry exists though nothing moved: it carries only the failure.
    EXPECT_TRUE(entries[0].itemNames.empty());
    EXPECT_EQ(entries[0].failures, (std::vector<CleanupFailure>{{path.string(), c.reason}}));
  }
}

// The real scanner, whose scans a test can hold after they have read the disk and before they
// hand their items back.
class HeldAfterReading final : public JunkScanBackend, public ScanGate {
 public:
  explicit HeldAfterReading(JunkScanner& real) : real_(real) {}

  Items scan(bool includeSystemWide, bool includeDeep, const CategoryCallback& onCategoryStart,
             std::stop_token stop) override {
    // The real scan has finished reading the disk before it waits, so a held scan's items show the
    // disk as it was before the clean.
    auto items = real_.scan(includeSystemWide, includeDeep, onCategoryStart, stop);
    arrive();
    return items;
  }
  CleanOutcome cleanSingle(const CleanableItem& item, const CleanRules& rules) override {
    return real_.cleanSingle(item, rules);
  }

 private:
  JunkScanner& real_;
};

TEST_F(ScanCoordinatorCleanTest, AScanAskedForAfterACleanNeverGetsWhatTheCleanMovedFromAScanThatBeganBefore) {
  const auto cache = fileItem(home() / "Library/Caches/com.example", 2);
  HeldAfterReading held(scanner_);
  ScanCoordinator coordinator(held, env_, log_);
  std::future<Items> before;
  std::future<Items> after;
  Hold hold(held);

  // This scan has read the disk and found the cache; it is held before it answers.
  before = std::async(std::launch::async, [&] { return coordinator.junkScan({.forceRefresh = true}); });
  ASSERT_TRUE(held.waitForScans(1));
  // A fresh shown item with the cache's path and size, as a scan would hand it.
  EXPECT_TRUE(coordinator.clean({testing::shownItem(cache.url, CleanCategory::userCaches, cache.sizeBytes)}, {},
                                "Smart Clean")
                  .notMoved.empty());
  ASSERT_FALSE(std::filesystem::exists(cache.url));

  // Asked after the clean has returned: it must not join the scan from before the clean.
  after = std::async(std::launch::async, [&] { return coordinator.junkScan({.forceRefresh = true}); });
  // Waits until the second call has either started a scan of its own or joined the held one; the
  // expectations below tell which.
  ASSERT_TRUE(waitUntil([&] { return held.scans() == 2 || coordinator.joinedCallers() == 1; }));
  hold.release();
  const auto urls = [](const Items& items) {
    std::vector<std::filesystem::path> out;
    for (const auto& item : items) out.push_back(item.url);
    return out;
  };
  EXPECT_EQ(urls(before.get()), std::vector<std::filesystem::path>{cache.url}) << "the earlier caller's own scan";
  // Empty only if the call ran its own scan after the clean rather than joining the earlier scan.
  EXPECT_TRUE(after.get().empty()) << "the cache is in the Trash";
  EXPECT_EQ(held.scans(), 2);
  // The newer scan is the one stored.
  EXPECT_TRUE(coordinator.junkScan().empty());
  EXPECT_EQ(held.scans(), 2);
}

}  // namespace
}  // namespace morvantide::engine
