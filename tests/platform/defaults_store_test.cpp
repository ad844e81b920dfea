/*
 * Tests a settings store that keeps typed values in one JSON file, reached through an injected
 * file system. FaultyFileSystem makes a chosen operation on a chosen path fail, and HookFileSystem
 * runs test code inside the replace step, after a write's new file is complete and before it is
 * renamed over the store's file. The tests cover round trips, table defaults for absent or
 * mistyped keys, failed and killed writes, keys that are not UTF-8, unusable files moved aside
 * under numbered names, and entries this version does not understand.
 */
#include "platform/defaults_store.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <nlohmann/json.hpp>

#include <csignal>
#include <latch>
#include <thread>

#include "core/utf8.h"
#include "platform/defaults_keys.h"
#include "platform/testing/faulty_file_system.h"
#include "support/hook_file_system.h"
#include "support/temp_dir.h"

namespace morvantide::platform {
namespace {

using morvantide::testing::readFile;
using morvantide::testing::TempDir;
using morvantide::testing::writeFile;
using platform::testing::FaultyFileSystem;
using platform::testing::FsOperation;

TEST(DefaultsStore, KeepsValuesAndTheirTypesAcrossARestart) {
  TempDir dir;
  const auto file = defaultsFileIn(dir / "config");
  // Nanosecond precision, so the round trip shows that the stored date keeps its sub-second part.
  const auto date = SystemTime(std::chrono::nanoseconds(1'772'366'400'123'456'789LL));
  {
    DefaultsStore store(systemFileSystem(), file);
    ASSERT_TRUE(store.set(defaults_keys::safeMode, false));
    // 1 << 40 is 1,099,511,627,776, which is past 32 bits, so the integer must come back without
    // narrowing.
    ASSERT_TRUE(store.set("count", std::int64_t{1} << 40));
    ASSERT_TRUE(store.set("ratio", 0.25));
    ASSERT_TRUE(store.set("name", std::string("x")));
    ASSERT_TRUE(store.set("when", date));
    // Zero, 254, 255 and a newline are not plain text, yet the file must carry them back byte for
    // byte.
    ASSERT_TRUE(store.set("blob", Bytes{0, 1, 254, 255, 10}));
  }
  DefaultsStore reopened(systemFileSystem(), file);
  EXPECT_FALSE(reopened.boolValue(defaults_keys::safeMode));
  EXPECT_EQ(reopened.integerValue("count"), std::int64_t{1} << 40);
  EXPECT_EQ(reopened.doubleValue("ratio"), 0.25);
  EXPECT_EQ(reopened.stringValue("name"), "x");
  EXPECT_EQ(reopened.dateValue("when"), date);
  EXPECT_EQ(reopened.bytesValue("blob"), (Bytes{0, 1, 254, 255, 10}));
  // A value keeps its type: an integer is not a bool, a bool is not a date.
  EXPECT_TRUE(std::holds_alternative<std::int64_t>(*reopened.object("count")));
  // A bool key asked for as a date gives nothing, not a converted value.
  EXPECT_FALSE(reopened.dateValue(defaults_keys::safeMode));
}

TEST(DefaultsStore, AbsentKeysReadTheirTableDefault) {
  TempDir dir;
  DefaultsStore store(systemFileSystem(), defaultsFileIn(dir.path()));
  // Each row is compared through the getter of its own type; rows of other types are only checked
  // for absence.
  for (const auto& row : defaultsTable()) {
    EXPECT_FALSE(store.object(row.key)) << row.key;
    if (std::holds_alternative<bool>(row.value)) {
      EXPECT_EQ(store.boolValue(row.key), std::get<bool>(row.value)) << row.key;
    }
    if (std::holds_alternative<std::int64_t>(row.value)) {
      EXPECT_EQ(store.integerValue(row.key), std::get<std::int64_t>(row.value)) << row.key;
    }
  }
  EXPECT_TRUE(store.boolValue(defaults_keys::safeMode));
  EXPECT_TRUE(store.boolValue(defaults_keys::notifyAfterScan));
  EXPECT_EQ(store.integerValue(defaults_keys::autoScanIntervalDays), 7);
  EXPECT_FALSE(store.boolValue(defaults_keys::fullDiskAccessEnabled));
  EXPECT_FALSE(store.dateValue(defaults_keys::lastBackgroundJunkScanDate));
  // A value of another type reads as the default.
  ASSERT_TRUE(store.set(defaults_keys::safeMode, std::string("no")));
  EXPECT_TRUE(store.boolValue(defaults_keys::safeMode));
}

TEST(DefaultsStore, AnInterruptedWriteLeavesThePreviousFileIntact) {
  TempDir dir;
  FaultyFileSystem fs;
  const auto file = defaultsFileIn(dir.path());
  DefaultsStore store(fs, file);
  ASSERT_TRUE(store.set(defaults_keys::safeMode, false));
  const std::string before = morvantide::testing::readFile(file);

  // Only the replace step fails, so the new file is already written when the error comes.
  fs.fail(FsOperation::replace, file, EIO);
  EXPECT_FALSE(store.set(defaults_keys::safeMode, true));
  EXPECT_EQ(morvantide::testing::readFile(file), before);
  // A count of one means only the store's file is left: the new file was deleted after the failed
  // replace.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(file.parent_path()), {}), 1)
      << "the half-written file is removed";
  // A fresh store still reads false, so nothing from the failed write reached the file.
  EXPECT_FALSE(DefaultsStore(systemFileSystem(), file).boolValue(defaults_keys::safeMode));
}

TEST(DefaultsStore, TextThatIsNotUtf8NeitherThrowsNorStopsLaterWrites) {
  // Keys and strings can carry file names, which on Linux are any bytes.
  TempDir dir;
  const auto file = defaultsFileIn(dir.path());
  {
    DefaultsStore store(systemFileSystem(), file);
    // The key and the value each hold byte E9 alone, which is not valid UTF-8; both must store and
    // read back unchanged.
    EXPECT_TRUE(store.set("runawayMonitor.caf\xE9.size", std::string("caf\xE9")));
    EXPECT_EQ(store.stringValue("runawayMonitor.caf\xE9.size"), "caf\xE9");
    ASSERT_TRUE(store.set(defaults_keys::safeMode, false));
  }
  // A later write still lands on disk, so the invalid key did not leave the file impossible to
  // write.
  EXPECT_FALSE(DefaultsStore(systemFileSystem(), file).boolValue(defaults_keys::safeMode));
}

TEST(DefaultsStore, AKeyThatIsNotUtf8ReadsInTheFileAndNeverTakesTheKeyItsReadableFormSpells) {
  TempDir dir;
  const auto file = defaultsFileIn(dir.path());
  // The second and third key spell, in plain text, the readable form of the first.
  const std::string latin1 = "runawayMonitor.caf\xE9.size";
  const std::string spelled = "runawayMonitor.caf\\xE9.size";
  const std::string spelledAgain = "runawayMonitor.caf\\xE9.size (2)";
  {
    DefaultsStore store(systemFileSystem(), file);
    ASSERT_TRUE(store.set(latin1, std::int64_t{1}));
    ASSERT_TRUE(store.set(spelled, std::int64_t{2}));
    ASSERT_TRUE(store.set(spelledAgain, std::int64_t{3}));
  }
  const DefaultsStore reopened(systemFileSystem(), file);
  // Reading by the raw bytes gives 1 and not 2 or 3, so the escaped name in the file maps back to
  // the original key.
  EXPECT_EQ(reopened.integerValue(latin1), 1);
  EXPECT_EQ(reopened.integerValue(spelled), 2);
  EXPECT_EQ(reopened.integerValue(spelledAgain), 3);
  // The file stays UTF-8 and says which folder the key is about.
  const auto text = readFile(file);
  EXPECT_TRUE(isValidUtf8(text));
  // With the plain and " (2)" forms taken, the raw key gets the " (3)" form; JSON doubles its
  // backslash, which is why the literal holds four.
  EXPECT_NE(text.find("caf\\\\xE9.size (3)"), std::string::npos) << text;
}

TEST(DefaultsStore, AGarbageFileIsAnEmptyStoreAndObserversHearEveryChange) {
  TempDir dir;
  const auto file = dir / "defaults.json";
  // Text that is not JSON opens as an empty store rather than failing.
  morvantide::testing::writeFile(file, "{not json");
  DefaultsStore store(systemFileSystem(), file);
  EXPECT_FALSE(store.object(defaults_keys::safeMode));

  std::vector<std::string> heard;
  const int token = store.subscribe([&heard](const std::string& key) { heard.push_back(key); });
  ASSERT_TRUE(store.set("a", true));
  ASSERT_TRUE(store.remove("a"));
  store.unsubscribe(token);
  ASSERT_TRUE(store.set("b", true));
  // Both the set and the remove of "a" are heard, while "b" comes after unsubscribe and is not.
  EXPECT_EQ(heard, (std::vector<std::string>{"a", "a"}));
}

// The entries beside the store's file: the new files of writes not (yet) renamed over it.
std::vector<std::string> besideTheFile(const std::filesystem::path& file) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(file.parent_path())) {
    // Everything except the store's own file counts, so the new file of an unfinished write shows
    // up here.
    if (entry.path() != file) names.push_back(entry.path().filename().string());
  }
  return names;
}

