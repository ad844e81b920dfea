/*
 * Checks the cleanup history store, which keeps one entry per clean (source, item names, total
 * bytes, date and move failures) in a file at the environment's persistent store path and lists
 * entries newest first. Each test builds a CleanupHistoryStore over the real file system and a
 * fake environment whose clock the test moves by hand. Building a second store on the same
 * environment reads the file again, which is how survival across restarts is checked. Other tests
 * plant an older table, a non-database file, a folder or a full tmpfs at the store's path, then
 * read the outcome through isOnDisk, setAsideFile and notSaved.
 */
#include "engine/cleaning/cleanup_history_store.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <unordered_set>

#include "platform/testing/fake_environment.h"
#include "support/private_mount.h"
#include "support/temp_dir.h"

namespace morvantide::engine {
namespace {

using morvantide::testing::readFile;
using morvantide::testing::TempDir;
using morvantide::testing::writeFile;
using platform::systemFileSystem;
using platform::testing::FakeEnvironment;
using namespace std::chrono_literals;

class CleanupHistoryStoreTest : public ::testing::Test {
 protected:
  TempDir dir;
  // Members initialise in declaration order, so dir exists before the fake home under it, and env
  // exists before the store path derived from it.
  FakeEnvironment env{dir / "home"};
  // The path the store opens for this environment; tests write a stray file, a folder or an older
  // table here before any store is built.
  std::filesystem::path file = platform::persistentStoreFile(env, "cleanup-history");

