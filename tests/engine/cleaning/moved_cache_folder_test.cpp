// A cache folder the user keeps on another disk (a link from ~/.cache, or XDG_CACHE_HOME set
// there) is cleaned where it lies, into that disk's own Trash, where other programs find it too.
// Outside the home a folder is only what the user said it is: there only what is recognisably
// cache is offered, and a folder that mostly holds anything else is not used at all.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <optional>
#include <set>
#include <string>

#include "engine/cleaning/junk_scanner.h"
#include "engine/common/location_profile.h"
#include "platform/freedesktop/freedesktop_trash.h"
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
using morvantide::testing::PrivateTmpfs;
using morvantide::testing::readFile;
using morvantide::testing::TempDir;
using morvantide::testing::writeFile;

constexpr const char* kCacheTag = "Signature: 8a477f597d28d172789f06886806bc55\n# This folder is a cache.\n";

// The relative paths of the items offered below `folder`.
std::set<fs::path> offeredBelow(const std::vector<CleanableItem>& items, const fs::path& folder) {
  std::set<fs::path> found;
  for (const auto& item : items) {
    if (platform::isStrictlyInside(item.url, folder)) found.insert(item.url.lexically_relative(folder));
  }
  return found;
}

TEST(MovedCacheFolder, OffersWhereItLiesWhatARowAShapeOrAMarkNamesAsInPlaceAndNothingElse) {
  struct Case {
    const char* name;
    bool elsewhere;
    bool byLink;
    const char* moved;  // the cache folder, on the disk mounted at "ssd"
  };
  const Case cases[] = {
      {"~/.cache in place", false, false, ""},
      {"~/.cache a link to the other disk", true, true, "ssd/bob-cache"},
      {"XDG_CACHE_HOME on the other disk", true, false, "ssd/bob-cache"},
      // A RAM disk that is the cache folder: its Trash lies in the cache folder and is no cache.
      {"XDG_CACHE_HOME a RAM disk", true, false, "ssd"},
  };
  // What the desktop's applications, the browsers and pip keep, and a folder its program marked.
  const std::set<fs::path> recognised{"thumbnails",     "fontconfig", "mesa_shader_cache",
                                      "tracker3",       "gnome-software", "evolution",
                                      "pip",            "google-chrome/Default",
                                      "mozilla/firefox/k2x8.default-release/cache2", "marked"};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    const LinuxHome home(dir / "home");
    PrivateTmpfs disk(dir / "ssd");
    if (!disk.error().empty()) GTEST_SKIP() << disk.error();
    platform::testing::FakeEnvironment env(home.home);
    env.setUserId(::getuid());
    env.setNow(std::chrono::system_clock::now());
    auto cache = home.cache;
    const auto moved = dir / c.moved;
    if (c.elsewhere) {
      fs::create_directories(moved);
      if (c.byLink) {
        fs::remove_all(home.cache);
        morvantide::testing::makeSymlink(moved, home.cache);
      } else {
        env.setCacheHome(moved);
        cache = moved;
      }
    }
    home.file(cache / "thumbnails/normal/0a1b2c3d.png");
    home.file(cache / "fontconfig/5d8e-le64.cache-8");
    home.file(cache / "mesa_shader_cache/index");
    home.file(cache / "tracker3/files/meta.db");
    home.file(cache / "gnome-software/odrs/ratings.json");
    home.file(cache / "evolution/http/index");
    home.file(cache / "pip/http-v2/a/b/c/0123", 2);
    home.file(cache / "google-chrome/Default/Cache/Cache_Data/data_0");
    home.file(cache / "mozilla/firefox/k2x8.default-release/cache2/entries/9A1C");
    home.file(cache / "marked/blobs/a.bin", 2);
    writeFile(cache / "marked/CACHEDIR.TAG", kCacheTag);
    // An application's own folder that says nothing of what it is.
    home.file(cache / "app-alpha/blobs/a.bin");
    // Marked, but holding what a user keeps: no mark makes a thesis a cache.
    if (c.elsewhere) {
      home.file(cache / "tagged/thesis.pdf");
      writeFile(cache / "tagged/CACHEDIR.TAG", kCacheTag);
    }
    // The disk's other files, and the home's, are no cache.
    const auto keeper = c.elsewhere && moved != dir / "ssd" ? dir / "ssd/projects/notes.md" : home.documents / "notes.md";
    writeFile(keeper, "mine");

    platform::testing::FakeHeldFileProbe held;
    platform::FreedesktopTrash trash(platform::systemFileSystem(), env);
    JunkScanner scanner(platform::systemFileSystem(), env, trash, held, linuxLayout());
    const auto offered = scanner.scan(false, true);
    auto expected = recognised;
    if (!c.elsewhere) expected.insert("app-alpha");
    // Outside the home a row's folder is judged by what it holds, as a folder found by its shape
    // is: the search index's database keeps it where it is.
    if (c.elsewhere) expected.erase("tracker3");
    EXPECT_EQ(offeredBelow(offered, cache), expected);

    EXPECT_TRUE(scanner.clean(offered).empty());
    const auto trashFiles = c.elsewhere ? dir / ("ssd/.Trash-" + std::to_string(::getuid())) / "files"
                                        : home.data / "Trash/files";
    EXPECT_EQ(readFile(trashFiles / "marked/blobs/a.bin").size(), 8192u);
    EXPECT_TRUE(fs::exists(trashFiles / "thumbnails/normal/0a1b2c3d.png"));
    EXPECT_FALSE(fs::exists(cache / "marked"));
    EXPECT_EQ(fs::exists(cache / "app-alpha/blobs/a.bin"), c.elsewhere);
    EXPECT_EQ(fs::exists(cache / "tagged/thesis.pdf"), c.elsewhere);
    if (c.elsewhere) {
      EXPECT_FALSE(fs::exists(home.data / "Trash/files/marked"));
    }
    EXPECT_EQ(readFile(keeper), "mine");
    // What went to that disk's Trash is not offered again.
    EXPECT_TRUE(offeredBelow(scanner.scan(false, true), cache).empty());

    const auto listed = morvantide::testing::trashListOutput(home.home, home.data);
    if (!listed) continue;
    EXPECT_NE(listed->find((c.elsewhere ? moved : home.cache).string() + "/marked"), std::string::npos) << *listed;
  }
}

