/*
 * Checks how the user-dirs.dirs text becomes UserFolders paths, first by parsing strings directly
 * and then by reading the file from disk. The table test parses each text with "/home/bob" as home
 * and compares one member chosen per case. The second test grows one folder step by step: no file,
 * a LinuxHome's file, a failing open, then an oversized file. Every failure must give back
 * defaultUserFolders.
 */
#include "platform/freedesktop/user_folders.h"

#include <gtest/gtest.h>

#include "platform/testing/faulty_file_system.h"
#include "support/linux_home.h"
#include "support/temp_dir.h"

namespace morvantide::platform {
namespace {

using morvantide::testing::LinuxHome;
using morvantide::testing::TempDir;
using morvantide::testing::writeFile;

TEST(UserFolders, ReadsTheFileAsTheShellDoesAndKeepsTheEnglishNamesOfWhatItLeavesOut) {
  struct Case {
    const char* text;
    // A pointer to a data member, so one table can check a different UserFolders field in each
    // row.
    std::filesystem::path UserFolders::*folder;
    const char* expected;
  };
  const Case cases[] = {
      {"XDG_DOWNLOAD_DIR=\"$HOME/T\u00e9l\u00e9chargements\"\n", &UserFolders::downloads,
       "/home/bob/T\u00e9l\u00e9chargements"},
      {"  XDG_VIDEOS_DIR=\"$HOME/\u0412\u0438\u0434\u0435\u043e\"  # videos\n", &UserFolders::videos,
       "/home/bob/\u0412\u0438\u0434\u0435\u043e"},
      {"XDG_DESKTOP_DIR=$HOME/Desk\\ top\n", &UserFolders::desktop, "/home/bob/Desk top"},
      {"XDG_DESKTOP_DIR=\"$HOME/say \\\"hi\\\"\"\n", &UserFolders::desktop, "/home/bob/say \"hi\""},
      {"XDG_MUSIC_DIR=\"/srv/music/\"\n", &UserFolders::music, "/srv/music"},
      // Switched off: the home folder itself.
      {"XDG_MUSIC_DIR=\"$HOME/\"\n", &UserFolders::music, "/home/bob"},
      {"XDG_MUSIC_DIR=\"$HOME\"\n", &UserFolders::music, "/home/bob"},
      // Values the rules do not take keep the English name: relative, another variable, an open
      // quote, a comment, another key.
      {"XDG_PICTURES_DIR=\"Pictures2\"\n", &UserFolders::pictures, "/home/bob/Pictures"},
      {"XDG_PICTURES_DIR=\"$HOMEWORK/x\"\n", &UserFolders::pictures, "/home/bob/Pictures"},
      {"XDG_PICTURES_DIR=\"$HOME/x\n", &UserFolders::pictures, "/home/bob/Pictures"},
      {"# XDG_PICTURES_DIR=\"$HOME/x\"\n", &UserFolders::pictures, "/home/bob/Pictures"},
      {"XDG_TEMPLATES_DIR=\"$HOME/x\"\n", &UserFolders::documents, "/home/bob/Documents"},
      {"", &UserFolders::videos, "/home/bob/Videos"},
      // The last line of a key wins.
      {"XDG_DOCUMENTS_DIR=\"$HOME/a\"\nXDG_DOCUMENTS_DIR=\"$HOME/b\"", &UserFolders::documents, "/home/bob/b"},
      // ".." is taken lexically, like every path here.
      {"XDG_DOCUMENTS_DIR=\"$HOME/../alice/Docs\"\n", &UserFolders::documents, "/home/alice/Docs"},
  };
  for (const auto& [text, folder, expected] : cases) {
    EXPECT_EQ(parseUserFolders(text, "/home/bob").*folder, std::filesystem::path(expected)) << text;
  }
}

TEST(UserFolders, AMissingUnreadableOrOversizedFileGivesTheEnglishNames) {
  TempDir dir;
  const auto home = dir / "home";
  const auto config = home / ".config";
  // Worked out before anything exists under home, so later results can be compared against the
  // pure fallback.
  const auto english = defaultUserFolders(home);
  EXPECT_EQ(english.videos, home / "Videos");
  // No user-dirs.dirs exists yet under config, so reading falls back.
  EXPECT_EQ(readUserFolders(systemFileSystem(), config, home), english);

  const LinuxHome french(home);
  EXPECT_EQ(readUserFolders(systemFileSystem(), config, home),
            (UserFolders{french.desktop, french.documents, french.downloads, french.pictures, french.videos, home}));

  testing::FaultyFileSystem faulty;
  faulty.fail(testing::FsOperation::open, config / "user-dirs.dirs");
  // The file that just gave the LinuxHome's folders is still on disk, so only the injected open
  // failure can turn the result back to the fallback names.
  EXPECT_EQ(readUserFolders(faulty, config, home), english);

  // The valid videos line plus maxUserDirsFileBytes padding bytes exceeds the limit by the line's
  // length.
  writeFile(config / "user-dirs.dirs", "XDG_VIDEOS_DIR=\"$HOME/Films\"\n" +
                                                    std::string(maxUserDirsFileBytes, '#'));
  // Even videos keeps "Videos", so an oversized file is dropped whole rather than read up to the
  // limit.
  EXPECT_EQ(readUserFolders(systemFileSystem(), config, home), english);
}

}  // namespace
}  // namespace morvantide::platform
