// Moves into the Trash killed at a random moment, over and over, as a crash or a logout ends a
// clean: whatever moment the kill comes at, every info file another program may read is whole,
// and no file of a write half done is left in the Trash, before any tidy-up has run; after it,
// no info file is left without its entry.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "platform/freedesktop/freedesktop_trash.h"
#include "platform/freedesktop/trash_info.h"
#include "platform/paths.h"
#include "platform/testing/fake_environment.h"
#include "platform/testing/forwarding_file_system.h"
#include "support/private_mount.h"
#include "support/temp_dir.h"

namespace morvantide::platform {
namespace {

namespace fs = std::filesystem;
using morvantide::testing::readFile;
using morvantide::testing::writeFile;

constexpr int kRounds = 40;
constexpr int kItems = 3000;

// Moves the cache's entries "entry-0" to "entry-<kItems - 1>" with `mover`.
using Moves = void (*)(FreedesktopTrash& mover, const fs::path& cache);

// Kills a mover at a random moment, round after round, and reads the Trash as another program
// would right after each kill.
void killMovesAtRandomMoments(Moves moves) {
  morvantide::testing::TempDir dir;
  // On a RAM disk where the machine allows one, so that the rounds need not wait for the disk.
  morvantide::testing::PrivateTmpfs ramDisk(dir / "home", 64);
  const auto home = standardPath(dir / "home");
  const auto cache = home / ".cache/app";
  const auto trash = home / ".local/share/Trash";
  testing::FakeEnvironment env(home);
  std::mt19937 random(20261213);
  std::uniform_int_distribution<int> killAfterMicroseconds(0, 60'000);

  for (int round = 0; round < kRounds; ++round) {
    for (int i = 0; i < kItems; ++i) writeFile(cache / ("entry-" + std::to_string(i)), "x");
    const pid_t child = ::fork();
    if (child == 0) {
      FreedesktopTrash mover(systemFileSystem(), env);
      moves(mover, cache);
      ::_exit(0);
    }
    ASSERT_GT(child, 0);
    std::this_thread::sleep_for(std::chrono::microseconds(killAfterMicroseconds(random)));
    ::kill(child, SIGKILL);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);

    if (fs::exists(trash / "info")) {
      for (const auto& entry : fs::directory_iterator(trash / "info")) {
        const auto name = entry.path().filename().string();
        ASSERT_TRUE(name.ends_with(".trashinfo")) << name << " in round " << round;
        const auto contents = readFile(entry.path());
        const auto described = parseTrashInfo(contents);
        ASSERT_TRUE(described.path && described.deletionDate && contents.ends_with("\n"))
            << name << " holds \"" << contents << "\" in round " << round;
      }
    }
    if (fs::exists(trash / "files")) {
      for (const auto& entry : fs::directory_iterator(trash / "files")) {
        ASSERT_TRUE(fs::exists(trash / "info" / (entry.path().filename().string() + ".trashinfo")))
            << entry.path() << " in round " << round;
      }
    }
    // What the kill left is what the next start's tidy-up takes away: then every info file has
    // its entry.
    FreedesktopTrash(systemFileSystem(), env).removeUnfinishedMoves();
    if (fs::exists(trash / "info")) {
      for (const auto& entry : fs::directory_iterator(trash / "info")) {
        ASSERT_TRUE(fs::exists(trash / "files" / entry.path().stem())) << entry.path() << " in round " << round;
      }
    }
    fs::remove_all(trash);
    fs::remove_all(cache);
  }
}

TEST(KilledTrashMove, NoInfoFileIsEverSeenHalfWrittenNorAnyFileOfAWriteHalfDone) {
  killMovesAtRandomMoments([](FreedesktopTrash& mover, const fs::path& cache) {
    for (int i = 0; i < kItems; ++i) (void)mover.moveToTrash(cache / ("entry-" + std::to_string(i)));
  });
}

// Moved in batches, whose info files reach the disk together before their entries move.
TEST(KilledTrashMove, NoEntryOfABatchIsEverInTheTrashWithoutItsWholeInfoFile) {
  killMovesAtRandomMoments([](FreedesktopTrash& mover, const fs::path& cache) {
    std::vector<ShownEntry> entries;
    for (int i = 0; i < kItems; ++i) {
      entries.push_back(*entryAsItIsNow(systemFileSystem(), cache / ("entry-" + std::to_string(i))));
    }
    mover.moveEachToTrash(entries, [](std::size_t, const Result<fs::path>&) {});
  });
}

// A file system that cannot make a file without a name, as a USB stick's FAT: a new file is made
// under a name and then written. The process is killed half-way through writing the first file
// in a Trash's info/.
class KilledWhileWritingAnInfoFile final : public testing::ForwardingFileSystem {
 public:
  Status createLinkedFileIn(const FolderHandle& folder, const std::string&, std::string_view, std::uint32_t,
                            Durability) const override {
    return systemError(EOPNOTSUPP, "unnamed file in " + folder.path().string());
  }
  Status createFileExclusiveIn(const FolderHandle& folder, const std::string& name, std::string_view contents,
                               std::uint32_t mode, Durability durability) const override {
    if (folder.path().filename() == "info") {
      (void)ForwardingFileSystem::createFileExclusiveIn(folder, name, contents.substr(0, contents.size() / 2), mode,
                                                        durability);
      ::kill(::getpid(), SIGKILL);
    }
    return ForwardingFileSystem::createFileExclusiveIn(folder, name, contents, mode, durability);
  }
};

TEST(KilledTrashMove, WhereNoFileCanBeMadeWithoutANameNoInfoFileIsSeenHalfWrittenEither) {
  morvantide::testing::TempDir dir;
  const auto home = standardPath(dir / "home");
  const auto trash = home / ".local/share/Trash";
  testing::FakeEnvironment env(home);
  writeFile(home / "report.odt", "report");
  const pid_t child = ::fork();
  if (child == 0) {
    const KilledWhileWritingAnInfoFile fileSystem;
    FreedesktopTrash mover(fileSystem, env);
    (void)mover.moveToTrash(home / "report.odt");
    ::_exit(0);
  }
  ASSERT_GT(child, 0);
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);

  // What another program reads as the Trash's info files, and what the next start's tidy-up
  // leaves of them.
  const auto infoFiles = [&] {
    std::vector<std::string> found;
    for (const auto& entry : fs::directory_iterator(trash / "info")) {
      if (entry.path().extension() == ".trashinfo") found.push_back(readFile(entry.path()));
    }
    return found;
  };
  EXPECT_EQ(infoFiles(), std::vector<std::string>{});
  FreedesktopTrash(systemFileSystem(), env).removeUnfinishedMoves();
  EXPECT_EQ(infoFiles(), std::vector<std::string>{});
  EXPECT_EQ(readFile(home / "report.odt"), "report");
}

}  // namespace
}  // namespace morvantide::platform
