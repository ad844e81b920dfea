// A file system mounted inside a cache folder (a FUSE or network mount, a bind mount of a data
// disk) belongs to that file system, not to the cache: cleaning the cache must not take it along,
// and Delete Forever of a Trash entry must not empty it.
#include <gtest/gtest.h>

#include <algorithm>

#include "engine/cleaning/junk_scanner.h"
#include "engine/cleaning/trash_browser.h"
#include "engine/common/location_profile.h"
#include "platform/freedesktop/freedesktop_trash.h"
#include "platform/paths.h"
#include "platform/testing/fake_environment.h"
#include "platform/testing/fake_held_file_probe.h"
#include "support/linux_home.h"
#include "support/private_mount.h"
#include "support/shown_item.h"
#include "support/temp_dir.h"

namespace morvantide::engine {
namespace {

namespace fs = std::filesystem;
using morvantide::testing::LinuxHome;
using morvantide::testing::PrivateTmpfs;
using morvantide::testing::readFile;
using morvantide::testing::TempDir;
using morvantide::testing::writeFile;

TEST(MountInsideAnItem, ACacheFolderHoldingAMountPointIsNeitherOfferedNorMoved) {
  TempDir dir;
  const LinuxHome home(dir / "home");
  const auto app = home.cache / "rclone";
  home.file(app / "vfs-meta/index", 1);
  PrivateTmpfs mounted(app / "mnt");
  if (!mounted.error().empty()) GTEST_SKIP() << mounted.error();
  writeFile(app / "mnt/Photos/wedding.jpg", "the only copy");
  home.backdate(app);

  platform::testing::FakeEnvironment env(home.home);
  platform::testing::FakeHeldFileProbe held;
  platform::FreedesktopTrash trash(platform::systemFileSystem(), env);
  JunkScanner scanner(platform::systemFileSystem(), env, trash, held, linuxLayout());
  for (const auto& item : scanner.scan()) EXPECT_FALSE(platform::isSameOrInside(app, item.url)) << item.url;
  for (const auto& path : {app, app / "mnt"}) {
    EXPECT_EQ(scanner.cleanSingle(testing::shownItem(path, CleanCategory::userCaches, 1), {}), CleanOutcome::blocked)
        << path;
  }
  EXPECT_EQ(readFile(app / "mnt/Photos/wedding.jpg"), "the only copy");
}

TEST(MountInsideAnItem, DeleteForeverLeavesAFileSystemMountedInsideTheEntry) {
  TempDir dir;
  const LinuxHome home(dir / "home");
  const auto entry = home.data / "Trash/files/rclone";
  writeFile(entry / "vfs-meta/index", "x");
  PrivateTmpfs mounted(entry / "mnt");
  if (!mounted.error().empty()) GTEST_SKIP() << mounted.error();
  writeFile(entry / "mnt/Photos/wedding.jpg", "the only copy");

  platform::testing::FakeEnvironment env(home.home);
  TrashBrowser browser(platform::systemFileSystem(), env);
  const auto items = browser.items();
  const auto listed = std::find_if(items.begin(), items.end(), [&](const auto& item) { return item.url == entry; });
  ASSERT_NE(listed, items.end());
  EXPECT_FALSE(browser.deleteForever(*listed));
  EXPECT_EQ(readFile(entry / "mnt/Photos/wedding.jpg"), "the only copy");
  EXPECT_EQ(readFile(entry / "vfs-meta/index"), "x");
}

// A folder a row names that is itself a mount point shows another file system's files, whatever
// the row calls it: the user's documents bound at a Wine prefix's Temp or at Steam's shader cache
// are neither temporary files nor shader cache.
TEST(MountInsideAnItem, ARowsFolderThatIsAMountPointOffersNothingOfIt) {
  TempDir dir;
  const LinuxHome home(dir / "home");
  const auto wineTemp = home.home / ".wine/drive_c/users/bob/AppData/Local/Temp";
  const auto shaders = home.data / "Steam/steamapps/shadercache";
  home.file(home.documents / "b2/letter.odt", 1);
  home.file(home.documents / "b4/thesis.odt", 1);
  home.file(home.data / "Steam/steamapps/common/Portal/portal.vpk", 1);
  fs::create_directories(wineTemp);
  fs::create_directories(shaders);
  morvantide::testing::PrivateBindMount bound(home.documents / "b2", wineTemp);
  morvantide::testing::PrivateBindMount boundShaders(home.documents / "b4", shaders);
  if (!bound.error().empty() || !boundShaders.error().empty()) GTEST_SKIP() << bound.error() << boundShaders.error();
  // Beside them, a Temp of another prefix that is its own folder is offered as ever.
  const auto otherTemp = home.home / ".wine-game/drive_c/users/bob/Temp";
  home.file(otherTemp / "setup.log", 1);

  platform::testing::FakeEnvironment env(home.home);
  env.setNow(std::chrono::system_clock::now() + std::chrono::hours(48));
  platform::testing::FakeHeldFileProbe held;
  platform::FreedesktopTrash trash(platform::systemFileSystem(), env);
  JunkScanner scanner(platform::systemFileSystem(), env, trash, held, linuxLayout());
  std::vector<CleanableItem> offered;
  for (const bool deep : {false, true}) {
    for (auto& item : scanner.scan(false, deep)) {
      EXPECT_FALSE(platform::isSameOrInside(item.url, wineTemp)) << item.url;
      EXPECT_FALSE(platform::isSameOrInside(item.url, shaders)) << item.url;
      offered.push_back(std::move(item));
    }
  }
  EXPECT_TRUE(std::any_of(offered.begin(), offered.end(),
                          [&](const auto& item) { return item.url == otherTemp / "setup.log"; }));
  scanner.clean(offered);
  EXPECT_EQ(readFile(home.documents / "b2/letter.odt").size(), 4096u);
  EXPECT_EQ(readFile(home.documents / "b4/thesis.odt").size(), 4096u);
}

}  // namespace
}  // namespace morvantide::engine
