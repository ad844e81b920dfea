#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <map>

#include "engine/cleaning/junk_scanner.h"
#include "platform/paths.h"
#include "platform/testing/fake_environment.h"
#include "platform/testing/fake_held_file_probe.h"
#include "support/junk_home.h"
#include "support/temp_dir.h"
#include "platform/freedesktop/freedesktop_trash.h"

namespace morvantide::engine {
namespace {

namespace fs = std::filesystem;

class LinuxJunkLocationsTest : public ::testing::Test {
 protected:
  LinuxJunkLocationsTest() : home_(dir_ / "home"), env_(home_.home.home) {
    // Temporary files are offered only when nothing in them changed for a day, and no test can set
    // a change date back: the clock runs two days ahead of the files' change dates instead.
    env_.setNow(std::chrono::system_clock::now() + std::chrono::hours(48));
  }

  // The items of a scan by their paths below home.
  std::map<std::string, CleanableItem> scan(bool deep) {
    std::map<std::string, CleanableItem> items;
    for (auto& item : scanner_.scan(false, deep)) {
      items.emplace(item.url.lexically_relative(home_.home.home).string(), std::move(item));
    }
    return items;
  }

  testing::TempDir dir_;
  testing::JunkHome home_;
  platform::testing::FakeEnvironment env_;
  platform::testing::FakeHeldFileProbe held_;
  platform::FreedesktopTrash trash_{platform::systemFileSystem(), env_};
  JunkScanner scanner_{platform::systemFileSystem(), env_, trash_, held_, linuxLayout()};
};

// Each planted cache, log and temporary file is offered as the item, in the category and the
// scan it belongs to, and nothing else is; what the applications keep is in no item, and is
// still there byte for byte once everything offered has gone to the Trash.
TEST_F(LinuxJunkLocationsTest, EachJunkLocationIsOfferedInItsCategoryAndScanAndEveryKeeperOutlivesTheClean) {
  const auto standard = scan(false);
  const auto deep = scan(true);
  std::map<std::string, CleanCategory> expectedStandard;
  std::map<std::string, CleanCategory> expectedDeep;
  for (const auto& junk : home_.junk) {
    expectedDeep[junk.path] = junk.category;
    if (!junk.deepOnly) expectedStandard[junk.path] = junk.category;
  }
  const auto categories = [](const std::map<std::string, CleanableItem>& items) {
    std::map<std::string, CleanCategory> out;
    for (const auto& [path, item] : items) out[path] = item.category;
    return out;
  };
  EXPECT_EQ(categories(standard), expectedStandard);
  EXPECT_EQ(categories(deep), expectedDeep);

  for (const auto& keeper : home_.keepers) {
    for (const auto& [path, item] : deep) {
      EXPECT_FALSE(platform::isSameOrInside(home_.home.home / keeper, item.url)) << keeper << " in " << path;
    }
  }

  // At least 95% of the planted junk's bytes lie in what the deep scan offers.
  std::int64_t planted = 0;
  std::int64_t found = 0;
  for (const auto& junk : home_.junk) {
    planted += junk.plantedBytes;
    const auto path = home_.home.home / junk.path;
    const bool offered = std::any_of(deep.begin(), deep.end(),
                                     [&](const auto& entry) { return platform::isSameOrInside(path, entry.second.url); });
    if (offered) found += junk.plantedBytes;
  }
  EXPECT_GE(found * 100, planted * 95) << found << " of " << planted << " bytes";

  std::vector<CleanableItem> everything;
  for (const auto& [path, item] : deep) everything.push_back(item);
  EXPECT_THAT(scanner_.clean(everything), ::testing::IsEmpty());
  for (const auto& junk : home_.junk) EXPECT_FALSE(fs::exists(home_.home.home / junk.path)) << junk.path;
  for (const auto& keeper : home_.keepers) {
    EXPECT_EQ(testing::readFile(home_.home.home / keeper), keeper);
  }
  EXPECT_THAT(scan(true), ::testing::IsEmpty());
}

// A folder a row names that is a link, or lies behind one, is not the application's own: Wine
// links a prefix's user folders into the home, and a user may link a Snap's revision, its cache,
// Steam's shader cache, an application's folder or its cache anywhere. Nothing reached through
// such a link is offered or moved.
TEST_F(LinuxJunkLocationsTest, NothingIsOfferedThroughALinkInAFolderARowNames) {
  const auto& root = home_.home.home;
  std::vector<fs::path> keepers;
  const auto keep = [&](const fs::path& path) {
    testing::writeFile(root / path, path.string());
    home_.home.backdate(root / path);
    keepers.push_back(root / path);
  };
  keep("Documents/report.odt");
  keep("Documents/Work/plan.odt");
  keep("projects/code-data/.cache/index.db");
  keep("Games/SteamLibrary/steamapps/common/Portal/portal.vpk");
  keep("projects/tool/tool.conf");
  keep("projects/tool/cache/index.db");
  struct Link {
    const char* link;
    const char* target;
  };
  const Link links[] = {
      {".wine-links/drive_c/users/bob/Temp", "Documents"},
      {".wine-links/drive_c/windows/temp", "Documents/Work"},
      {".local/share/wineprefixes/game/drive_c/users/bob/AppData/Local/Temp", "Documents"},
      {"snap/code/151", "projects/code-data"},
      {"snap/linked/common/.cache", "Documents"},
      {".local/share/Steam/steamapps/shadercache", "Games/SteamLibrary/steamapps/common"},
      {".tool", "projects/tool"},
      {".config/tool", "projects/tool"},
      {".kube/cache", "projects/tool/cache"},
  };
  for (const auto& [link, target] : links) {
    fs::create_directories((root / link).parent_path());
    fs::remove_all(root / link);
    testing::makeSymlink(root / target, root / link);
  }

  std::vector<CleanableItem> offered;
  for (auto& [path, item] : scan(true)) {
    for (const auto& keeper : keepers) {
      EXPECT_FALSE(platform::isSameOrInside(keeper, item.url)) << keeper << " offered as " << path;
      EXPECT_FALSE(platform::isSameOrInside(keeper, platform::physicalPath(platform::systemFileSystem(), item.url)))
          << keeper << " offered through " << path;
    }
    offered.push_back(std::move(item));
  }
  scanner_.clean(offered);
  for (const auto& keeper : keepers) EXPECT_EQ(testing::readFile(keeper), keeper.lexically_relative(root).string());
}

// A user folder set in the settings or the data folder is the user's, whatever it holds: no
// application's folder, although the settings folder may hold none.
TEST_F(LinuxJunkLocationsTest, AUserFolderInTheSettingsOrDataFolderIsNoApplicationsFolder) {
  const auto& root = home_.home.home;
  testing::writeFile(home_.home.config / "user-dirs.dirs",
                     "XDG_MUSIC_DIR=\"$HOME/.config/Music\"\nXDG_PICTURES_DIR=\"$HOME/.local/share/Photos\"\n");
  const std::string keepers[] = {".config/Music/playlist.m3u", ".config/Music/cache/mix.flac",
                                 ".local/share/Photos/index.txt", ".local/share/Photos/Cache/holiday.jpg"};
  for (const auto& keeper : keepers) {
    testing::writeFile(root / keeper, keeper);
    home_.home.backdate(root / keeper);
  }

  std::vector<CleanableItem> offered;
  for (auto& [path, item] : scan(true)) {
    for (const auto& keeper : keepers) EXPECT_FALSE(platform::isSameOrInside(root / keeper, item.url)) << keeper;
    offered.push_back(std::move(item));
  }
  scanner_.clean(offered);
  for (const auto& keeper : keepers) EXPECT_EQ(testing::readFile(root / keeper), keeper);
}

// A folder the scan found real and made a link before the clean hands the move nothing of where
// it points: Wine's Temp, as an update of the prefix links it into the user's Documents.
TEST_F(LinuxJunkLocationsTest, AFolderMadeALinkAfterTheScanHandsTheCleanNothingOfWhereItPoints) {
  const auto& root = home_.home.home;
  const std::string offered = ".wine/drive_c/users/bob/Temp/setup.tmp";
  const auto items = scan(false);
  ASSERT_TRUE(items.contains(offered));
  const auto document = home_.home.documents / "setup.tmp";
  testing::writeFile(document, "the user's own");
  fs::rename(root / ".wine/drive_c/users/bob/Temp", root / "old-temp");
  testing::makeSymlink(home_.home.documents, root / ".wine/drive_c/users/bob/Temp");

  EXPECT_EQ(scanner_.clean({items.at(offered)}).size(), 1u);
  EXPECT_EQ(testing::readFile(document), "the user's own");
}

}  // namespace
}  // namespace morvantide::engine