TEST(DefaultsStore, TheNewFileOfAWriteWhoseProcessDiedIsRemovedWhenTheStoreIsNextOpened) {
  TempDir dir;
  const auto file = defaultsFileIn(dir / "config");
  ASSERT_TRUE(DefaultsStore(systemFileSystem(), file).set("kept", true));

  // A child is killed while it writes: after its new file is complete, before the rename.
  int ready[2];
  ASSERT_EQ(::pipe(ready), 0);
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    morvantide::testing::HookFileSystem fs;
    fs.onReplace = [&](const std::filesystem::path&) {
      const char byte = 1;
      // The child blocks in pause, so it ends only through the parent's kill.
      if (::write(ready[1], &byte, 1) == 1) ::pause();
    };
    (void)DefaultsStore(fs, file).set("lost", true);
    // _Exit skips the destructors and exit handlers the forked child shares with the test process.
    std::_Exit(1);
  }
  char byte = 0;
  ASSERT_EQ(::read(ready[0], &byte, 1), 1);
  ::kill(child, SIGKILL);
  ::waitpid(child, nullptr, 0);
  ::close(ready[0]);
  ::close(ready[1]);
  ASSERT_EQ(besideTheFile(file).size(), 1u) << "the killed write left its new file behind";

  const DefaultsStore reopened(systemFileSystem(), file);
  // Opening removes the dead write's file while keeping "kept"; "lost" never reached the store's
  // file.
  EXPECT_EQ(besideTheFile(file), std::vector<std::string>{});
  EXPECT_TRUE(reopened.boolValue("kept"));
  EXPECT_FALSE(reopened.object("lost"));
}

