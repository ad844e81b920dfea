// A folder swapped for a link, and back, over and over while a clean runs: a clean moves the
// entries its scan showed or nothing, never a same-named file of wherever the link leads. Once a
// Wine prefix's Temp is swapped (the folder of the items), once the cache folder itself (their
// base folder). And a folder swapped once, between two items of one clean, for a link to where
// it was moved out of the home.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <linux/fs.h>
#include <stdio.h>

#include <atomic>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "engine/cleaning/junk_scanner.h"
#include "engine/common/location_profile.h"
#include "platform/freedesktop/freedesktop_trash.h"
#include "platform/freedesktop/trash_info.h"
#include "platform/paths.h"
#include "platform/testing/fake_environment.h"
#include "platform/testing/fake_held_file_probe.h"
#include "support/hook_file_system.h"
#include "support/linux_home.h"
#include "support/private_mount.h"
#include "support/temp_dir.h"

namespace morvantide::engine {
namespace {

namespace fs = std::filesystem;
using morvantide::testing::LinuxHome;
using morvantide::testing::readFile;
using morvantide::testing::writeFile;

constexpr int kRounds = 100;
constexpr int kItems = 40;

struct SwappedFolder {
  const char* name;
  // The folder swapped, below home.
  const char* folder;
  // The file of each item, below the folder: the item itself, or in the item's folder.
  std::string (*item)(int);
};

std::string temporaryFile(int i) { return "r" + std::to_string(i) + ".tmp"; }
std::string cacheFolder(int i) { return "app" + std::to_string(i) + "/data"; }

class SwappedFolderRaceTest : public ::testing::TestWithParam<SwappedFolder> {
 protected:
  SwappedFolderRaceTest() {
    // Temporary files are offered only when nothing in them changed for a day: the clock runs
    // two days ahead of the files' change dates.
    env_.setNow(std::chrono::system_clock::now() + std::chrono::hours(48));
  }

  // Plants the items in the folder and the user's same-named files where the link leads.
  void plant() const {
    for (int i = 0; i < kItems; ++i) {
      const auto name = GetParam().item(i);
      home_.file(folder() / name, 1);
      writeFile(users() / name, "the user's own " + name);
    }
  }
  fs::path folder() const { return home_.home / GetParam().folder; }
  fs::path users() const { return home_.home / "Documents/swapped"; }
  fs::path link() const { return home_.home / "swap-link"; }

