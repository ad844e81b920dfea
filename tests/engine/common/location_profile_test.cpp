#include "engine/common/location_profile.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <optional>

#include "engine/common/locations.h"
#include "platform/paths.h"
#include "platform/testing/fake_environment.h"
#include "support/linux_home.h"
#include "support/temp_dir.h"

namespace morvantide::engine {
namespace {

namespace fs = std::filesystem;
using enum CleanCategory;
using ::testing::ElementsAre;

// The one path a layout's location names on a home, its patterns as written: relative to home,
// or to the temporary folder ("$TMPDIR/..."), or absolute.
std::string located(const BaseFolders& bases, const Location& location) {
  auto path = locate(bases, location);
  if (!path) return "(none)";
  *path = platform::standardPath(*path);
  if (platform::isStrictlyInside(*path, bases.home)) return path->lexically_relative(bases.home).string();
  if (bases.temporary && *path == *bases.temporary) return "$TMPDIR";
  return path->string();
}

const JunkRow* rowAt(const LocationProfile& profile, const BaseFolders& bases, const std::string& path) {
  const auto found = std::find_if(profile.junk.begin(), profile.junk.end(),
                                  [&](const JunkRow& row) { return located(bases, row.location) == path; });
  return found == profile.junk.end() ? nullptr : &*found;
}

class LocationProfileTest : public ::testing::Test {
 protected:
  LocationProfileTest() : xdgHome_(dir_ / "linux"), env_(dir_ / "linux") {
    mac_ = BaseFolders::inHome(dir_ / "mac");
    mac_.temporary = dir_ / "tmp";
    env_.setTemporaryDirectory((dir_ / "tmp").string() + "/");
    bases_ = BaseFolders::of(platform::systemFileSystem(), env_, linuxLayout());
  }

