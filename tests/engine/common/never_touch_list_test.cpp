#include "engine/common/never_touch_list.h"

#include <gtest/gtest.h>

#include "engine/cleaning/junk_scanner.h"
#include "engine/common/safety_policy.h"
#include "engine/storage/storage_scanner.h"
#include "platform/freedesktop/freedesktop_trash.h"
#include "platform/paths.h"
#include "platform/testing/fake_environment.h"
#include "platform/testing/fake_held_file_probe.h"
#include "platform/testing/recording_audit_log.h"
#include "support/linux_home.h"
#include "support/shown_item.h"
#include "support/temp_dir.h"

namespace morvantide::engine {
namespace {

namespace fs = std::filesystem;
using morvantide::testing::LinuxHome;
using morvantide::testing::TempDir;

// Every move of every cleaning feature passes the layout's never-touch list: on a Linux home,
// with what it protects planted where the rows and the user folders reach, nothing of it is
// offered by any scan, moved by a junk clean or moved by the storage tools.
class NeverTouchListTest : public ::testing::Test {
 protected:
  NeverTouchListTest() : home_(dir_ / "home"), env_(home_.home) {
    env_.setNow(std::chrono::system_clock::now());
    env_.setTemporaryDirectory((dir_ / "tmp").string() + "/");
    // The runtime folder below the temporary folder, so that the temporary files' row reaches it.
    env_.setRuntimeDirectory(dir_ / "tmp/run");
  }

  bool offeredBySomeScan(const fs::path& path) {
    for (const bool deep : {false, true}) {
      for (const auto& item : junk_.scan(false, deep)) {
        if (platform::isSameOrInside(path, item.url) || platform::isSameOrInside(item.url, path)) return true;
      }
    }
    return false;
  }

