// Restore to Desktop from the Trash of another file system: the entry is copied, so what the
// copy keeps, refuses and leaves behind is what the user gets back.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <optional>
#include <thread>

#include "engine/cleaning/trash_browser.h"
#include "platform/testing/fake_environment.h"
#include "platform/testing/forwarding_file_system.h"
#include "platform/freedesktop/freedesktop_trash.h"
#include "support/private_mount.h"
#include "support/temp_dir.h"

namespace morvantide::engine {
namespace {

using morvantide::testing::makeDirectory;
using morvantide::testing::PrivateBindMount;
using morvantide::testing::PrivateTmpfs;
using morvantide::testing::readFile;
using morvantide::testing::TempDir;
using morvantide::testing::writeFile;
using platform::FreedesktopTrash;
using platform::testing::FakeEnvironment;
namespace fs = std::filesystem;

// The home (with its Desktop) on one small file system and a disk on another, both 16 MiB.
class CrossDiskRestoreTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!homeDisk.error().empty() || !otherDisk.error().empty()) {
      GTEST_SKIP() << "no test file system can be mounted here: " << homeDisk.error() << otherDisk.error();
    }
    makeDirectory(desktop);
  }

  // Moves `path` (on the other disk) to that disk's Trash and returns its listing.
  TrashBrowser::TrashedItem trashed(const fs::path& path) {
    FreedesktopTrash mover(platform::systemFileSystem(), env);
    const auto moved = mover.moveToTrash(path);
    EXPECT_TRUE(moved) << path;
    for (const auto& item : browser.items()) {
      if (moved && item.url == *moved) return item;
    }
    ADD_FAILURE() << "not listed: " << path;
    return TrashBrowser::TrashedItem(path, 0, std::nullopt);
  }

  std::vector<std::string> hiddenOnTheDesktop() const {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(desktop)) {
      if (entry.path().filename().string().front() == '.') names.push_back(entry.path().filename().string());
    }
    return names;
  }

  TempDir dir;
  fs::path home = dir / "home";
  fs::path disk = dir / "disk";
  PrivateTmpfs homeDisk{home};
  PrivateTmpfs otherDisk{disk};
  fs::path desktop = home / "Desktop";
  FakeEnvironment env{home};
  TrashBrowser browser{platform::systemFileSystem(), env};
};

TEST_F(CrossDiskRestoreTest, ASparseFileComesBackWithItsHoles) {
  // A 64 MiB disk image that holds 4 KiB of data: 4 KiB on either disk, were its holes kept.
  const auto image = disk / "vm.img";
  {
    const int fd = ::open(image.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0600);
    ASSERT_GE(fd, 0);
    const std::string page(4096, 'd');
    ASSERT_EQ(::pwrite(fd, page.data(), page.size(), 64 << 20), static_cast<ssize_t>(page.size()));
    ::close(fd);
  }
  const auto item = trashed(image);
  EXPECT_TRUE(browser.restoreToDesktop(item, desktop)) << "a 4 KiB file did not fit on a 16 MiB Desktop";
  EXPECT_EQ(fs::file_size(desktop / "vm.img"), (64u << 20) + 4096u);
  EXPECT_LT(morvantide::testing::allocatedSize(desktop / "vm.img"), 1 << 20);
}

TEST_F(CrossDiskRestoreTest, AFolderHoldingAFifoComesBackAsARenameWouldBringIt) {
  writeFile(disk / "project/src/main.c", "int main() {}");
  ASSERT_EQ(::mkfifo((disk / "project/build.fifo").c_str(), 0600), 0);
  const auto item = trashed(disk / "project");
  EXPECT_TRUE(browser.restoreToDesktop(item, desktop))
      << "a folder restored whole by a rename on one disk cannot be restored at all from another";
  EXPECT_TRUE(fs::exists(desktop / "project/src/main.c"));
  EXPECT_TRUE(fs::is_fifo(fs::symlink_status(desktop / "project/build.fifo")));
}

