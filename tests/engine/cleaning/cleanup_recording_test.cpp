/*
 * Checks CleanupRecording, which gathers what one clean moved and writes it into a single history
 * entry. A batch goes to the store once batchItems items are pending, or once batchInterval has
 * passed since the last write; the rest goes when the recording is destroyed. It also checks
 * cleanAndRecord, which runs a ScanCoordinator clean and records only the items that moved, each
 * once, in the order given.
 */
#include "engine/cleaning/cleanup_recording.h"

#include <gtest/gtest.h>

#include "platform/testing/fake_environment.h"
#include "platform/testing/recording_audit_log.h"
#include "support/scripted_junk_backend.h"
#include "support/temp_dir.h"

namespace morvantide::engine {
namespace {

using namespace std::chrono_literals;
using morvantide::testing::TempDir;
using platform::systemFileSystem;
using platform::testing::FakeEnvironment;

class CleanupRecordingTest : public ::testing::Test {
 protected:
  TempDir dir;
  FakeEnvironment env{dir / "home"};
  // Shares the fixture's fake clock, so entry dates follow the test's setNow and advance calls.
  CleanupHistoryStore history{systemFileSystem(), env};

  // The names of the one entry the history holds; none when it holds no entry.
  std::optional<std::vector<std::string>> recordedNames() const {
    const auto entries = history.recentEntries();
    if (entries.empty()) return std::nullopt;
    // More than one entry would mean the batches opened separate entries.
    EXPECT_EQ(entries.size(), 1u);
    return entries.front().itemNames;
  }

  static std::vector<std::string> numbered(int first, int last) {
    std::vector<std::string> names;
    for (int i = first; i <= last; ++i) names.push_back("item-" + std::to_string(i));
    return names;
  }
};

TEST_F(CleanupRecordingTest, OneEntryIsWrittenInBatchesOfItemsOrOfTimeAndKeepsItsFirstDate) {
  const auto firstWrite = env.now() + 5s;
  {
    CleanupRecording recording(history, env, "Deep Clean");
    // Stops one short of batchItems; the expectations below take batchItems to be 250, so item-250
    // is the item that fills the first batch.
    for (int i = 1; i < static_cast<int>(CleanupRecording::batchItems); ++i) recording.moved("item-" + std::to_string(i), 10);
    EXPECT_EQ(recordedNames(), std::nullopt);
    // The clock is set before the first write, so the entry's date is this write's time rather
    // than the moment the recording began.
    env.setNow(firstWrite);
    recording.moved("item-250", 10);
    EXPECT_EQ(recordedNames(), numbered(1, 250));
    // One pending item, too few and too soon after the last write, stays unwritten.
    recording.moved("item-251", 10);
    EXPECT_EQ(recordedNames(), numbered(1, 250));
    // A second after the last write, the next item writes the batch, however small.
    env.advance(CleanupRecording::batchInterval);
    recording.moved("item-252", 10);
    EXPECT_EQ(recordedNames(), numbered(1, 252));
    recording.moved("item-253", 10);
    // 253 items of 10 bytes each make 2530.
    EXPECT_EQ(recording.totalBytes(), 2530);
  }
  // The rest goes when the clean is over.
  const auto entries = history.recentEntries();
  ASSERT_EQ(entries.size(), 1u);
  EXPECT_EQ(entries[0].itemNames, numbered(1, 253));
  EXPECT_EQ(entries[0].totalBytes, 2530);
  EXPECT_EQ(entries[0].source, "Deep Clean");
  EXPECT_EQ(entries[0].date, firstWrite);
}

TEST_F(CleanupRecordingTest, ACleanThatMovedNothingRecordsNothing) {
  { CleanupRecording recording(history, env, "Smart Clean"); }
  EXPECT_TRUE(history.recentEntries().empty());
}

TEST_F(CleanupRecordingTest, ACoordinatorCleanRecordsTheFullPathsOfOnlyWhatMovedInItsOrder) {
  morvantide::testing::ScriptedJunkBackend backend;
  platform::testing::RecordingAuditLog log;
  ScanCoordinator coordinator(backend, env, log);
  const CleanableItem refused("/home/bob/Library/Caches/refused", CleanCategory::userCaches, 5);
  const CleanableItem first("/home/bob/Library/Caches/first", CleanCategory::userCaches, 100);
  const CleanableItem second("/home/bob/Library/Logs/second", CleanCategory::userLogs, 20);
  backend.block(refused.url);
  // first is passed twice, and the backend blocks refused.
  const auto result = cleanAndRecord(coordinator, history, env, {refused, first, second, first}, {}, "Smart Clean");
  EXPECT_EQ(result.notMoved, std::vector<CleanableItem>{refused});
  const auto entries = history.recentEntries();
  ASSERT_EQ(entries.size(), 1u);
  // Only the moved items are listed, first once and then second; refused is reported in notMoved
  // instead.
  EXPECT_EQ(entries[0].itemNames,
            (std::vector<std::string>{"/home/bob/Library/Caches/first", "/home/bob/Library/Logs/second"}));
  // 100 + 20: the refused 5 bytes and the repeated first count nothing.
  EXPECT_EQ(entries[0].totalBytes, 120);
  EXPECT_EQ(entries[0].source, "Smart Clean");
}

}  // namespace
}  // namespace morvantide::engine