TEST(DefaultsStore, OpeningTheStoreLeavesTheNewFileOfAWriteUnderWayAlone) {
  TempDir dir;
  const auto file = defaultsFileIn(dir / "config");
  morvantide::testing::HookFileSystem fs;
  // The writer thread waits inside replace until release, so its new file exists while a second
  // store opens.
  std::latch writing(1);
  std::latch release(1);
  fs.onReplace = [&](const std::filesystem::path&) {
    writing.count_down();
    release.wait();
  };
  DefaultsStore writer(fs, file);
  bool written = false;
  std::thread write([&] { written = writer.set("key", std::int64_t{5}).ok(); });
  writing.wait();

  const DefaultsStore opened(systemFileSystem(), file);
  // Unlike a dead process's file above, the file of a write still under way is left in place.
  EXPECT_EQ(besideTheFile(file).size(), 1u);
  release.count_down();
  write.join();
  EXPECT_TRUE(written);
  // The writer's rename went through, so no new file is left beside the store's file.
  EXPECT_EQ(besideTheFile(file), std::vector<std::string>{});
  EXPECT_EQ(DefaultsStore(systemFileSystem(), file).integerValue("key"), 5);
}

// 2026-03-01 13:00 in the tests' time zone.
const SystemTime kStart = SystemTime(std::chrono::seconds(1'772'366'400));

TEST(DefaultsStore, AFileThatCannotBeUsedIsMovedAsideWithItsBytesAndTheDefaultsAreUsed) {
  struct Case {
    const char* name;
    std::string text;
    bool unreadable = false;
  };
  const Case cases[] = {
      {"trailing comma", "{\n  \"safeMode\": {\"type\": \"bool\", \"value\": false},\n}\n"},
      {"truncated", "{\n  \"safeMode\": {\"type\": \"bool\", \"value\": fal"},
      {"truncated to nothing", ""},
      {"a JSON array", "[{\"type\": \"bool\", \"value\": false}]"},
      {"a JSON string", "\"safeMode\""},
      {"cannot be read", "{\"safeMode\": {\"type\": \"bool\", \"value\": false}}", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    const auto file = defaultsFileIn(dir / "config");
    // The moved-aside name is built from the start time given to the constructor, so each case can
    // name it exactly.
    const auto aside = file.parent_path() / "defaults.json.broken-2026-03-01";
    writeFile(file, c.text);
    FaultyFileSystem fs;
    // This file is valid JSON, yet a read error alone makes it unusable.
    if (c.unreadable) fs.fail(FsOperation::read, file, EIO);

    DefaultsStore store(fs, file, kStart);
    EXPECT_FALSE(store.object(defaults_keys::safeMode));
    EXPECT_TRUE(store.boolValue(defaults_keys::safeMode));
    ASSERT_TRUE(store.unusableFile());
    ASSERT_TRUE(store.unusableFile()->movedTo.ok());
    EXPECT_EQ(*store.unusableFile()->movedTo, aside);
    EXPECT_FALSE(store.unusableFile()->reason.empty());
    // The file moved aside keeps exactly the bytes it had.
    EXPECT_EQ(readFile(aside), c.text);

    // A later write makes a new file and leaves the old one's bytes as they were.
    ASSERT_TRUE(store.set(defaults_keys::autoScanEnabled, true));
    EXPECT_EQ(readFile(aside), c.text);
    const DefaultsStore reopened(systemFileSystem(), file, kStart);
    // The write created a new valid file, so a reopened store finds nothing unusable.
    EXPECT_FALSE(reopened.unusableFile());
    EXPECT_TRUE(reopened.boolValue(defaults_keys::autoScanEnabled));
  }
}

TEST(DefaultsStore, AMovedAsideFileNeverReplacesAnotherAndAFileThatCannotMoveIsNeverWrittenOver) {
  TempDir dir;
  const auto file = dir / "defaults.json";
  writeFile(file, "{,}");
  // The plain name and "-2" are both taken, so the next move must choose "-3" and overwrite
  // neither.
  writeFile(dir / "defaults.json.broken-2026-03-01", "an earlier one");
  writeFile(dir / "defaults.json.broken-2026-03-01-2", "and another");

  // Without the move, the file stays where it is, as the user left it, for this whole run.
  FaultyFileSystem fs;
  // With the move failing, the store keeps the file in place and refuses to write over it.
  fs.fail(FsOperation::move, file, EIO);
  {
    DefaultsStore stuck(fs, file, kStart);
    ASSERT_TRUE(stuck.unusableFile());
    EXPECT_FALSE(stuck.unusableFile()->movedTo.ok());
    EXPECT_FALSE(stuck.set(defaults_keys::safeMode, false));
    // The refused write is still kept in memory, so reads during this run see false.
    EXPECT_FALSE(stuck.boolValue(defaults_keys::safeMode)) << "kept in memory for this run";
    EXPECT_EQ(readFile(file), "{,}");
  }

  const DefaultsStore store(systemFileSystem(), file, kStart);
  ASSERT_TRUE(store.unusableFile());
  ASSERT_TRUE(store.unusableFile()->movedTo.ok());
  // With a working file system the file moves now, taking the first free suffix.
  EXPECT_EQ(*store.unusableFile()->movedTo, dir / "defaults.json.broken-2026-03-01-3");
  EXPECT_EQ(readFile(dir / "defaults.json.broken-2026-03-01"), "an earlier one");
  EXPECT_EQ(readFile(dir / "defaults.json.broken-2026-03-01-2"), "and another");
  EXPECT_EQ(readFile(dir / "defaults.json.broken-2026-03-01-3"), "{,}");
  EXPECT_FALSE(std::filesystem::exists(file));
}

TEST(DefaultsStore, AFileThatParsesKeepsEveryKeyItHoldsAcrossWrites) {
  TempDir dir;
  const auto file = dir / "defaults.json";
  // Keys of a newer version, a hand-written value, a value whose stored type this version does
  // not expect, and a value that does not match its type.
  const auto original = nlohmann::json::parse(R"({
    "autoScanIntervalDays": {"type": "string", "value": "weekly"},
    "fromANewerVersion": {"type": "url", "value": "https://example.org/"},
    "handWritten": true,
    "notifyAfterScan": {"type": "bool", "value": false},
    "safeMode": {"type": "bool", "value": "no"}
  })");
  writeFile(file, original.dump());
  const auto stored = [&] { return nlohmann::json::parse(readFile(file)); };

  DefaultsStore store(systemFileSystem(), file, kStart);
  EXPECT_FALSE(store.unusableFile());
  EXPECT_FALSE(store.boolValue(defaults_keys::notifyAfterScan));
  // What this version cannot read as the type it asks for reads as the default.
  EXPECT_TRUE(store.boolValue(defaults_keys::safeMode));
  // The string under an integer key reads as the table default of 7, yet stringValue still returns
  // it.
  EXPECT_EQ(store.integerValue(defaults_keys::autoScanIntervalDays), 7);
  EXPECT_EQ(store.stringValue(defaults_keys::autoScanIntervalDays), "weekly");

  ASSERT_TRUE(store.set(defaults_keys::autoScanEnabled, true));
  auto expected = original;
  expected[std::string(defaults_keys::autoScanEnabled)] = {{"type", "bool"}, {"value", true}};
  // After an unrelated set, the file equals the original plus the new key, so nothing unknown was
  // dropped or rewritten.
  EXPECT_EQ(stored(), expected);

  // Only a change of a key itself replaces or removes what it held.
  ASSERT_TRUE(store.set(defaults_keys::safeMode, false));
  ASSERT_TRUE(store.remove("fromANewerVersion"));
  // The expected text still holds "handWritten", so this update that returns nothing leaves that
  // entry as it was.
  ASSERT_TRUE(store.update("handWritten", [](const auto&) { return std::nullopt; }).ok());
  expected[std::string(defaults_keys::safeMode)] = {{"type", "bool"}, {"value", false}};
  expected.erase("fromANewerVersion");
  EXPECT_EQ(stored(), expected);
  // A reopened store reads the safeMode written with the right type as false.
  EXPECT_EQ(DefaultsStore(systemFileSystem(), file, kStart).boolValue(defaults_keys::safeMode), false);
}

}  // namespace
}  // namespace morvantide::platform
