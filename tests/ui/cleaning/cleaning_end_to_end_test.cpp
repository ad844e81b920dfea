// Smart Clean over the real engines on a fixture home: the junk scanner, the scan coordinator,
// the freedesktop Trash and the cleanup history store.
#include <gtest/gtest.h>

#include <set>

#include "app/app_navigator.h"
#include "engine/common/location_profile.h"
#include "platform/trash.h"
#include "support/temp_dir.h"
#include "ui/cleaning/junk_clean_test_support.h"
#include "ui/cleaning/smart_clean_view.h"

namespace morvantide::ui {
namespace {

using morvantide::testing::waitUntil;
using Names = std::vector<std::string>;

// Lists only the direct entries. A folder that does not exist yields an empty set, so an uncreated
// Trash compares as empty instead of throwing.
std::set<std::string> entriesOf(const std::filesystem::path& folder) {
  std::set<std::string> names;
  if (!std::filesystem::exists(folder)) return names;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) names.insert(entry.path().filename().string());
  return names;
}

// The three folders hold 600,000, 1,200,000 and 300,000 bytes. Rows start selected here, so tick
// clears the music row and the move takes the other two.
TEST(CleaningEndToEnd, SmartCleanFindsTheHomesJunkAndMovesExactlyTheTickedItemsToTheTrash) {
  morvantide::testing::AppFixture fixture;
  const auto home = fixture.home().path();
  const auto editor = home / "Library/Caches/com.example.editor";
  const auto music = home / "Library/Caches/com.example.music";
  const auto mailLogs = home / "Library/Logs/com.example.mail";
  morvantide::testing::writeFileOfSize(editor / "Cache.db", 600'000);
  morvantide::testing::writeFileOfSize(music / "artwork.cache", 1'200'000);
  morvantide::testing::writeFileOfSize(mailLogs / "mail.log", 300'000);
  // Three days old, so that safe mode (on by default) lets them through.
  const auto old = fixture.environment().now() - std::chrono::hours(72);
  // The folders are aged too, since writing the files refreshed their modification times.
  for (const auto& path :
       {editor / "Cache.db", music / "artwork.cache", mailLogs / "mail.log", editor, music, mailLogs}) {
    morvantide::testing::setModificationTime(path, old);
  }

  app::AppNavigator navigator;
  SmartCleanView view(fixture.screenServices(), navigator);
  view.show();
  testing::JunkCleanProbe screen(view);
  // The 30-second limit allows for a real scan over the fixture home.
  ASSERT_TRUE(waitUntil([&] { return !view.isScanning(); }, 30000));
  EXPECT_EQ(screen.state(), QStringLiteral("resultsView"));
  const auto rows = screen.rows();
  const std::set<std::string> listed(rows.begin(), rows.end());
  EXPECT_EQ(rows.size(), 3u);
  // Each folder found is one row, named by its last path component.
  EXPECT_EQ(listed, (std::set<std::string>{"com.example.editor", "com.example.music", "com.example.mail"}));

  screen.tick("com.example.music");
  screen.click("moveToTrashButton");
  ASSERT_TRUE(waitUntil([&] { return !view.isCleaning(); }, 30000));

  const auto trash = platform::homeTrashDirectory(fixture.environment());
  // Each entry in the freedesktop Trash sits in files/, with a matching .trashinfo record in
  // info/.
  EXPECT_EQ(entriesOf(trash / "files"), (std::set<std::string>{"com.example.editor", "com.example.mail"}));
  EXPECT_EQ(entriesOf(trash / "info"),
            (std::set<std::string>{"com.example.editor.trashinfo", "com.example.mail.trashinfo"}));
  EXPECT_FALSE(std::filesystem::exists(editor));
  EXPECT_FALSE(std::filesystem::exists(mailLogs));
  EXPECT_TRUE(std::filesystem::exists(music / "artwork.cache"));
  // After the move, only the row left unselected remains.
  EXPECT_EQ(screen.rows(), Names{"com.example.music"});

  const auto entries = fixture.services().cleanupHistory().recentEntries();
  ASSERT_EQ(entries.size(), 1u);
  EXPECT_EQ(entries[0].source, "Smart Clean");
  // In the order the scan found them: the larger first.
  EXPECT_EQ(entries[0].itemNames, (Names{editor.string(), mailLogs.string()}));
  EXPECT_EQ(entries[0].totalBytes, view.lastCleanedBytes());
  // More than 900,000, the content bytes of the two moved files alone.
  EXPECT_GT(entries[0].totalBytes, 900'000);
}

// On a Linux home, each row says whose it is as the desktop's menus and the browsers' names call
// it, and the rows left after a move keep their names.
TEST(CleaningEndToEnd, SmartCleanNamesEachLinuxCacheAfterItsApplicationAndKeepsTheNamesAfterAMove) {
  morvantide::testing::AppFixture fixture(
      {"morvantide"}, [](app::PlatformServices& platform) { platform.locations = &engine::linuxLayout(); });
  // The desktop session maps vlc.desktop to a display name, which the vlc cache row takes.
  fixture.desktopSession().addApplicationName("vlc.desktop", "VLC media player");
  const auto cache = fixture.home().path() / ".cache";
  const auto old = fixture.environment().now() - std::chrono::hours(72);
  for (const auto& file : {cache / "vlc/art/a.jpg", cache / "google-chrome/Default/Cache/data_0",
                           cache / "chromium/Default/Cache/data_0", cache / "chromium/Profile 1/Cache/data_0"}) {
    morvantide::testing::writeFileOfSize(file, 200'000);
    // Ages the file and every folder between it and .cache, stopping before .cache itself.
    for (auto path = file; path != cache; path = path.parent_path()) morvantide::testing::setModificationTime(path, old);
  }

  app::AppNavigator navigator;
  SmartCleanView view(fixture.screenServices(), navigator);
  view.show();
  testing::JunkCleanProbe screen(view);
  ASSERT_TRUE(waitUntil([&] { return !view.isScanning(); }, 30000));
  const auto rows = screen.rows();
  // Browser caches split into one row per profile, named browser, U+203A, then profile.
  EXPECT_EQ(std::set<std::string>(rows.begin(), rows.end()),
            (std::set<std::string>{"VLC media player", "Google Chrome \u203a Default", "Chromium \u203a Default",
                                   "Chromium \u203a Profile 1"}));

  // Clearing these three leaves only the Google Chrome profile selected for the move.
  for (const auto* name : {"VLC media player", "Chromium \u203a Default", "Chromium \u203a Profile 1"}) screen.tick(name);
  screen.click("moveToTrashButton");
  ASSERT_TRUE(waitUntil([&] { return !view.isCleaning(); }, 30000));
  const auto left = screen.rows();
  // The remaining rows still carry their application and profile names after the list is rebuilt.
  EXPECT_EQ(std::set<std::string>(left.begin(), left.end()),
            (std::set<std::string>{"VLC media player", "Chromium \u203a Default", "Chromium \u203a Profile 1"}));
}

}  // namespace
}  // namespace morvantide::ui
