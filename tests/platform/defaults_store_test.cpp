#include "platform/defaults_store.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <latch>
#include <thread>

#include "platform/defaults_keys.h"
#include "platform/testing/faulty_file_system.h"
#include "support/hook_file_system.h"
#include "support/temp_dir.h"

namespace morvantide::platform {
namespace {

using morvantide::testing::TempDir;
using platform::testing::FaultyFileSystem;
using platform::testing::FsOperation;

TEST(DefaultsStore, KeepsValuesAndTheirTypesAcrossARestart) {
  TempDir dir;
  const auto file = defaultsFileIn(dir / "config");
  const auto date = SystemTime(std::chrono::nanoseconds(1'772'366'400'123'456'789LL));
  {
    DefaultsStore store(systemFileSystem(), file);
    ASSERT_TRUE(store.set(defaults_keys::safeMode, false));
    ASSERT_TRUE(store.set("count", std::int64_t{1} << 40));
    ASSERT_TRUE(store.set("ratio", 0.25));
    ASSERT_TRUE(store.set("name", std::string("x")));
    ASSERT_TRUE(store.set("when", date));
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
  EXPECT_FALSE(reopened.dateValue(defaults_keys::safeMode));
}

TEST(DefaultsStore, AbsentKeysReadTheirTableDefault) {
  TempDir dir;
  DefaultsStore store(systemFileSystem(), defaultsFileIn(dir.path()));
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

  fs.fail(FsOperation::replace, file, EIO);
  EXPECT_FALSE(store.set(defaults_keys::safeMode, true));
  EXPECT_EQ(morvantide::testing::readFile(file), before);
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(file.parent_path()), {}), 1)
      << "the half-written file is removed";
  EXPECT_FALSE(DefaultsStore(systemFileSystem(), file).boolValue(defaults_keys::safeMode));
}

TEST(DefaultsStore, TextThatIsNotUtf8NeitherThrowsNorStopsLaterWrites) {
  // Keys and strings can carry file names, which on Linux are any bytes.
  TempDir dir;
  const auto file = defaultsFileIn(dir.path());
  {
    DefaultsStore store(systemFileSystem(), file);
    EXPECT_TRUE(store.set("runawayMonitor.caf\xE9.size", std::string("caf\xE9")));
    EXPECT_EQ(store.stringValue("runawayMonitor.caf\xE9.size"), "caf\xE9");
    ASSERT_TRUE(store.set(defaults_keys::safeMode, false));
  }
  EXPECT_FALSE(DefaultsStore(systemFileSystem(), file).boolValue(defaults_keys::safeMode));
}

TEST(DefaultsStore, AGarbageFileIsAnEmptyStoreAndObserversHearEveryChange) {
  TempDir dir;
  const auto file = dir / "defaults.json";
  morvantide::testing::writeFile(file, "{not json");
  DefaultsStore store(systemFileSystem(), file);
  EXPECT_FALSE(store.object(defaults_keys::safeMode));

  std::vector<std::string> heard;
  const int token = store.subscribe([&heard](const std::string& key) { heard.push_back(key); });
  ASSERT_TRUE(store.set("a", true));
  ASSERT_TRUE(store.remove("a"));
  store.unsubscribe(token);
  ASSERT_TRUE(store.set("b", true));
  EXPECT_EQ(heard, (std::vector<std::string>{"a", "a"}));
}

// The entries beside the store's file: the new files of writes not (yet) renamed over it.
std::vector<std::string> besideTheFile(const std::filesystem::path& file) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(file.parent_path())) {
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
      if (::write(ready[1], &byte, 1) == 1) ::pause();
    };
    (void)DefaultsStore(fs, file).set("lost", true);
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
  EXPECT_EQ(besideTheFile(file), std::vector<std::string>{});
  EXPECT_TRUE(reopened.boolValue("kept"));
  EXPECT_FALSE(reopened.object("lost"));
}

TEST(DefaultsStore, OpeningTheStoreLeavesTheNewFileOfAWriteUnderWayAlone) {
  TempDir dir;
  const auto file = defaultsFileIn(dir / "config");
  morvantide::testing::HookFileSystem fs;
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
  EXPECT_EQ(besideTheFile(file).size(), 1u);
  release.count_down();
  write.join();
  EXPECT_TRUE(written);
  EXPECT_EQ(besideTheFile(file), std::vector<std::string>{});
  EXPECT_EQ(DefaultsStore(systemFileSystem(), file).integerValue("key"), 5);
}

}  // namespace
}  // namespace morvantide::platform
