/*
 * Checks a store that keeps, for each folder name, the first complete top-level measurement of
 * each local calendar day, reads its history back after reopening, answers trends over a window of
 * calendar days and reports growth against the oldest measurement inside a window. Time is driven
 * only through the fake environment's clock: recordAt sets the clock and then records, so every
 * stored point carries whatever now() gave at that moment. Each test builds its stores on the real
 * file system inside its own temporary folder, and a second store over the same environment reads
 * what the first one wrote.
 */
#include "engine/storage/storage_history_store.h"

#include <gtest/gtest.h>

#include <ctime>
#include <set>

#include "platform/testing/fake_environment.h"
#include "support/temp_dir.h"

namespace morvantide::engine {
namespace {

using namespace std::chrono_literals;
using morvantide::testing::readFile;
using morvantide::testing::TempDir;
using morvantide::testing::writeFile;
using platform::SystemTime;
using platform::systemFileSystem;
using platform::testing::FakeEnvironment;
using Point = StorageHistoryStore::TrendPoint;
using Sizes = std::vector<std::pair<std::string, std::int64_t>>;

// A local wall-clock time in the zone the tests run in (Europe/Berlin).
SystemTime local(int year, int month, int day, int hour, int minute) {
  std::tm tm{};
  tm.tm_year = year - 1900;
  tm.tm_mon = month - 1;
  tm.tm_mday = day;
  tm.tm_hour = hour;
  tm.tm_min = minute;
  // A value of -1 lets mktime choose summer or winter time for the given wall-clock time; a fixed
  // 0 or 1 would move the instants of one half of the year by an hour and break the day-boundary
  // steps below.
  tm.tm_isdst = -1;
  return std::chrono::system_clock::from_time_t(std::mktime(&tm));
}

class StorageHistoryStoreTest : public ::testing::Test {
 protected:
  TempDir dir;
  FakeEnvironment env{dir / "home"};

  // Builds a scanner result with each name placed directly under home; passing complete = false
  // mimics a measurement cut short, which the store must ignore.
  StorageScanner::TopLevelFolders measured(const Sizes& sizes, bool complete = true) const {
    StorageScanner::TopLevelFolders result;
    for (const auto& [name, size] : sizes) result.folders.emplace_back(env.homeDirectory() / name, size);
    result.complete = complete;
    return result;
  }

