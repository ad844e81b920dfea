// A clean whose process is killed half-way, as a crash or a logout would end it: what it moved
// stays recorded but for its last batch, and the next start tidies up the Trash it left, never
// touching what another program is writing there.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/cleaning/cleanup_recording.h"
#include "engine/cleaning/junk_scanner.h"
#include "engine/storage/storage_scanner.h"
#include "platform/paths.h"
#include "platform/testing/fake_environment.h"
#include "platform/testing/fake_held_file_probe.h"
#include "platform/testing/recording_audit_log.h"
#include "platform/freedesktop/freedesktop_trash.h"
#include "support/hook_file_system.h"
#include "support/shown_item.h"
#include "support/temp_dir.h"

namespace morvantide::engine {
namespace {

namespace fs = std::filesystem;
using morvantide::testing::readFile;
using morvantide::testing::TempDir;
using morvantide::testing::writeFile;
using platform::testing::FakeEnvironment;

constexpr int kItems = 600;
// The child dies as it is about to move the item after these, its info file already written.
constexpr int kMovesBeforeKill = 437;

std::size_t entriesIn(const fs::path& folder) {
  return fs::exists(folder) ? static_cast<std::size_t>(std::distance(fs::directory_iterator(folder), {})) : 0;
}

// The info files of the Trash whose entry is not in its files/: what other programs list for good.
std::size_t infoFilesWithoutEntry(const fs::path& trash) {
  std::size_t count = 0;
  for (const auto& info : fs::directory_iterator(trash / "info")) {
    count += fs::exists(fs::symlink_status(trash / "files" / info.path().stem())) ? 0 : 1;
  }
  return count;
}

class KilledCleanTest : public ::testing::Test {
 protected:
  TempDir dir;
  fs::path home = platform::standardPath(dir / "home");
  FakeEnvironment env{home};
  fs::path trash = home / ".local/share/Trash";
  std::vector<std::string> names;

  // Files home/<folder>/item-NNN, in order.
  std::vector<fs::path> makeItems(const std::string& folder) {
    std::vector<fs::path> paths;
    for (int i = 0; i < kItems; ++i) {
      char name[16];
      std::snprintf(name, sizeof name, "item-%03d", i);
      names.emplace_back(name);
      paths.push_back(home / folder / name);
      writeFile(paths.back(), std::string(static_cast<std::size_t>(i + 1), 'x'));
    }
    return paths;
  }

  using Clean = std::function<void(const platform::FileSystem&, platform::Trash&)>;

  // Runs `clean` in a child process that is killed just before its move of item
  // kMovesBeforeKill + 1; true when the child died so.
  bool runKilled(const Clean& clean) {
    const pid_t child = ::fork();
    if (child == 0) {
      morvantide::testing::HookFileSystem fileSystem;
      int moves = 0;
      fileSystem.onMove = [&](const fs::path&, const fs::path& to) {
        if (to.parent_path() == trash / "files" && ++moves > kMovesBeforeKill) ::kill(::getpid(), SIGKILL);
      };
      platform::FreedesktopTrash mover(fileSystem, env);
      clean(fileSystem, mover);
      ::_exit(0);
    }
    int status = 0;
    if (child < 0 || ::waitpid(child, &status, 0) != child) return false;
    return WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
  }

  // A Smart Clean of `items`, for runKilled.
  Clean junkClean(const std::vector<CleanableItem>& items) {
    return [this, &items](const platform::FileSystem& fileSystem, platform::Trash& mover) {
      const platform::testing::FakeHeldFileProbe held;
      JunkScanner scanner(fileSystem, env, mover, held);
      platform::testing::RecordingAuditLog log;
      ScanCoordinator coordinator(scanner, env, log);
      CleanupHistoryStore history(fileSystem, env);
      (void)cleanAndRecord(coordinator, history, env, items, {}, "Smart Clean");
    };
  }

  void expectHistoryAndTrashAfterTheKill(const std::string& source, const fs::path& killedItem) {
    // All that moved is recorded, in one entry, but at most the last batch.
    const auto entries = CleanupHistoryStore(platform::systemFileSystem(), env).recentEntries();
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].source, source);
    const auto& recorded = entries[0].itemNames;
    EXPECT_GT(recorded.size() + CleanupRecording::batchItems, static_cast<std::size_t>(kMovesBeforeKill));
    EXPECT_LE(recorded.size(), static_cast<std::size_t>(kMovesBeforeKill));
    EXPECT_EQ(recorded, std::vector<std::string>(names.begin(), names.begin() + static_cast<long>(recorded.size())));

    // The killed move left its info file, describing an entry that is still in place, and so did
    // the moves of its batch that were still to come.
    EXPECT_EQ(entriesIn(trash / "files"), static_cast<std::size_t>(kMovesBeforeKill));
    const auto leftBehind = entriesIn(trash / "info") - static_cast<std::size_t>(kMovesBeforeKill);
    EXPECT_GE(leftBehind, 1u);
    ASSERT_TRUE(fs::exists(trash / "info" / (killedItem.filename().string() + ".trashinfo")));