  TempDir dir_;
  LinuxHome home_;
  platform::testing::FakeEnvironment env_;
  const platform::FileSystem& fs_ = platform::systemFileSystem();
  platform::testing::FakeHeldFileProbe held_;
  platform::FreedesktopTrash trash_{fs_, env_};
  platform::DefaultsStore defaults_{fs_, dir_ / "defaults.json"};
  platform::testing::RecordingAuditLog log_;
  JunkScanner junk_{fs_, env_, trash_, held_, linuxLayout()};
  StorageScanner storage_{fs_, env_, defaults_, trash_, log_, ScanStrategy::serial, linuxLayout()};
};

TEST_F(NeverTouchListTest, NothingItProtectsIsOfferedOrMovedOnALinuxHome) {
  const auto& h = home_;
  const fs::path protectedPaths[] = {
      // Browser profiles, also a Flatpak's, and a browser's settings beside its cache.
      h.home / ".mozilla/firefox/abc.default-release/cache2/entries/E1",
      h.home / ".var/app/org.mozilla.firefox/.mozilla/firefox/abc/cookies.sqlite",
      h.config / "google-chrome/Default/Cookies",
      h.config / "google-chrome/Default/Cache/Cache_Data/data_1",
      h.config / "BraveSoftware/Brave-Browser/Default/Login Data",
      // The settings folder in general.
      h.config / "some-app/settings.json",
      // Key rings and wallets, keys and passwords.
      h.data / "keyrings/login.keyring",
      h.data / "kwalletd/kdewallet.kwl",
      h.home / ".gnupg/private-keys-v1.d/key",
      h.home / ".ssh/id_ed25519",
      h.home / ".password-store/mail.gpg",
      // A Flatpak's settings and data.
      h.home / ".var/app/org.gnome.Maps/config/maps.ini",
      h.home / ".var/app/org.gnome.Maps/data/places.db",
      // The runtime folder, the Trash, our own folders.
      dir_ / "tmp/run/bus-state",
      h.data / "Trash/files/old.txt",
      h.data / "morvantide/cleanup-history.sqlite",
      h.cache / "morvantide/benchmark.bin",
      h.config / "morvantide/defaults.json",
      // Package stores that builds read as their sources.
      h.home / ".m2/repository/org/lib.jar",
      h.home / "go/pkg/mod/example.com/lib/lib.go",
      h.home / ".cargo/registry/src/index/crate/lib.rs",
      h.home / ".cargo/git/checkouts/crate/lib.rs",
  };
  for (const auto& path : protectedPaths) h.file(path, 2);
  // Reached from where the rows and user folders look: a cache entry that is a link into the
  // keys, and a Videos folder that user-dirs.dirs puts in the settings folder.
  morvantide::testing::makeSymlink(h.home / ".ssh", h.cache / "keys");
  morvantide::testing::writeFile(h.config / "user-dirs.dirs", "XDG_VIDEOS_DIR=\"$HOME/.config/Videos\"\n");
  const auto settingsVideo = h.config / "Videos/film.mkv";
  h.file(settingsVideo, 2);
  h.backdate(dir_ / "tmp/run/bus-state");
  // What the list leaves to the cleaning: a cache, and the cache folder a browser keeps among its
  // settings.
  const fs::path cleanable[] = {h.cache / "thumbnails/a.png",
                                h.config / "google-chrome/Default/Service Worker/CacheStorage/abc/x"};
  for (const auto& path : cleanable) h.file(path, 1);

  const auto neitherMoves = [&](const fs::path& path) {
    EXPECT_NE(junk_.cleanSingle(testing::shownItem(path, CleanCategory::userCaches, 1), {}), CleanOutcome::trashed)
        << path;
    if (platform::isStrictlyInside(path, h.home)) {
      EXPECT_EQ(storage_.trash({testing::shownFile(path)}, "Large File Finder"),
                std::vector<CleanOutcome>{CleanOutcome::blocked})
          << path;
    }
  };
  for (const auto& path : protectedPaths) {
    EXPECT_FALSE(offeredBySomeScan(path)) << path;
    // Nor any folder that holds it: the move would take it along.
    for (auto at = path; platform::isStrictlyInside(at, dir_.path()); at = at.parent_path()) neitherMoves(at);
  }
  // The link itself may go (as the link); what lies behind it may not.
  for (const auto& path : {h.cache / "keys/id_ed25519", settingsVideo}) {
    EXPECT_FALSE(offeredBySomeScan(path)) << path;
    neitherMoves(path);
  }
  for (const auto& path : protectedPaths) EXPECT_TRUE(fs::exists(path)) << path;
  EXPECT_TRUE(fs::exists(settingsVideo));
  for (const auto& large : storage_.largestFiles(1)) EXPECT_NE(large.url(), settingsVideo);

  for (const auto& path : cleanable) {
    EXPECT_TRUE(offeredBySomeScan(path)) << path;
    EXPECT_EQ(junk_.cleanSingle(testing::shownItem(path, CleanCategory::userCaches, 1), {}), CleanOutcome::trashed);
  }
}

TEST(NeverTouchList, APlaceIsProtectedByBothOfItsNamesAndOpenOnlyBelowAnOpening) {
  TempDir dir;
  morvantide::testing::makeDirectory(dir / "dotfiles/ssh");
  morvantide::testing::makeSymlink(dir / "dotfiles/ssh", dir / "home/.ssh");
  LocationProfile profile;
  profile.neverTouchSubstrings = {"/LaunchAgents"};
  profile.neverTouch = {{{BaseFolder::home, ".ssh"}, {}},
                        {{BaseFolder::home, ".var/app/*/config"}, {{BaseFolder::home, ".var/app/*/config/cache"}}}};
  const NeverTouchList list(profile, BaseFolders::inHome(dir / "home"), platform::systemFileSystem());
  const auto protects = [&](const fs::path& path) { return list.protects(platform::standardPathText(path)); };

  EXPECT_TRUE(protects(dir / "home/.ssh"));
  EXPECT_TRUE(protects(dir / "home/.ssh/id_rsa"));
  EXPECT_TRUE(protects(dir / "dotfiles/ssh/id_rsa"));
  EXPECT_FALSE(protects(dir / "home/.ssh-old/id_rsa"));
  EXPECT_FALSE(protects(dir / "home"));
  EXPECT_TRUE(protects(dir / "home/.var/app/org.x/config/app.ini"));
  EXPECT_FALSE(protects(dir / "home/.var/app/org.x/config/cache/blob"));
  EXPECT_FALSE(protects(dir / "home/.var/app/org.x/cache/blob"));
  EXPECT_TRUE(protects(dir / "home/a/LaunchAgents/x"));
  // The gate refuses what the list protects, wherever it lies.
  EXPECT_FALSE(SafetyPolicy::isCleanablePath(dir / "home/.ssh/id_rsa", dir / "home", false, std::nullopt, list));
  EXPECT_TRUE(SafetyPolicy::isCleanablePath(dir / "home/.cache/x", dir / "home", false, std::nullopt, list));
}

}  // namespace
}  // namespace morvantide::engine
