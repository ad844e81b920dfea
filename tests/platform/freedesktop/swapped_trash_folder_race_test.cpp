// Another user swaps the files/ and info/ of a disk's Trash for folders of their own, and back,
// over and over while a clean moves hundreds of entries into that Trash, which anyone may write in
// as it was found: nothing the clean moves ever lands in a folder that is not the user's.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <grp.h>
#include <signal.h>
#include <stdio.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/freedesktop/freedesktop_trash.h"
#include "platform/testing/fake_environment.h"
#include "support/private_mount.h"
#include "support/temp_dir.h"

namespace morvantide::platform {
namespace {

namespace fs = std::filesystem;
using morvantide::testing::readFile;
using morvantide::testing::writeFile;

constexpr int kRounds = 20;
constexpr int kItems = 300;
constexpr uid_t kOtherUser = 1234;

enum class Moves { together, oneByOne };

// Starts the other user's process, which swaps each of the Trash's files/ and info/ with a
// folder of its own beside it for as long as it may. It reaches the Trash by a descriptor opened
// first, as a user who can write in that one folder needs no way to it. Killed by the caller.
pid_t startSwapper(const fs::path& trash) {
  const int folder = ::open(trash.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
  if (folder < 0) return -1;
  const pid_t child = ::fork();
  if (child != 0) {
    ::close(folder);
    return child;
  }
  if (::setgroups(0, nullptr) != 0 || ::setresgid(kOtherUser, kOtherUser, kOtherUser) != 0 ||
      ::setresuid(kOtherUser, kOtherUser, kOtherUser) != 0) {
    ::_exit(1);
  }
  for (;;) {
    for (const char* name : {"files", "info"}) {
      const std::string theirs = std::string("theirs-") + name;
      (void)::renameat2(folder, name, folder, theirs.c_str(), RENAME_EXCHANGE);
    }
  }
}

class SwappedTrashFolderRaceTest : public ::testing::TestWithParam<Moves> {};

TEST_P(SwappedTrashFolderRaceTest, NothingEverLandsInAFolderOfAnotherUser) {
  if (::getuid() != 0) GTEST_SKIP() << "a second user needs the test to run as root";
  morvantide::testing::TempDir dir;
  const auto disk = dir / "disk";
  morvantide::testing::PrivateTmpfs mounted(disk, 64);
  if (!mounted.error().empty()) GTEST_SKIP() << "a test file system cannot be mounted here: " << mounted.error();
  testing::FakeEnvironment env(dir / "home");
  FreedesktopTrash trash(systemFileSystem(), env);
  const auto trashFolder = disk / ".Trash-0";
  long moved = 0;

  for (int round = 0; round < kRounds; ++round) {
    // As the disk came: the user's Trash that anyone may write in, its folders the user's own,
    // and the other user's folders beside them.
    fs::remove_all(trashFolder);
    for (const char* name : {"files", "info"}) {
      fs::create_directories(trashFolder / name);
      fs::permissions(trashFolder / name, fs::perms::owner_all);
      const auto theirs = trashFolder / (std::string("theirs-") + name);
      fs::create_directory(theirs);
      ASSERT_EQ(::chown(theirs.c_str(), kOtherUser, kOtherUser), 0);
    }
    fs::permissions(trashFolder, fs::perms::all);
    std::vector<ShownEntry> entries;
    for (int i = 0; i < kItems; ++i) {
      const auto item = disk / "cache" / ("entry-" + std::to_string(i));
      writeFile(item, "x");
      entries.push_back(*entryAsItIsNow(systemFileSystem(), item));
    }

    const pid_t swapper = startSwapper(trashFolder);
    ASSERT_GT(swapper, 0);
    if (GetParam() == Moves::together) {
      trash.moveEachToTrash(entries, [](std::size_t, const Result<fs::path>&) {});
    } else {
      for (const auto& entry : entries) (void)trash.moveToTrash(entry);
    }
    ::kill(swapper, SIGKILL);
    int status = 0;
    ASSERT_EQ(::waitpid(swapper, &status, 0), swapper);

    // Whatever the names lead to by now: the other user's folders hold nothing, and whatever
    // left its place lies in a folder of the user's that no one else may write in.
    for (const auto& folder : fs::directory_iterator(trashFolder)) {
      struct ::stat st {};
      ASSERT_EQ(::lstat(folder.path().c_str(), &st), 0);
      if (st.st_uid == kOtherUser) {
        EXPECT_TRUE(fs::is_empty(folder.path())) << folder.path() << " in round " << round;
        continue;
      }
      EXPECT_EQ(st.st_mode & 022, 0u) << folder.path() << " in round " << round;
      if (folder.path().filename() == "files") moved += std::distance(fs::directory_iterator(folder.path()), {});
    }
    long inPlace = 0;
    for (const auto& entry : entries) inPlace += fs::exists(entry.path()) ? 1 : 0;
    EXPECT_EQ(inPlace + std::distance(fs::directory_iterator(trashFolder / "files"), {}), kItems)
        << "round " << round;
    fs::remove_all(disk / "cache");
  }
  // The clean got its turns: what it moved went where it belongs.
  EXPECT_GT(moved, 0);
}

INSTANTIATE_TEST_SUITE_P(Moves, SwappedTrashFolderRaceTest, ::testing::Values(Moves::together, Moves::oneByOne),
                         [](const auto& info) {
                           return std::string(info.param == Moves::together ? "Together" : "OneByOne");
                         });

}  // namespace
}  // namespace morvantide::platform