  // The clock must be set before recording, because the store stamps the snapshot with the
  // environment's current time, and the expected trend points reuse that same instant.
  void recordAt(StorageHistoryStore& store, SystemTime when, const Sizes& sizes) {
    env.setNow(when);
    store.recordSnapshot(measured(sizes));
  }
};

TEST_F(StorageHistoryStoreTest, KeepsTheFirstMeasurementOfEachFolderOnEachLocalDay) {
  StorageHistoryStore store(systemFileSystem(), env);
  // Summer time begins on 2026-03-29 (a day of 23 hours) and ends on 2026-10-25 (25 hours).
  struct Step {
    SystemTime when;
    std::int64_t size;
    bool kept;
  };
  const Step steps[] = {
      {local(2026, 3, 28, 23, 30), 1, true},
      {local(2026, 3, 28, 23, 59), 2, false},
      {local(2026, 3, 29, 0, 30), 3, true},    // still 2026-03-28 in UTC
      {local(2026, 3, 29, 23, 30), 4, false},  // 23 hours on, the same local day
      {local(2026, 3, 30, 0, 10), 5, true},
      {local(2026, 10, 25, 0, 30), 6, true},
      {local(2026, 10, 25, 23, 50), 7, false},  // more than 24 hours on, the same local day
      {local(2026, 10, 26, 0, 0), 8, true},
  };
  // Expected points carry the exact instant of each kept step, so the store has to keep the time
  // as it was recorded, not rounded to the day.
  std::vector<Point> expected;
  for (const auto& step : steps) {
    recordAt(store, step.when, {{"Documents", step.size}});
    if (step.kept) expected.push_back({step.when, step.size});
  }
  // 365 days reaches back past the first step, so the whole list comes back, oldest first.
  EXPECT_EQ(store.trend("Documents", 365), expected);

  // Each folder has a day of its own: a folder first seen later in the day is still recorded.
  recordAt(store, local(2026, 10, 26, 9, 0), {{"Documents", 9}, {"caf\xE9 'x'", 10}});
  // A second store over the same file must read the same history back. The later 9 for Documents
  // is dropped because Documents already has a point for that day, while the other folder, new
  // that day, gets its first point.
  StorageHistoryStore reopened(systemFileSystem(), env);
  EXPECT_EQ(reopened.trend("Documents", 365), expected);
  // A window of a single day still holds a point recorded at exactly now.
  EXPECT_EQ(reopened.trend("caf\xE9 'x'", 1), (std::vector<Point>{{env.now(), 10}}));
}

TEST_F(StorageHistoryStoreTest, TheTrendCoversCalendarDaysBackToTheSameLocalTimeOldestFirst) {
  StorageHistoryStore store(systemFileSystem(), env);
  // 30 calendar days before 2026-04-10 12:00:00.25 (summer time) is 2026-03-11 12:00:00.25 (winter
  // time): 30 days and one hour.
  const SystemTime now = local(2026, 4, 10, 12, 0) + 250ms;
  const SystemTime cutoff = local(2026, 3, 11, 12, 0) + 250ms;
  // Forty days back lies well outside a 30-day window.
  recordAt(store, now - 40 * 24h, {{"Documents", 40}});
  // One millisecond before the cutoff: outside, so neither Documents' 30 nor Music's only point
  // may appear, and Music ends up with an empty trend.
  recordAt(store, cutoff - 1ms, {{"Documents", 30}, {"Music", 1}});
  recordAt(store, now - 20 * 24h, {{"Documents", 20}});
  recordAt(store, now - 24h, {{"Documents", 1}});
  // Exactly at the cutoff, so the window's start is inclusive.
  recordAt(store, cutoff, {{"Pictures", 30}});
  // recordAt left the clock at the cutoff; the trend is measured back from the real now.
  env.setNow(now);

  EXPECT_EQ(store.trend("Documents", 30), (std::vector<Point>{{now - 20 * 24h, 20}, {now - 24h, 1}}));
  // A fixed span of 30 × 24 h would start one hour after the cutoff and leave this point out;
  // counting calendar days keeps it.
  EXPECT_EQ(store.trend("Pictures", 30), (std::vector<Point>{{cutoff, 30}}));
  EXPECT_TRUE(store.trend("Music", 30).empty());
  // A folder never recorded yields an empty trend rather than an error.
  EXPECT_TRUE(store.trend("Movies", 30).empty());
}

TEST_F(StorageHistoryStoreTest, GrowthAboveTheThresholdAgainstTheOldestMeasurementOfTheWindowLargestFirst) {
  StorageHistoryStore store(systemFileSystem(), env);
  const SystemTime now = env.now();
  // Zero eight days ago, outside the default window; had it been the base, Baseline would show
  // 1,300,000,000 of growth.
  recordAt(store, now - 8 * 24h, {{"Baseline", 0}});  // outside the window
  recordAt(store, now - 6 * 24h,
           {{"Exact", 1'000'000'000}, {"Over", 1'000'000'000}, {"Baseline", 1'000'000'000}, {"Shrunk", 5'000'000'000},
            {"Tie A", 100}, {"Tie B", 200}, {"Largest", 0}});
  // A later, nearer measurement is not the base: against 1,200,000,000 the growth would be
  // 100,000,000 and would not be reported.
  recordAt(store, now - 2 * 24h, {{"Baseline", 1'200'000'000}});
  env.setNow(now);

  std::vector<FolderSize> current;
  for (const auto& [name, size] : Sizes{{"Exact", 1'250'000'000},
                                        {"Over", 1'250'000'001},
                                        {"Baseline", 1'300'000'000},
                                        {"Tie B", 400'000'200},
                                        {"Shrunk", 1'000'000'000},
                                        {"Never measured", 9'000'000'000},
                                        {"Tie A", 400'000'100},
                                        {"Largest", 1'000'000'000}}) {
    current.emplace_back(env.homeDirectory() / name, size);
  }
  const auto insights = store.growthInsights(current);
  std::vector<std::pair<std::string, std::int64_t>> found;
  std::set<std::string> ids;
  for (const auto& insight : insights) {
    found.emplace_back(insight.folderName, insight.deltaBytes);
    EXPECT_EQ(insight.overDays, 7);
    ids.insert(insight.id.toString());
  }
  // Growth is the current size less the oldest in-window size: Largest 1,000,000,000 − 0, the ties
  // 400,000,200 − 200 and 400,000,100 − 100, and Baseline 1,300,000,000 − 1,000,000,000. Exact
  // grows by exactly 250,000,000 and is left out, while Over, one byte more, is kept, so the bound
  // is exclusive. Shrunk and a folder with no history give nothing, and equal growth keeps Tie B
  // ahead of Tie A, as they stand in `current`.
  ASSERT_EQ(found, (Sizes{{"Largest", 1'000'000'000},
                          {"Tie B", 400'000'000},
                          {"Tie A", 400'000'000},
                          {"Baseline", 300'000'000},
                          {"Over", 250'000'001}}));
  EXPECT_EQ(ids.size(), insights.size());
  // A second call over the same input gives a different first id, so ids are not derived from the
  // folder alone.
  EXPECT_NE(store.growthInsights(current).front().id, insights.front().id);
  EXPECT_TRUE(store.growthInsights({}).empty());
  // A window of 9 days reaches the measurement of 8 days ago.
  const auto wider = store.growthInsights({current[2]}, 9);
  // With 9 days the base becomes the 0 from eight days ago: 1,300,000,000 − 0, and overDays
  // follows the window asked for.
  ASSERT_EQ(wider.size(), 1u);
  EXPECT_EQ(wider[0].deltaBytes, 1'300'000'000);
  EXPECT_EQ(wider[0].overDays, 9);
}

TEST_F(StorageHistoryStoreTest, AMeasurementCutShortRecordsNothingAndLeavesTheDayOpen) {
  StorageHistoryStore store(systemFileSystem(), env);
  // A snapshot marked incomplete stores nothing, and the same day stays open for the complete one
  // that follows.
  store.recordSnapshot(measured({{"Documents", 5}}, false));
  EXPECT_TRUE(store.trend("Documents", 1).empty());
  store.recordSnapshot(measured({{"Documents", 7'000}}));
  EXPECT_EQ(store.trend("Documents", 1), (std::vector<Point>{{env.now(), 7'000}}));
}

TEST_F(StorageHistoryStoreTest, AnUnreadableFileIsMovedAsideByteForByteAndANewHistoryKeepsTheRun) {
  const auto file = platform::persistentStoreFile(env, "storage-history");
  // The header's first bytes, then no database.
  const std::string garbage = std::string("SQLite format 3") + '\0' + "\xff\xfe not really";
  // Bytes that do not form a database stand in the store's file before any store opens it.
  writeFile(file, garbage);
  {
    StorageHistoryStore store(systemFileSystem(), env);
    // The unreadable file is moved aside, not overwritten, and its path is reported; its bytes
    // must match exactly.
    ASSERT_TRUE(store.setAsideFile());
    EXPECT_EQ(readFile(*store.setAsideFile()), garbage);
    // A fresh store is then created on disk at the usual place, and it accepts a snapshot.
    EXPECT_TRUE(store.isOnDisk());
    store.recordSnapshot(measured({{"Documents", 5}}));
  }
  // Reopening finds the new history, which is readable, so nothing is set aside this time and the
  // point recorded before the restart is still there.
  StorageHistoryStore restarted(systemFileSystem(), env);
  EXPECT_EQ(restarted.setAsideFile(), std::nullopt);
  EXPECT_EQ(restarted.trend("Documents", 1), (std::vector<Point>{{env.now(), 5}}));
}

}  // namespace
}  // namespace morvantide::engine