TEST_F(CrossDiskRestoreTest, ARestoreKilledMidCopyLeavesNoHiddenCopyOnTheDesktop) {
  // Many small files make the copy last long enough to be killed in the middle of it.
  for (int i = 0; i < 20000; ++i) {
    if (i % 1000 == 0) makeDirectory(disk / "photos" / std::to_string(i / 1000));
    const int fd = ::open((disk / "photos" / std::to_string(i / 1000) / std::to_string(i)).c_str(),
                          O_WRONLY | O_CREAT | O_EXCL, 0600);
    ASSERT_GE(fd, 0);
    ::close(fd);
  }
  const auto item = trashed(disk / "photos");
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    TrashBrowser restorer(platform::systemFileSystem(), env);
    ::_exit(restorer.restoreToDesktop(item, desktop) ? 0 : 1);
  }
  // Killed as soon as the copy has begun.
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (hiddenOnTheDesktop().empty() && std::chrono::steady_clock::now() < until) {
    std::this_thread::sleep_for(std::chrono::microseconds(200));
  }
  ::kill(child, SIGKILL);
  int status = 0;
  ::waitpid(child, &status, 0);
  ASSERT_TRUE(WIFSIGNALED(status)) << "the copy ended before it could be killed";
  EXPECT_TRUE(fs::exists(item.url)) << "the entry left the Trash";

  // The next run: its start-up tidying, then the same restore again.
  FreedesktopTrash(platform::systemFileSystem(), env).removeUnfinishedMoves();
  TrashBrowser next(platform::systemFileSystem(), env);
  std::optional<TrashBrowser::TrashedItem> again;
  for (const auto& listed : next.items()) {
    if (listed.url == item.url) again = listed;
  }
  ASSERT_TRUE(again);
  EXPECT_TRUE(next.restoreToDesktop(*again, desktop));
  EXPECT_EQ(hiddenOnTheDesktop(), std::vector<std::string>{}) << "the killed copy stays on the Desktop for good";
}

// A mount inside the entry shows another place's files: a copy would carry them to the Desktop,
// and the removal after it would take them from where they belong.
TEST_F(CrossDiskRestoreTest, AFolderHoldingAMountIsNotRestoredAndStaysWholeInTheTrash) {
  writeFile(home / "Documents/bindsrc/doc.pdf", "mine");
  writeFile(disk / "project/src/main.c", "int main() {}");
  PrivateBindMount data(home / "Documents/bindsrc", disk / "project/data");
  ASSERT_TRUE(data.error().empty()) << data.error();
  const auto item = trashed(disk / "project");
  data.movedTo(item.url / "data");

  EXPECT_EQ(browser.restoreToDesktop(item, desktop),
            (TrashBrowser::Outcome{TrashBrowser::Outcome::Kind::holdsMount, item.url / "data"}));
  EXPECT_TRUE(fs::is_empty(desktop));
  EXPECT_EQ(readFile(item.url / "src/main.c"), "int main() {}");
  EXPECT_EQ(readFile(home / "Documents/bindsrc/doc.pdf"), "mine");
}

// The file system of the restore, which mounts the user's folder inside the entry once it has
// been copied, before it leaves the Trash.
class MountAfterCopy final : public platform::testing::ForwardingFileSystem {
 public:
  std::function<void()> afterCopy;

  Status copyTreeIn(const platform::FolderHandle& from, const std::string& name, const platform::EntryIdentity& expected,
                    const platform::FolderHandle& to, const std::string& newName) const override {
    auto copied = ForwardingFileSystem::copyTreeIn(from, name, expected, to, newName);
    afterCopy();
    return copied;
  }
};

TEST_F(CrossDiskRestoreTest, AMountMadeAfterTheCopyLeavesTheEntryInTheTrashAndNoCopyOnTheDesktop) {
  writeFile(home / "Documents/bindsrc/doc.pdf", "mine");
  writeFile(disk / "project/src/main.c", "int main() {}");
  makeDirectory(disk / "project/data");
  const auto item = trashed(disk / "project");
  std::optional<PrivateBindMount> data;
  MountAfterCopy mounting;
  mounting.afterCopy = [&] { data.emplace(home / "Documents/bindsrc", item.url / "data"); };
  TrashBrowser restorer(mounting, env);

  EXPECT_EQ(restorer.restoreToDesktop(item, desktop).kind, TrashBrowser::Outcome::Kind::holdsMount);
  ASSERT_TRUE(data && data->error().empty());
  EXPECT_TRUE(fs::is_empty(desktop));
  EXPECT_EQ(readFile(item.url / "src/main.c"), "int main() {}");
  EXPECT_EQ(readFile(home / "Documents/bindsrc/doc.pdf"), "mine");
}

}  // namespace
}  // namespace morvantide::engine
