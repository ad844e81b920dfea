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

}  // namespace
}  // namespace morvantide::engine