// A data disk, or a folder of the user's, named as the cache folder by mistake (set in the
// environment, or ~/.cache made a link to it): what it holds is the user's, and not one file of it
// is offered or moved. The start tells why the folder is not used.
TEST(MovedCacheFolder, AFolderThatMostlyHoldsWhatIsNoCacheIsNotUsed) {
  struct Case {
    const char* name;
    const char* folder;  // below the test's folder
    bool disk;           // a file system of its own, mounted there
    bool byLink;         // ~/.cache a link to it, rather than XDG_CACHE_HOME
    const char* setTo;   // XDG_CACHE_HOME, where it names the folder through a link of its own
    std::vector<const char*> files;
  };
  const Case cases[] = {
      {"a data disk set as XDG_CACHE_HOME", "media/bob/DATA", true, false, nullptr,
       {"Photos/2023/IMG_0001.jpg", "thesis.pdf", "backup/home-2024.tar"}},
      {"~/.cache a link to a data disk", "media/bob/DATA", true, true, nullptr,
       {"Photos/2023/IMG_0001.jpg", "thesis.pdf", "backup/home-2024.tar"}},
      {"XDG_CACHE_HOME a link to a folder outside the home", "outside/stuff", false, false, "outside/link",
       {"big-old.iso", "victim/report.odt"}},
      {"XDG_CACHE_HOME a folder outside the home", "outside/cache", false, false, nullptr, {"app/x.bin"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    const LinuxHome home(dir / "home");
    const auto folder = dir / c.folder;
    std::optional<PrivateTmpfs> disk;
    if (c.disk) {
      disk.emplace(folder);
      if (!disk->error().empty()) GTEST_SKIP() << disk->error();
    }
    fs::create_directories(folder);
    for (const auto* file : c.files) writeFile(folder / file, "the user's own");
    // A cache among many other things does not make the folder a cache folder.
    if (c.files.size() > 1) writeFile(folder / "thumbnails/normal/0a1b.png", "a thumbnail");
    platform::testing::FakeEnvironment env(home.home);
    env.setUserId(::getuid());
    env.setNow(std::chrono::system_clock::now());
    fs::path named = folder;
    if (c.byLink) {
      fs::remove_all(home.cache);
      morvantide::testing::makeSymlink(folder, home.cache);
      named = home.cache;
    } else {
      if (c.setTo) {
        named = dir / c.setTo;
        morvantide::testing::makeSymlink(folder, named);
      }
      env.setCacheHome(named);
    }

    const auto bases = BaseFolders::of(platform::systemFileSystem(), env, linuxLayout());
    EXPECT_FALSE(bases.cache);
    EXPECT_TRUE(bases.elsewhere.empty());
    ASSERT_EQ(bases.unused.size(), 1u);
    EXPECT_EQ(bases.unused[0].path, named);
    EXPECT_THAT(bases.unused[0].reason, ::testing::HasSubstr("not recognisably cache"));

    platform::testing::FakeHeldFileProbe held;
    platform::FreedesktopTrash trash(platform::systemFileSystem(), env);
    JunkScanner scanner(platform::systemFileSystem(), env, trash, held, linuxLayout());
    const auto offered = scanner.scan(false, true);
    EXPECT_TRUE(offeredBelow(offered, folder).empty());
    EXPECT_TRUE(offeredBelow(offered, named).empty());
    (void)scanner.clean(offered);
    for (const auto* file : c.files) EXPECT_EQ(readFile(folder / file), "the user's own") << file;
    EXPECT_FALSE(fs::exists(folder / (".Trash-" + std::to_string(::getuid()))));
  }
}

// A data disk used as the cache folder (set in the environment, or ~/.cache a link to its top) on
// which a folder of the user's happens to carry a row's name: it is offered only as a folder found
// by its shape would be, where it holds nothing a user keeps. The caches beside it are offered.
TEST(MovedCacheFolder, AFolderOutsideTheHomeNamedAsARowNamesIsNotOfferedWhileItHoldsWhatAUserKeeps) {
  for (const bool byLink : {false, true}) {
    SCOPED_TRACE(byLink ? "~/.cache a link to the disk" : "XDG_CACHE_HOME the disk");
    TempDir dir;
    const LinuxHome home(dir / "home");
    const auto disk = dir / "media/bob/DATA";
    PrivateTmpfs mount(disk);
    if (!mount.error().empty()) GTEST_SKIP() << mount.error();
    platform::testing::FakeEnvironment env(home.home);
    env.setUserId(::getuid());
    env.setNow(std::chrono::system_clock::now());
    auto named = disk;
    if (byLink) {
      fs::remove_all(home.cache);
      morvantide::testing::makeSymlink(disk, home.cache);
      named = home.cache;
    } else {
      env.setCacheHome(disk);
    }
    home.file(disk / "composer/scores/sonata.pdf");
    home.file(disk / "composer/scores/sonata.mscz");
    home.file(disk / "thumbnails/normal/0a1b.png");
    home.file(disk / "pip/http-v2/a/0123");
    home.file(disk / "go-build/00/0011-a");

    platform::testing::FakeHeldFileProbe held;
    platform::FreedesktopTrash trash(platform::systemFileSystem(), env);
    JunkScanner scanner(platform::systemFileSystem(), env, trash, held, linuxLayout());
    const auto offered = scanner.scan(false, true);
    EXPECT_EQ(offeredBelow(offered, named), (std::set<fs::path>{"thumbnails", "pip", "go-build"}));
    EXPECT_TRUE(scanner.clean(offered).empty());
    EXPECT_TRUE(fs::exists(disk / "composer/scores/sonata.pdf"));
    EXPECT_FALSE(fs::exists(disk / "go-build"));
  }
}

}  // namespace
}  // namespace morvantide::engine