    // Another program is trashing a file right now: its info file is written, its move not yet.
    writeFile(home / "Documents/report.odt", "report");
    const std::string foreign = platform::FreedesktopTrash::infoFileContents(home / "Documents/report.odt", {});
    writeFile(trash / "info/report.odt.trashinfo", foreign);

    // The next start removes only what the killed run left.
    EXPECT_EQ(platform::FreedesktopTrash(platform::systemFileSystem(), env).removeUnfinishedMoves(),
              static_cast<int>(leftBehind));
    EXPECT_FALSE(fs::exists(trash / "info" / (killedItem.filename().string() + ".trashinfo")));
    EXPECT_EQ(readFile(killedItem), std::string(kMovesBeforeKill + 1, 'x'));
    EXPECT_EQ(readFile(trash / "info/report.odt.trashinfo"), foreign);
    EXPECT_EQ(entriesIn(trash / "info"), static_cast<std::size_t>(kMovesBeforeKill + 1));
    EXPECT_EQ(entriesIn(platform::TrashMoveJournal::folderFor(env)), 0u);
  }
};

TEST_F(KilledCleanTest, AJunkCleanKeepsAllButItsLastBatchAndItsInfoLeftoverGoesAtTheNextStart) {
  std::vector<CleanableItem> items;
  for (const auto& path : makeItems("junk")) items.push_back(morvantide::testing::shownItem(path, CleanCategory::userCaches, 1));
  // A junk clean records its items by full path.
  names.clear();
  for (const auto& item : items) names.push_back(item.url.string());
  ASSERT_TRUE(runKilled(junkClean(items)));
  expectHistoryAndTrashAfterTheKill("Smart Clean", items[kMovesBeforeKill].url);
}

// A cache's application removes its cache files itself: the items a killed clean was still to
// move are gone before the next start, and the info files written for them must go all the same.
TEST_F(KilledCleanTest, ACacheCleanKilledMidBatchLeavesNoInfoFileOnceItsApplicationRemovedTheItems) {
  std::vector<CleanableItem> items;
  for (const auto& path : makeItems(".cache/app")) {
    items.push_back(morvantide::testing::shownItem(path, CleanCategory::userCaches, 1));
  }
  ASSERT_TRUE(runKilled(junkClean(items)));
  const auto leftBehind = infoFilesWithoutEntry(trash);
  ASSERT_GE(leftBehind, 1u);
  for (const auto& item : items) fs::remove(item.url);

  const auto removed = platform::FreedesktopTrash(platform::systemFileSystem(), env).removeUnfinishedMoves();
  EXPECT_EQ(infoFilesWithoutEntry(trash), 0u);
  EXPECT_EQ(removed, static_cast<int>(leftBehind));
  EXPECT_EQ(entriesIn(trash / "info"), static_cast<std::size_t>(kMovesBeforeKill));
  EXPECT_EQ(entriesIn(trash / "files"), static_cast<std::size_t>(kMovesBeforeKill));
  EXPECT_EQ(entriesIn(platform::TrashMoveJournal::folderFor(env)), 0u);
  // Another program lists the Trash as it is: what moved, and nothing the kill left.
  if (const auto listed = morvantide::testing::trashListOutput(home, env.dataHome())) {
    const std::string inHome = " " + home.string() + "/";
    int listedInHome = 0;
    for (auto at = listed->find(inHome); at != std::string::npos; at = listed->find(inHome, at + 1)) ++listedInHome;
    EXPECT_EQ(listedInHome, kMovesBeforeKill);
    EXPECT_EQ(listed->find(items[kMovesBeforeKill].url.string() + "\n"), std::string::npos);
  }
}

TEST_F(KilledCleanTest, ALargeFileMoveKeepsAllButItsLastBatch) {
  const auto paths = makeItems("Videos");
  ASSERT_TRUE(runKilled([&](const platform::FileSystem& fileSystem, platform::Trash& mover) {
    platform::DefaultsStore defaults(fileSystem, dir / "defaults.json");
    platform::testing::RecordingAuditLog log;
    StorageScanner scanner(fileSystem, env, defaults, mover, log, ScanStrategy::serial);
    CleanupHistoryStore history(fileSystem, env);
    CleanupRecording recording(history, env, "Large File Finder");
    (void)scanner.trash(morvantide::testing::shownFiles(paths), "Large File Finder",
                        [&](std::size_t index) { recording.moved(names[index], static_cast<std::int64_t>(index)); });
  }));
  expectHistoryAndTrashAfterTheKill("Large File Finder", paths[kMovesBeforeKill]);
}

}  // namespace
}  // namespace morvantide::engine