  morvantide::testing::TempDir dir_;
  morvantide::testing::LinuxHome xdgHome_;
  platform::testing::FakeEnvironment env_;
  BaseFolders mac_;
  BaseFolders bases_;
};

TEST_F(LocationProfileTest, EachLocationOfTheMacLayoutHasItsLinuxCounterpartOrNone) {
  struct Case {
    const char* mac;        // below the Mac home
    const char* xdg;        // below the Linux home; "" where Linux has no counterpart
    bool onlyDeep = false;  // Linux offers it in a deep scan only
  };
  const Case junk[] = {
      {"Library/Caches", ".cache"},
      {"Library/Logs", ".local/state/*.log"},
      {"Library/Developer/Xcode/DerivedData", ".cache/ccache", true},
      {"Library/Developer/Xcode/Archives", ""},
      {".npm/_cacache", ".npm/_cacache"},
      {"Library/Caches/Homebrew", ""},
      {".cache/pip", ".cache/pip"},
      {"$TMPDIR", "$TMPDIR"},
      {"Library/Caches/com.apple.Safari", ""},
      {"Library/Safari/LocalStorage", ""},
      {"Library/Caches/com.apple.Safari/WebKitCache", ""},
      {"Library/Caches/Google/Chrome", ".cache/google-chrome"},
      {"Library/Application Support/Google/Chrome/Default/Service Worker/CacheStorage",
       ".config/google-chrome/*/Service Worker/CacheStorage"},
      {"Library/Caches/Microsoft Edge", ".cache/microsoft-edge"},
      {"Library/Application Support/Firefox/Profiles/*/cache2", ".cache/mozilla/firefox/*/cache2"},
      {"/Library/Caches", ""},
      {"/Library/Logs", ""},
      {"/Library/Logs/DiagnosticReports", ""},
      {".cache/yarn", ".cache/yarn"},
      {"Library/Caches/CocoaPods", ""},
      {".gradle/caches", ".gradle/caches"},
      {"Library/Caches/org.swift.swiftpm", ""},
      {"Library/Developer/CoreSimulator/Caches", ""},
      {"Library/Developer/Xcode/iOS DeviceSupport", ""},
      {".android/cache", ".android/cache"},
      {"Library/Application Support/Code/Cache", ".config/Code/Cache"},
      {"Library/Application Support/Code/CachedData", ".config/Code/CachedData"},
      {"Library/Application Support/Cursor/Cache", ".config/Cursor/Cache"},
  };
  ASSERT_EQ(macOSLayout().junk.size(), std::size(junk));
  for (std::size_t i = 0; i < std::size(junk); ++i) {
    const auto& mac = macOSLayout().junk[i];
    ASSERT_EQ(located(mac_, mac.location), junk[i].mac);
    if (*junk[i].xdg == '\0') continue;
    const auto* counterpart = rowAt(linuxLayout(), bases_, junk[i].xdg);
    ASSERT_NE(counterpart, nullptr) << junk[i].xdg;
    EXPECT_EQ(counterpart->category, mac.category) << junk[i].xdg;
    EXPECT_EQ(counterpart->scope, junk[i].onlyDeep ? RowScope::deep : mac.scope) << junk[i].xdg;
  }
  // Roots without a counterpart are not there at all: nothing of Xcode's archives, nothing of the
  // system's shared folders; the build caches come with a deep scan only.
  for (const auto& row : linuxLayout().junk) {
    EXPECT_NE(row.category, xcodeArchives);
    EXPECT_NE(row.scope, RowScope::systemWide);
    if (row.category == xcodeDerivedData) {
      EXPECT_EQ(row.scope, RowScope::deep) << row.location.path;
    }
  }

  // The user's folders: Movies is Videos, and each is where user-dirs.dirs puts it; Music is
  // switched off there, so it is no content folder. Mail keeps no files on Linux.
  EXPECT_THAT(contentFolders(macOSLayout(), mac_),
              ElementsAre(mac_.home / "Desktop", mac_.home / "Documents", mac_.home / "Downloads",
                          mac_.home / "Pictures", mac_.home / "Movies", mac_.home / "Music"));
  EXPECT_THAT(contentFolders(linuxLayout(), bases_),
              ElementsAre(xdgHome_.desktop, xdgHome_.documents, xdgHome_.downloads, xdgHome_.pictures, xdgHome_.videos));
  EXPECT_EQ(located(mac_, *macOSLayout().mail), "Library/Mail");
  EXPECT_EQ(linuxLayout().mail, std::nullopt);
  EXPECT_EQ(locate(bases_, linuxLayout().downloads), xdgHome_.downloads);
  EXPECT_EQ(locate(bases_, linuxLayout().desktop), xdgHome_.desktop);
  std::vector<std::string> watched;
  for (const auto& folder : linuxLayout().watchedFolders) watched.push_back(located(bases_, folder.location));
  EXPECT_THAT(watched, ElementsAre(".local/state", "T\u00e9l\u00e9chargements"));
}

TEST_F(LocationProfileTest, BaseFoldersComeFromTheEnvironmentAndNeverStandForHome) {
  EXPECT_EQ(bases_.cache, xdgHome_.cache);
  EXPECT_EQ(bases_.state, xdgHome_.state);
  EXPECT_EQ(bases_.temporary, dir_ / "tmp");
  EXPECT_EQ(bases_.runtime, std::nullopt);
  EXPECT_EQ(bases_.folder(BaseFolder::videos), xdgHome_.videos);

  // An XDG folder set to home or above it would make the user's own files a cache.
  env_.setCacheHome(xdgHome_.home);
  env_.setStateHome(dir_.path());
  env_.setRuntimeDirectory("/");
  const auto odd = BaseFolders::of(platform::systemFileSystem(), env_, linuxLayout());
  EXPECT_EQ(odd.cache, std::nullopt);
  EXPECT_EQ(odd.state, std::nullopt);
  EXPECT_EQ(odd.runtime, std::nullopt);
  EXPECT_EQ(locate(odd, {BaseFolder::cache, "pip"}), std::nullopt);
  EXPECT_TRUE(expand(platform::systemFileSystem(), odd, {BaseFolder::cache, ""}).empty());
}

// A cache or state folder whose entries would be another folder's, a protected place's or the
// user's own is not used, and the reason is kept for the user.
TEST_F(LocationProfileTest, ACacheOrStateFolderIsUsedOnlyWhereItOverlapsNothingElse) {
  const auto& h = xdgHome_;
  morvantide::testing::makeDirectory(dir_ / "elsewhere");
  morvantide::testing::makeSymlink(dir_ / "elsewhere", h.home / ".cache-out");
  morvantide::testing::makeDirectory(dir_ / "shared");
  fs::permissions(dir_ / "shared", fs::perms::all | fs::perms::sticky_bit);
  morvantide::testing::writeFile(h.home / ".cache-file", "");
  struct Case {
    const char* name;
    BaseFolder base;
    fs::path folder;
    const char* reason;  // "" where the folder is used
    std::uint32_t userId = ::getuid();
  };
  const Case cases[] = {
      {"its default", BaseFolder::cache, h.cache, ""},
      {"the data folder", BaseFolder::cache, h.data, "it is the data folder"},
      {"above the data folder", BaseFolder::cache, h.home / ".local", "it holds the data folder"},
      {"inside the data folder", BaseFolder::cache, h.data / "cache", "it lies inside the data folder"},
      {"the settings folder", BaseFolder::state, h.config, "it is the settings folder"},
      {"inside the settings folder", BaseFolder::cache, h.config / "cache", "it lies inside the settings folder"},
      {"the cache folder", BaseFolder::state, h.cache, "it is the cache folder"},
      {"a user folder", BaseFolder::cache, h.documents, "it is the Documents folder"},
      {"inside a user folder", BaseFolder::state, h.downloads / "state", "it lies inside the Downloads folder"},
      {"inside a key folder", BaseFolder::cache, h.home / ".ssh/cache", "it is a protected place"},
      {"holding a wallet", BaseFolder::state, h.home / ".kde", "it holds a protected place"},
      {"a state folder linked out of home", BaseFolder::state, h.home / ".cache-out", "it lies outside the home folder"},
      {"a file", BaseFolder::state, h.home / ".cache-file", "it is not a folder"},
      // A cache folder the user keeps on another disk or a RAM disk is used where it lies, when it
      // is a folder of the user's own that is no system folder and holds nothing of the home.
      {"a cache folder linked out of home", BaseFolder::cache, h.home / ".cache-out", ""},
      {"a cache folder set out of home", BaseFolder::cache, dir_ / "elsewhere", ""},
      {"a cache folder out of home that is missing", BaseFolder::cache, h.home / "../alice/.cache",
       "it lies outside the home folder and is no folder"},
      {"another user's cache folder", BaseFolder::cache, dir_ / "elsewhere", "it lies outside the home folder and is not yours",
       ::getuid() + 1},
      {"a cache folder others may write in", BaseFolder::cache, dir_ / "shared",
       "it lies outside the home folder and others may write in it"},
      {"a folder right below the root", BaseFolder::cache, "/srv", "it is a folder of the system", 0},
      {"a folder of the system", BaseFolder::cache, "/usr/share", "it is a folder of the system", 0},
      {"the system's variable data", BaseFolder::cache, "/var/cache", "it is a folder of the system", 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    platform::testing::FakeEnvironment env(h.home);
    env.setUserId(c.userId);
    (c.base == BaseFolder::cache ? env.setCacheHome(c.folder) : env.setStateHome(c.folder));
    const auto bases = BaseFolders::of(platform::systemFileSystem(), env, linuxLayout());
    if (std::string(c.reason).empty()) {
      EXPECT_EQ(bases.folder(c.base), platform::standardPath(c.folder));
      EXPECT_TRUE(bases.unused.empty());
      if (c.folder.string().find(".cache-out") != std::string::npos || c.folder == dir_ / "elsewhere") {
        EXPECT_THAT(bases.elsewhere, ElementsAre(ElsewhereFolder{c.base, platform::standardPath(c.folder), dir_ / "elsewhere"}));
      } else {
        EXPECT_TRUE(bases.elsewhere.empty());
      }
      continue;
    }
    EXPECT_EQ(bases.folder(c.base), std::nullopt);
    EXPECT_TRUE(bases.elsewhere.empty());
    EXPECT_THAT(bases.unused, ::testing::Contains(UnusedFolder{c.base, platform::standardPath(c.folder), c.reason}));
  }
}

// A user folder is used only where, links resolved, it is a folder inside the home that is no
// protected place and holds none; one that is not is none, for every search that reads it.
TEST_F(LocationProfileTest, AUserFolderIsUsedOnlyWhereItIsTheUsersOwn) {
  const auto& h = xdgHome_;
  morvantide::testing::makeDirectory(dir_ / "alice/Downloads");
  morvantide::testing::makeSymlink(dir_ / "alice/Downloads", h.home / "Shared");
  morvantide::testing::makeDirectory(h.home / "Archive/2024");
  morvantide::testing::makeSymlink(h.home / "Archive", h.home / "Old");
  struct Case {
    const char* value;    // XDG_DOWNLOAD_DIR as user-dirs.dirs sets it
    fs::path downloads;   // none where it is not used
    const char* reason;
  };
  const Case cases[] = {
      {"$HOME/.ssh", {}, "it is a protected place"},
      {"$HOME/.config", {}, "it is a protected place"},
      {"$HOME/.local/share", {}, "it holds a protected place"},
      {"$HOME/../alice/Downloads", {}, "it lies outside the home folder"},
      {"$HOME/Shared", {}, "it lies outside the home folder"},
      {"$HOME/.config/user-dirs.dirs", {}, "it is not a folder"},
      {"$HOME/Old/2024", h.home / "Old/2024", ""},
      {"$HOME/Later", h.home / "Later", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.value);
    morvantide::testing::writeFile(h.config / "user-dirs.dirs", "XDG_DOWNLOAD_DIR=\"" + std::string(c.value) + "\"\n");
    const auto bases = BaseFolders::of(platform::systemFileSystem(), env_, linuxLayout());
    const auto downloads = locate(bases, linuxLayout().downloads);
    if (c.downloads.empty()) {
      EXPECT_EQ(downloads, std::nullopt);
      ASSERT_EQ(bases.unused.size(), 1u);
      EXPECT_EQ(bases.unused[0].base, BaseFolder::downloads);
      EXPECT_EQ(bases.unused[0].reason, c.reason);
      EXPECT_THAT(contentFolders(linuxLayout(), bases), ::testing::Not(::testing::Contains(bases.unused[0].path)));
    } else {
      EXPECT_EQ(downloads, c.downloads);
      EXPECT_TRUE(bases.unused.empty());
    }
  }
}

// "Restore to Desktop" writes only into a Desktop of the user's own: otherwise into ~/Desktop,
// made when missing, and never through a ~/Desktop that is a link or a file.
TEST_F(LocationProfileTest, RestoresIntoTheUsersOwnDesktopOrIntoHomeDesktop) {
  const auto& h = xdgHome_;
  const auto& fs = platform::systemFileSystem();
  const auto fallback = h.home / "Desktop";
  morvantide::testing::makeDirectory(dir_ / "alice/Downloads");
  morvantide::testing::makeSymlink(dir_ / "alice/Downloads", h.home / "Shared");
  const auto restoreInto = [&](const std::string& value) {
    morvantide::testing::writeFile(h.config / "user-dirs.dirs", "XDG_DESKTOP_DIR=\"" + value + "\"\n");
    return restoreFolder(fs, linuxLayout(), BaseFolders::of(fs, env_, linuxLayout()));
  };
  const auto into = restoreInto("$HOME/Bureau");
  ASSERT_TRUE(into.ok());
  EXPECT_EQ(*into, h.desktop);
  EXPECT_FALSE(fs::exists(fallback));
  for (const auto* value : {"$HOME/.ssh", "$HOME/.config", "$HOME/.local/share", "$HOME/../alice/Downloads",
                            "$HOME/Shared", "$HOME/Missing", "$HOME/"}) {
    SCOPED_TRACE(value);
    const auto folder = restoreInto(value);
    ASSERT_TRUE(folder.ok()) << folder.error().message;
    EXPECT_EQ(*folder, fallback);
    EXPECT_TRUE(fs::is_directory(fs::symlink_status(fallback)));
    fs::remove(fallback);
  }

  // A ~/Desktop that is a link (wherever it leads) or a file is not written through.
  morvantide::testing::makeSymlink(h.home / ".ssh", fallback);
  auto refused = restoreInto("$HOME/.ssh");
  ASSERT_FALSE(refused.ok());
  EXPECT_EQ(refused.error().message, fallback.string() + " is a link: nothing is restored through it");
  fs::remove(fallback);
  morvantide::testing::writeFile(fallback, "");
  refused = restoreInto("$HOME/.ssh");
  ASSERT_FALSE(refused.ok());
  EXPECT_EQ(refused.error().message, fallback.string() + " is not a folder");
}

TEST_F(LocationProfileTest, PatternsMatchEveryEntryOfTheirFolderHiddenOnesAndFilesIncluded) {
  const auto profiles = xdgHome_.cache / "mozilla/firefox";
  morvantide::testing::writeFile(profiles / "profiles.ini", "");
  morvantide::testing::makeDirectory(profiles / "abc.default-release");
  morvantide::testing::makeDirectory(profiles / ".hidden");
  const auto& fs = platform::systemFileSystem();
  EXPECT_THAT(expand(fs, bases_, {BaseFolder::cache, "mozilla/firefox/*/cache2"}),
              ElementsAre(profiles / ".hidden/cache2", profiles / "abc.default-release/cache2",
                          profiles / "profiles.ini/cache2"));
  EXPECT_THAT(expand(fs, bases_, {BaseFolder::cache, "mozilla/firefox/*.ini"}), ElementsAre(profiles / "profiles.ini"));
  // A folder that cannot be listed matches nothing; a name without a pattern need not exist.
  EXPECT_TRUE(expand(fs, bases_, {BaseFolder::cache, "missing/*/cache2"}).empty());
  EXPECT_THAT(expand(fs, bases_, {BaseFolder::cache, "missing/cache2"}), ElementsAre(xdgHome_.cache / "missing/cache2"));

  EXPECT_TRUE(isSameOrInsidePattern("/h/.var/app/org.x/config/a", "/h/.var/app/*/config"));
  EXPECT_TRUE(isSameOrInsidePattern("/h/.var/app/org.x/config", "/h/.var/app/*/config"));
  EXPECT_FALSE(isSameOrInsidePattern("/h/.var/app/org.x/configs", "/h/.var/app/*/config"));
  EXPECT_FALSE(isSameOrInsidePattern("/h/.var/app", "/h/.var/app/*/config"));
}

}  // namespace
}  // namespace morvantide::engine