  // Takes each entry's first name; front() on an empty list is undefined, so this is only given
  // entries that hold a name.
  static std::vector<std::string> firstNames(const std::vector<CleanupHistoryEntry>& entries) {
    std::vector<std::string> names;
    for (const auto& entry : entries) names.push_back(entry.itemNames.front());
    return names;
  }
};

TEST_F(CleanupHistoryStoreTest, ListsTheNewest200NewestFirst) {
  CleanupHistoryStore store(systemFileSystem(), env);
  const auto start = env.now();
  // Records 250 entries one second apart, 50 more than the default listing returns.
  for (int i = 0; i < 250; ++i) {
    store.record("Smart Clean", {"item-" + std::to_string(i), "second"}, 1000 + i);
    env.advance(1s);
  }
  const auto entries = store.recentEntries();
  ASSERT_EQ(entries.size(), 200u);
  for (std::size_t k = 0; k < entries.size(); ++k) {
    // Index k counts back from the newest: k = 0 is record 249, dated start + 249 s, with 1249
    // bytes; k = 199 is record 50, and records 0 to 49 fall off the list.
    const int i = 249 - static_cast<int>(k);
    EXPECT_EQ(entries[k].itemNames, (std::vector<std::string>{"item-" + std::to_string(i), "second"}));
    EXPECT_EQ(entries[k].date, start + std::chrono::seconds(i));
    EXPECT_EQ(entries[k].totalBytes, 1000 + i);
    EXPECT_EQ(entries[k].source, "Smart Clean");
  }
  // An explicit limit cuts the same newest-first list, and a limit of 0 gives an empty list rather
  // than the default.
  EXPECT_EQ(firstNames(store.recentEntries(3)), (std::vector<std::string>{"item-249", "item-248", "item-247"}));
  EXPECT_TRUE(store.recentEntries(0).empty());
}

TEST_F(CleanupHistoryStoreTest, EntriesOfTheSameDateComeBackLastRecordedFirst) {
  CleanupHistoryStore store(systemFileSystem(), env);
  store.record("Deep Clean", {"a"}, 1);
  store.record("Deep Clean", {"b"}, 2);
  env.advance(-1s);  // a clock set back: the date still decides first
  store.record("Deep Clean", {"older"}, 3);
  env.advance(1s);
  store.record("Deep Clean", {"c"}, 4);
  // a, b and c share one date and come back in reverse order of recording; older is dated a second
  // earlier, so it sorts last although it was recorded third.
  EXPECT_EQ(firstNames(store.recentEntries()), (std::vector<std::string>{"c", "b", "a", "older"}));
}

TEST_F(CleanupHistoryStoreTest, AnEmptyNameListRecordsNothing) {
  CleanupHistoryStore store(systemFileSystem(), env);
  // An empty name list records nothing, even with a nonzero byte count.
  store.record("Large File Finder", {}, 5'000'000);
  EXPECT_TRUE(store.recentEntries().empty());
}

TEST_F(CleanupHistoryStoreTest, EntriesSurviveARestartAndCompareByTheirRecord) {
  // Names are file names: any bytes but "/" and NUL, including the encoding's own ":" and ",".
  const std::vector<std::string> names{"3:a,b", "", "caf\xE9 (Latin-1).txt", "x'); DROP TABLE cleanup_history; --"};
  std::vector<CleanupHistoryEntry> first;
  {
    CleanupHistoryStore store(systemFileSystem(), env);
    // A negative byte count is stored and read back unchanged.
    store.record("App Uninstaller", names, -1);
    store.record("App Uninstaller", {"same"}, 7);
    // Taken while the first store still holds the file, to compare with what a fresh store reads.
    first = store.recentEntries();
  }
  CleanupHistoryStore reopened(systemFileSystem(), env);
  const auto again = reopened.recentEntries();
  ASSERT_EQ(again.size(), 2u);
  EXPECT_EQ(again[1].itemNames, names);
  EXPECT_EQ(again[1].totalBytes, -1);
  // Reopened entries compare equal to the in-memory ones and hash alike.
  EXPECT_EQ(again, first);
  EXPECT_EQ(std::hash<CleanupHistoryEntry>{}(again[0]), std::hash<CleanupHistoryEntry>{}(first[0]));
  // Equality goes by the stored record alone, not by the fields.
  CleanupHistoryEntry changed = again[0];
  changed.source = "other";
  EXPECT_EQ(changed, again[0]);
  EXPECT_NE(again[0], again[1]);
  // The two distinct records stay two in a hash set, so hashing and equality agree.
  EXPECT_EQ((std::unordered_set<CleanupHistoryEntry>{again.begin(), again.end()}.size()), 2u);
}

TEST_F(CleanupHistoryStoreTest, AnEntryGrownInStepsKeepsItsDateAndSourceAndEveryNameByteForByte) {
  CleanupHistoryStore store(systemFileSystem(), env);
  const auto recorded = env.now();
  // record returns an id, which extend uses to add to the same entry.
  const auto id = store.record("Large File Finder", {"3:a,b"}, 10);
  ASSERT_TRUE(id);
  env.advance(1h);
  // extend appends names in order and replaces the byte count rather than adding to it: 10 becomes
  // 30, then 60, never 100.
  store.extend(*id, {"", "caf\xE9 (Latin-1).txt"}, 30);
  store.extend(*id, {}, 99);  // nothing to add: nothing changes
  store.extend(*id, {"x'); DROP TABLE cleanup_history; --"}, 60);
  const auto entries = store.recentEntries();
  ASSERT_EQ(entries.size(), 1u);
  EXPECT_EQ(entries[0].itemNames, (std::vector<std::string>{"3:a,b", "", "caf\xE9 (Latin-1).txt",
                                                            "x'); DROP TABLE cleanup_history; --"}));
  EXPECT_EQ(entries[0].totalBytes, 60);
  // The date stays that of the first record, although the clock moved an hour before the extends.
  EXPECT_EQ(entries[0].date, recorded);
  EXPECT_EQ(entries[0].source, "Large File Finder");
  // With no names and no failures, record returns no id.
  EXPECT_EQ(store.record("Large File Finder", {}, 5), std::nullopt);
}

// Why each move failed is kept beside the entries: a clean whose every move failed is an entry of
// its own, and a file written before failures were kept reads as it did and takes them from then on.
TEST_F(CleanupHistoryStoreTest, KeepsWhyEachMoveFailedAlsoInAFileWrittenBeforeFailuresWereKept) {
  {
    // Version 1 of the schema, a table with no column for failures, as a file written before
    // failures were kept holds it.
    const platform::StoreSchema before{
        1,
        {"CREATE TABLE IF NOT EXISTS cleanup_history (id INTEGER PRIMARY KEY AUTOINCREMENT, date INTEGER NOT NULL,"
         " source TEXT NOT NULL, itemNames BLOB NOT NULL, totalBytes INTEGER NOT NULL)"}};
    auto old = platform::openPersistentStore(systemFileSystem(), env, file, before);
    ASSERT_TRUE(old.store->isOnDisk());
    // The blob holds one name in the store's name encoding, which the reopened store lists as the
    // single name a.
    const platform::SqlValue values[] = {platform::storedTime(env.now()), std::string("Smart Clean"),
                                         platform::SqlBlob{'1', ':', 'a', ','}, std::int64_t{5}};
    ASSERT_TRUE(old.store->execute(
        "INSERT INTO cleanup_history (date, source, itemNames, totalBytes) VALUES (?1, ?2, ?3, ?4)", values));
  }
  {
    CleanupHistoryStore store(systemFileSystem(), env);
    env.advance(1h);
    // An empty name list is recorded here because a failure comes with it, unlike the empty record
    // that returns no id.
    const auto id = store.record("Deep Clean", {}, 0, {{"/full/x", MoveFailureReason::diskFull}});
    ASSERT_TRUE(id) << "a clean that moved nothing and failed is recorded";
    // Failures added by extend follow those given to record, in the order they were passed.
    store.extend(*id, {"/moved/y"}, 7,
                 {{"/bound/z", MoveFailureReason::secondMount}, {"caf\xE9", MoveFailureReason::other}});
  }
  CleanupHistoryStore reopened(systemFileSystem(), env);
  const auto entries = reopened.recentEntries();
  // The Deep Clean entry is an hour newer than the old row, so it lists first.
  ASSERT_EQ(entries.size(), 2u);
  EXPECT_EQ(entries[0].source, "Deep Clean");
  EXPECT_EQ(entries[0].itemNames, std::vector<std::string>{"/moved/y"});
  EXPECT_EQ(entries[0].totalBytes, 7);
  EXPECT_EQ(entries[0].failures, (std::vector<CleanupFailure>{{"/full/x", MoveFailureReason::diskFull},
                                                              {"/bound/z", MoveFailureReason::secondMount},
                                                              {"caf\xE9", MoveFailureReason::other}}));
  EXPECT_EQ(entries[1].itemNames, std::vector<std::string>{"a"});
  // The row from the old table reads back with no failures.
  EXPECT_TRUE(entries[1].failures.empty());
}

TEST_F(CleanupHistoryStoreTest, AFileThatIsNoDatabaseIsMovedAsideAndTheNewHistoryKeepsTheRun) {
  writeFile(file, "not a database");
  {
    CleanupHistoryStore store(systemFileSystem(), env);
    // The store moved the unreadable file aside and reports its new path, with the bytes kept as
    // they were.
    ASSERT_TRUE(store.setAsideFile());
    EXPECT_EQ(readFile(*store.setAsideFile()), "not a database");
    store.record("Duplicate Finder", {"copy.jpg"}, 10);
  }
  CleanupHistoryStore restarted(systemFileSystem(), env);
  // By the restart the path holds the history made in the previous run, so nothing is set aside
  // and the earlier entry lists.
  EXPECT_EQ(restarted.setAsideFile(), std::nullopt);
  EXPECT_EQ(firstNames(restarted.recentEntries()), (std::vector<std::string>{"copy.jpg"}));
}

TEST_F(CleanupHistoryStoreTest, AFolderInPlaceOfTheFileStillRecordsForTheRunAndIsLeftUntouched) {
  // Writing a file below the store's path makes that path a folder.
  writeFile(file / "keep", "not a database");
  {
    CleanupHistoryStore store(systemFileSystem(), env);
    // The store cannot open a folder, so it keeps the run's entries in memory and leaves the
    // folder as it is instead of setting it aside.
    EXPECT_FALSE(store.isOnDisk());
    EXPECT_EQ(store.setAsideFile(), std::nullopt);
    store.record("Duplicate Finder", {"copy.jpg"}, 10);
    store.record("Duplicate Finder", {"copy 2.jpg"}, 20);
    EXPECT_EQ(firstNames(store.recentEntries()), (std::vector<std::string>{"copy 2.jpg", "copy.jpg"}));
  }
  EXPECT_EQ(readFile(file / "keep"), "not a database");
  // The next launch tries the file again and finds it still unusable: the run's entries are gone.
  CleanupHistoryStore restarted(systemFileSystem(), env);
  EXPECT_TRUE(restarted.recentEntries().empty());
}

// A history that could not save a record says why for the rest of the run, while it still lists
// what it holds: the disk filled up under a file saved before, the disk was full before the file
// could be made (the run's records then live in memory), or the file cannot be used at all.
TEST_F(CleanupHistoryStoreTest, AHistoryThatCouldNotSaveARecordSaysWhy) {
  // One way the save can fail; onDisk, code and listed are what the store must report after the
  // case's record.
  struct Case {
    const char* what;
    // Readies the data folder `folder` of `store`; why it could not, for a skip message.
    std::function<std::string(const std::filesystem::path& folder, CleanupHistoryStore& store)> prepare;
    bool onDisk;
    int code;
    std::vector<std::string> listed;
  };
  // Owns every mount made, so each one lasts until the test returns.
  std::vector<std::unique_ptr<morvantide::testing::PrivateMount>> disks;
  const auto fullDisk = [&](const std::filesystem::path& folder) {
    auto& disk = disks.emplace_back(std::make_unique<morvantide::testing::PrivateTmpfs>(folder, 1));
    // An empty error text means the tmpfs is mounted; any other text becomes the skip reason.
    return disk->error();
  };
  const std::vector<Case> cases{
      {"a folder in place of the file",
       [](const auto& folder, auto&) {
         // The store's file name inside the data folder, made a folder here, which gives EISDIR.
         writeFile(folder / "cleanup-history.sqlite/keep", "not a database");
         return std::string();
       },
       false, EISDIR, {"a.cache"}},
      {"a disk that filled up after the file was made",
       [&](const auto& folder, auto& store) {
         if (auto why = fullDisk(folder); !why.empty()) return why;
         // Saved while room remains, then the disk is filled so only the case's record fails; that
         // failed record is then not listed, only what the file already holds.
         store.record("Smart Clean", {"saved before"}, 1);
         EXPECT_EQ(store.notSaved(), std::nullopt);
         EXPECT_TRUE(morvantide::testing::fillUp(folder));
         return std::string();
       },
       true, ENOSPC, {"saved before"}},
      {"a disk that was full before the file could be made",
       [&](const auto& folder, auto&) {
         if (auto why = fullDisk(folder); !why.empty()) return why;
         // Filled before any record, so the file is never made and the run's records live in
         // memory, where the failed record is still listed.
         EXPECT_TRUE(morvantide::testing::fillUp(folder));
         return std::string();
       },
       false, ENOSPC, {"a.cache"}},
  };
  for (std::size_t i = 0; i < cases.size(); ++i) {
    const auto& c = cases[i];
    SCOPED_TRACE(c.what);
    // Each case gets its own data home, so no case sees another case's file or mount.
    env.setDataHome(dir / ("data-" + std::to_string(i)));
    CleanupHistoryStore store(systemFileSystem(), env);
    // prepare runs on the folder holding the store's file after the store is built, so a case can
    // record into it before breaking the disk.
    if (const auto why = c.prepare(env.dataHome() / "morvantide", store); !why.empty()) {
      // GTEST_SKIP returns from the test body, so the cases after a failed mount are skipped too.
      GTEST_SKIP() << "cannot be mounted here: " << why;
    }

    store.record("Smart Clean", {"a.cache"}, 10, {{"/full/x", MoveFailureReason::diskFull}});
    EXPECT_EQ(store.isOnDisk(), c.onDisk);
    const auto why = store.notSaved();
    // notSaved stays set once a save has failed, carrying the errno value and a message.
    ASSERT_TRUE(why);
    EXPECT_EQ(why->code, c.code) << why->message;
    EXPECT_EQ(firstNames(store.recentEntries()), c.listed);
  }
}

}  // namespace
}  // namespace morvantide::engine
