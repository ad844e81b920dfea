// A cache folder the user keeps on another disk (a link from ~/.cache, or XDG_CACHE_HOME set
// there) holds caches as ~/.cache does: they are offered where they lie, and what is cleaned goes
// to that disk's own Trash, where other programs find it too.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <set>
#include <string>

#include "engine/cleaning/junk_scanner.h"
#include "engine/common/location_profile.h"
#include "platform/freedesktop/freedesktop_trash.h"
#include "platform/testing/fake_environment.h"
#include "platform/testing/fake_held_file_probe.h"
#include "support/linux_home.h"
#include "support/private_mount.h"
#include "support/temp_dir.h"

namespace morvantide::engine {
namespace {

namespace fs = std::filesystem;
using morvantide::testing::LinuxHome;
using morvantide::testing::PrivateTmpfs;
using morvantide::testing::readFile;
using morvantide::testing::TempDir;
using morvantide::testing::writeFile;

TEST(MovedCacheFolder, IsCleanedWhereItLiesIntoTheTrashOfItsDisk) {
  struct Case {
    const char* name;
    bool byLink;
    const char* moved;  // the cache folder, on the disk mounted at "ssd"
  };
  const Case cases[] = {
      {"~/.cache a link to the other disk", true, "ssd/bob-cache"},
      {"XDG_CACHE_HOME on the other disk", false, "ssd/bob-cache"},
      // A RAM disk that is the cache folder: its Trash lies in the cache folder and is no cache.
      {"XDG_CACHE_HOME a RAM disk", false, "ssd"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const bool byLink = c.byLink;
    TempDir dir;
    const LinuxHome home(dir / "home");
    PrivateTmpfs disk(dir / "ssd");
    if (!disk.error().empty()) GTEST_SKIP() << disk.error();
    const auto moved = dir / c.moved;
    fs::create_directories(moved);
    platform::testing::FakeEnvironment env(home.home);
    env.setUserId(::getuid());
    env.setNow(std::chrono::system_clock::now());
    if (byLink) {
      fs::remove_all(home.cache);
      morvantide::testing::makeSymlink(moved, home.cache);
    } else {
      env.setCacheHome(moved);
    }
    const auto cache = byLink ? home.cache : moved;
    home.file(cache / "app-alpha/blobs/a.bin", 2);
    home.file(cache / "app-beta/index", 1);
    // The disk's other files, and the home's, are no cache.
    const auto keeper = moved == dir / "ssd" ? home.documents / "notes.md" : dir / "ssd/projects/notes.md";
    writeFile(keeper, "mine");
    home.file(home.documents / "letter.odt");

    platform::testing::FakeHeldFileProbe held;
    platform::FreedesktopTrash trash(platform::systemFileSystem(), env);
    JunkScanner scanner(platform::systemFileSystem(), env, trash, held, linuxLayout());
    const auto offered = scanner.scan(false, true);
    std::set<fs::path> urls;
    for (const auto& item : offered) urls.insert(item.url);
    EXPECT_THAT(urls, ::testing::ElementsAre(cache / "app-alpha", cache / "app-beta"));

    const auto result = scanner.clean(offered);
    EXPECT_TRUE(result.empty());
    const auto diskTrash = dir / ("ssd/.Trash-" + std::to_string(::getuid()));
    EXPECT_EQ(readFile(diskTrash / "files/app-alpha/blobs/a.bin").size(), 8192u);
    EXPECT_TRUE(fs::exists(diskTrash / "files/app-beta/index"));
    EXPECT_FALSE(fs::exists(moved / "app-alpha"));
    EXPECT_FALSE(fs::exists(home.data / "Trash/files/app-alpha"));
    EXPECT_EQ(readFile(keeper), "mine");
    // What went to that disk's Trash is not offered again.
    EXPECT_TRUE(scanner.scan(false, true).empty());
    EXPECT_TRUE(fs::exists(home.documents / "letter.odt"));

    const auto listed = morvantide::testing::trashListOutput(home.home, home.data);
    if (!listed) continue;
    EXPECT_NE(listed->find((moved / "app-alpha").string()), std::string::npos) << *listed;
    EXPECT_NE(listed->find((moved / "app-beta").string()), std::string::npos) << *listed;
  }
}

}  // namespace
}  // namespace morvantide::engine
