#include "platform/persistent_store.h"

#include <gtest/gtest.h>

#include <future>
#include <limits>
#include <vector>

#include "platform/testing/fake_environment.h"
#include "platform/testing/faulty_file_system.h"
#include "support/temp_dir.h"

namespace morvantide::platform {
namespace {

using morvantide::testing::readFile;
using morvantide::testing::TempDir;
using morvantide::testing::writeFile;
using platform::testing::FaultyFileSystem;
using platform::testing::FsOperation;

StoreSchema notesSchema(int version = 1) {
  return {version, {"CREATE TABLE IF NOT EXISTS notes (id INTEGER PRIMARY KEY, body TEXT, data BLOB, n INTEGER, x REAL)"}};
}

// A clock that stands at 2026-03-01 13:00 in the tests' time zone, for the names of files moved
// aside.
const Environment& clock() {
  static const testing::FakeEnvironment kEnvironment{"/home/nobody"};
  return kEnvironment;
}

// Inserts one row and reads it back; true when the store works, wherever it keeps its rows.
void expectWorking(PersistentStore& store) {
  const SqlValue row[] = {std::string("kept"), nullptr, std::int64_t{1}, 0.5};
  ASSERT_TRUE(store.execute("INSERT INTO notes (body, data, n, x) VALUES (?1, ?2, ?3, ?4)", row));
  auto rows = store.query("SELECT body FROM notes");
  ASSERT_TRUE(rows) << rows.error().message;
  ASSERT_EQ(rows->size(), 1u);
  EXPECT_EQ(std::get<std::string>(rows->front()[0]), "kept");
}

TEST(PersistentStore, BoundValuesSurviveARestartByteForByte) {
  TempDir dir;
  const auto file = dir / "data/morvantide/notes.sqlite";
  // Text that would end the statement if it were pasted into it, and bytes that are no text.
  const std::string hostile = "x'); DROP TABLE notes; --\n\"é\"";
  const SqlBlob bytes{0, 1, 0, 255, '\'', 10};
  const std::int64_t big = std::numeric_limits<std::int64_t>::min();
  {
    auto store = openPersistentStore(systemFileSystem(), clock(), file, notesSchema()).store;
    ASSERT_TRUE(store->isOnDisk());
    const SqlValue row[] = {hostile, bytes, big, 1.25};
    ASSERT_TRUE(store->execute("INSERT INTO notes (body, data, n, x) VALUES (?1, ?2, ?3, ?4)", row));
    const SqlValue empty[] = {nullptr, SqlBlob{}, std::int64_t{0}, nullptr};
    ASSERT_TRUE(store->execute("INSERT INTO notes (body, data, n, x) VALUES (?1, ?2, ?3, ?4)", empty));
  }
  auto reopened = openPersistentStore(systemFileSystem(), clock(), file, notesSchema()).store;
  ASSERT_TRUE(reopened->isOnDisk());
  auto rows = reopened->query("SELECT body, data, n, x FROM notes ORDER BY id");
  ASSERT_TRUE(rows) << rows.error().message;
  ASSERT_EQ(rows->size(), 2u);
  EXPECT_EQ(std::get<std::string>((*rows)[0][0]), hostile);
  EXPECT_EQ(std::get<SqlBlob>((*rows)[0][1]), bytes);
  EXPECT_EQ(std::get<std::int64_t>((*rows)[0][2]), big);
  EXPECT_EQ(std::get<double>((*rows)[0][3]), 1.25);
  EXPECT_TRUE(std::holds_alternative<std::nullptr_t>((*rows)[1][0]));
  EXPECT_TRUE(std::holds_alternative<std::nullptr_t>((*rows)[1][3]));
  // A statement that fails is an error value, not a crash.
  EXPECT_FALSE(reopened->query("SELECT nothing FROM nowhere"));
}

TEST(PersistentStore, AFileThatIsNoDatabaseOrADamagedOneIsMovedAsideAndANewOneMade) {
  struct Case {
    const char* what;
    std::function<void(const std::filesystem::path&)> make;
  };
  const std::vector<Case> cases{
      {"a file that is no database", [](const auto& file) { writeFile(file, "these are the user's notes\n"); }},
      {"a large file that is no database", [](const auto& file) { writeFile(file, std::string(100'000, '\xA5')); }},
      {"a database whose first page is damaged",
       [](const auto& file) {
         {
           auto store = openPersistentStore(systemFileSystem(), clock(), file, notesSchema()).store;
           expectWorking(*store);
         }
         std::string bytes = readFile(file);
         std::fill(bytes.begin() + 100, bytes.begin() + 400, '\xFF');
         writeFile(file, bytes);
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    const auto file = dir / "morvantide/notes.sqlite";
    c.make(file);
    const std::string before = readFile(file);
    // A journal beside it belongs to the old file (SQLite may drop it while it reads the file, or
    // it goes along): a new database never takes it up.
    writeFile(file.string() + "-journal", "old journal");
    // A name already taken beside it is never replaced.
    const auto aside = dir / "morvantide/notes.sqlite.broken-2026-03-01";
    writeFile(aside, "an earlier one");
    {
      auto opened = openPersistentStore(systemFileSystem(), clock(), file, notesSchema());
      EXPECT_TRUE(opened.store->isOnDisk());
      ASSERT_EQ(opened.setAsideTo, std::optional(aside.string() + "-2"));
      expectWorking(*opened.store);
    }
    EXPECT_EQ(readFile(aside), "an earlier one");
    EXPECT_EQ(readFile(aside.string() + "-2"), before);
    EXPECT_FALSE(std::filesystem::exists(file.string() + "-journal"));
    // The new file keeps what this run wrote.
    auto reopened = openPersistentStore(systemFileSystem(), clock(), file, notesSchema());
    EXPECT_TRUE(reopened.store->isOnDisk());
    EXPECT_EQ(reopened.setAsideTo, std::nullopt);
    auto rows = reopened.store->query("SELECT body FROM notes");
    ASSERT_TRUE(rows);
    EXPECT_EQ(rows->size(), 1u);
  }
}

TEST(PersistentStore, AFileThatCannotBeUsedForAnotherReasonIsLeftAsItIsAndTheRunKeepsItsRowsInMemory) {
  struct Case {
    const char* what;
    std::function<void(const std::filesystem::path&)> make;
  };
  const std::vector<Case> cases{
      {"a folder in its place", [](const auto& file) { writeFile(file / "inside", "keep"); }},
      {"a database of a newer layout",
       [](const auto& file) { (void)openPersistentStore(systemFileSystem(), clock(), file, notesSchema(2)); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    const auto file = dir / "morvantide/notes.sqlite";
    c.make(file);
    const bool folder = std::filesystem::is_directory(file);
    const std::string before = folder ? readFile(file / "inside") : readFile(file);
    {
      auto opened = openPersistentStore(systemFileSystem(), clock(), file, notesSchema());
      EXPECT_FALSE(opened.store->isOnDisk());
      EXPECT_EQ(opened.setAsideTo, std::nullopt);
      expectWorking(*opened.store);
    }
    EXPECT_EQ(folder ? readFile(file / "inside") : readFile(file), before);
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(file.parent_path()), {}), 1);
    if (folder) {
      EXPECT_EQ(std::distance(std::filesystem::directory_iterator(file), {}), 1);
    }
  }
}

TEST(PersistentStore, AFolderThatCannotBeMadeMeansMemory) {
  TempDir dir;
  FaultyFileSystem fs;
  fs.failAll(FsOperation::createDirectories, EROFS);
  auto store = openPersistentStore(fs, clock(), dir / "morvantide/notes.sqlite", notesSchema()).store;
  EXPECT_FALSE(store->isOnDisk());
  expectWorking(*store);
  EXPECT_FALSE(std::filesystem::exists(dir / "morvantide"));
}

// A history that the run never reads or writes is never opened; the first use opens it once,
// whichever thread asks first, and a file moved aside as it opened is told of then.
TEST(PersistentStore, AStoreOnFirstUseOpensItsFileOnceWhenFirstAsked) {
  TempDir dir;
  const auto file = dir / "morvantide/notes.sqlite";
  writeFile(file, "these are the user's notes\n");
  const StoreSchema schema = notesSchema();
  StoreOnFirstUse lazy(systemFileSystem(), clock(), file, schema);
  EXPECT_EQ(readFile(file), "these are the user's notes\n") << "opened before it was used";

  std::vector<std::future<PersistentStore*>> askers;
  for (int i = 0; i < 4; ++i) {
    askers.push_back(std::async(std::launch::async, [&lazy] { return &lazy.store(); }));
  }
  PersistentStore* first = askers.front().get();
  for (std::size_t i = 1; i < askers.size(); ++i) EXPECT_EQ(askers[i].get(), first);
  expectWorking(*first);
  EXPECT_EQ(lazy.setAsideTo(), std::optional((dir / "morvantide/notes.sqlite.broken-2026-03-01").string()));
}

}  // namespace
}  // namespace morvantide::platform
