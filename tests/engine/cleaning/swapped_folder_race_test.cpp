// A folder swapped for a link, and back, over and over while a clean runs: a clean moves the
// entries its scan showed or nothing, never a same-named file of wherever the link leads. Once a
// Wine prefix's Temp is swapped (the folder of the items), once the cache folder itself (their
// base folder).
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

}  // namespace
}  // namespace morvantide::engine