  testing::TempDir dir_;
  // On a RAM disk where the machine allows one: the Trash flushes every info file it writes, and
  // the rounds need not wait for the disk.
  testing::PrivateTmpfs ramDisk_{dir_ / "home"};
  LinuxHome home_{dir_ / "home"};
  platform::testing::FakeEnvironment env_{home_.home};
  platform::testing::FakeHeldFileProbe held_;
  platform::FreedesktopTrash trash_{platform::systemFileSystem(), env_};
  JunkScanner scanner_{platform::systemFileSystem(), env_, trash_, held_, linuxLayout()};
};

TEST_P(SwappedFolderRaceTest, NothingWhereTheLinkLeadsEverReachesTheTrash) {
  plant();
  fs::create_symlink(users(), link());
  const auto trash = home_.data / "Trash";
  std::error_code ignored;
  long moved = 0;
  for (int round = 0; round < kRounds; ++round) {
    std::set<fs::path> offered;
    std::vector<CleanableItem> items;
    for (auto& item : scanner_.scan()) {
      if (!platform::isStrictlyInside(item.url, folder())) continue;
      offered.insert(platform::standardPath(item.url));
      items.push_back(std::move(item));
    }
    ASSERT_EQ(items.size(), static_cast<std::size_t>(kItems)) << "round " << round;

    // The folder and the link trade names, atomically, as fast as they can while the clean runs.
    std::atomic<bool> done = false;
    std::atomic<int> swaps = 0;
    std::thread swapper([&] {
      while (!done) {
        ASSERT_EQ(::renameat2(AT_FDCWD, folder().c_str(), AT_FDCWD, link().c_str(), RENAME_EXCHANGE), 0);
        ++swaps;
      }
    });
    scanner_.clean(items);
    done = true;
    swapper.join();
    if (swaps % 2 != 0) {
      ASSERT_EQ(::renameat2(AT_FDCWD, folder().c_str(), AT_FDCWD, link().c_str(), RENAME_EXCHANGE), 0);
    }

    // Every entry in the Trash came from where the scan showed it.
    if (fs::exists(trash / "info")) moved += std::distance(fs::directory_iterator(trash / "info"), {});
    for (const auto& entry : fs::directory_iterator(trash / "info", fs::directory_options::none, ignored)) {
      const auto info = platform::parseTrashInfo(readFile(entry.path()));
      ASSERT_TRUE(info.path.has_value());
      EXPECT_TRUE(offered.contains(platform::standardPath(*info.path))) << *info.path << " in round " << round;
    }
    for (int i = 0; i < kItems; ++i) {
      const auto name = GetParam().item(i);
      ASSERT_EQ(readFile(users() / name), "the user's own " + name) << "round " << round;
    }
    // The next round starts afresh.
    fs::remove_all(trash);
    fs::remove_all(folder());
    plant();
  }
  // The clean got its turns between the swaps: what it moved is what it was shown.
  EXPECT_GT(moved, 0);
}

INSTANTIATE_TEST_SUITE_P(
    Folders, SwappedFolderRaceTest,
    ::testing::Values(SwappedFolder{"ItsFolder", ".wine/drive_c/users/bob/Temp", temporaryFile},
                      SwappedFolder{"ItsBaseFolder", ".cache", cacheFolder}),
    [](const auto& info) { return std::string(info.param.name); });

// The cache folder holds "first" and, below "deep/inner", "a" and "b", each a folder of one file.
// While the gate looks into "a", the folder `swapped` goes out of the home and a link to where
// it went takes its name: what the gate knew of that folder from the items before is no longer so.
struct SwapBetweenItems {
  const char* name;
  // Below the cache folder.
  const char* swapped;
  // The items that stay.
  std::set<std::string> staying;
};

class SwapBetweenItemsTest : public ::testing::TestWithParam<SwapBetweenItems> {
 protected:
  SwapBetweenItemsTest() {
    for (const char* item : {"first", "deep/inner/a", "deep/inner/b"}) home_.file(home_.cache / item / "data");
    fs::create_directories(outside());
  }
  fs::path outside() const { return dir_ / "outside"; }
  // The item as a scan shows it, reached from the cache folder down.
  CleanableItem item(const std::string& relative) const {
    const auto path = home_.cache / relative;
    CleanableItem item(path, CleanCategory::userCaches, testing::allocatedSize(path / "data"));
    const auto status = platform::systemFileSystem().status(path, platform::FollowLinks::no);
    item.shown = platform::ShownEntry{home_.cache, relative, platform::EntryIdentity::of(*status)};
    return item;
  }

  testing::TempDir dir_;
  LinuxHome home_{dir_ / "home"};
  platform::testing::FakeEnvironment env_{home_.home};
  platform::testing::FakeHeldFileProbe held_;
  testing::HookFileSystem files_;
  platform::FreedesktopTrash trash_{files_, env_};
  JunkScanner scanner_{files_, env_, trash_, held_, linuxLayout()};
};

TEST_P(SwapBetweenItemsTest, TheItemsBelowTheFolderStayWhereItWent) {
  const auto swapped = platform::standardPath(home_.cache / GetParam().swapped);
  const auto went = outside() / swapped.filename();
  files_.trigger = home_.cache / "deep/inner/a";
  files_.onList = [&] {
    // Once: the trigger names nothing from now on.
    files_.trigger.clear();
    fs::rename(swapped, went);
    fs::create_directory_symlink(went, swapped);
  };
  std::vector<CleanableItem> items;
  for (const char* relative : {"first", "deep/inner/a", "deep/inner/b"}) items.push_back(item(relative));

  std::set<std::string> notMoved;
  for (const auto& item : scanner_.clean(items)) notMoved.insert(item.url.lexically_relative(home_.cache).string());
  EXPECT_EQ(notMoved, GetParam().staying);
  // Each stays, whole, in the folder that went out of the home.
  for (const auto& staying : GetParam().staying) {
    const auto below = (home_.cache / staying).lexically_relative(swapped);
    EXPECT_TRUE(fs::exists(went / below / "data")) << staying;
  }
  const auto info = home_.data / "Trash/info";
  const auto trashed = fs::exists(info) ? std::distance(fs::directory_iterator(info), {}) : 0;
  EXPECT_EQ(trashed, static_cast<long>(items.size() - GetParam().staying.size()));
}

INSTANTIATE_TEST_SUITE_P(
    Folders, SwapBetweenItemsTest,
    ::testing::Values(SwapBetweenItems{"TheirFolder", "deep/inner", {"deep/inner/a", "deep/inner/b"}},
                      SwapBetweenItems{"AFolderAboveTheirs", "deep", {"deep/inner/a", "deep/inner/b"}},
                      SwapBetweenItems{"TheCacheFolder", ".", {"first", "deep/inner/a", "deep/inner/b"}}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace morvantide::engine
