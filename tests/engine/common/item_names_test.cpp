#include "engine/common/item_names.h"

#include <gtest/gtest.h>

#include <set>

#include "engine/cleaning/junk_scanner.h"
#include "platform/testing/fake_environment.h"
#include "platform/testing/fake_held_file_probe.h"
#include "platform/freedesktop/freedesktop_trash.h"
#include "support/linux_home.h"
#include "support/temp_dir.h"

namespace morvantide::engine {
namespace {

namespace fs = std::filesystem;

std::vector<std::string> namesOf(const std::vector<std::string>& paths) {
  return distinctItemNames(std::vector<fs::path>(paths.begin(), paths.end()));
}

TEST(ItemNamesTest, ANameSaysWhereOnlyWhereItsLastComponentCannot) {
  struct Case {
    const char* what;
    std::vector<std::string> paths;
    std::vector<std::string> names;
  };
  const Case cases[] = {
      {"unique, specific names stay as they are",
       {"/h/.cache/thumbnails", "/h/.xsession-errors", "/h/.npm/_cacache"},
       {"thumbnails", ".xsession-errors", "_cacache"}},
      {"browser profiles of one name",
       {"/h/.cache/google-chrome/Default", "/h/.cache/chromium/Default"},
       {"google-chrome \u203a Default", "chromium \u203a Default"}},
      {"a generic word alone still says whose it is", {"/h/.cache/google-chrome/Default"}, {"google-chrome \u203a Default"}},
      {"every generic component is passed over, dots left out", {"/h/.cargo/registry/cache"}, {"cargo \u203a registry cache"}},
      {"case does not make a word less generic",
       {"/h/.config/Code/Cache", "/h/.gradle/caches", "/h/.cache/app/Data", "/h/.cache/mesa/07"},
       {"Code \u203a Cache", "gradle \u203a caches", "app \u203a Data", "mesa \u203a 07"}},
      {"a Flatpak's or Snap's cache is its application's",
       {"/h/.var/app/org.gnome.Maps/cache", "/h/snap/firefox/common/.cache", "/h/.var/app/org.gnome.Maps"},
       {"org.gnome.Maps \u203a cache", "firefox \u203a common cache", "org.gnome.Maps"}},
      {"the same cache in a Flatpak and outside it",
       {"/h/.cache/google-chrome/Default", "/h/.var/app/com.google.Chrome/cache/google-chrome/Default"},
       {"google-chrome \u203a Default", "com.google.Chrome \u203a cache google-chrome Default"}},
      {"specific names shared by two items",
       {"/h/.cache/a/Cache.db", "/h/.cache/b/Cache.db", "/h/.cache/c/other.db"},
       {"a \u203a Cache.db", "b \u203a Cache.db", "other.db"}},
      {"logs of one program in two places go up until they differ",
       {"/h/.cache/foo/logs", "/h/.local/state/foo/logs", "/h/.local/state/bar/logs"},
       {"cache \u203a foo logs", "state \u203a foo logs", "bar \u203a logs"}},
      {"names equal to the top are written as full paths",
       {"/h/x/.cache", "/h/x/cache", "/h/x/cache"},
       {"/h/x/.cache", "/h/x/cache", "/h/x/cache"}},
      {"bare names, as older history keeps them, stay bare",
       {"Default", "Default", "Cache.db"},
       {"Default", "Default", "Cache.db"}},
      {"nothing to name", {}, {}},
  };
  for (const auto& c : cases) EXPECT_EQ(namesOf(c.paths), c.names) << c.what;
}

TEST(ItemNamesTest, GenericWordsAreTheOnesThatNameNoApplication) {
  for (const char* name : {"Default", "cache", "Caches", ".cache", "logs", "log", "data", "01", "1234", "common"}) {
    EXPECT_TRUE(isGenericName(name)) << name;
  }
  for (const char* name : {"google-chrome", "Cache.db", "cache2", "v1", "", ".", "thumbnails"}) {
    EXPECT_FALSE(isGenericName(name)) << name;
  }
}

// Every row of a scan of a Linux home shows a name of its own, where browsers, Flatpaks and
// programs' logs share their folders' names.
TEST(ItemNamesTest, EveryItemOfALinuxHomeScanHasANameOfItsOwn) {
  testing::TempDir dir;
  const testing::LinuxHome h(dir / "home");
  platform::testing::FakeEnvironment env(h.home);
  env.setNow(std::chrono::system_clock::now());
  platform::testing::FakeHeldFileProbe held;
  platform::FreedesktopTrash trash(platform::systemFileSystem(), env);
  JunkScanner scanner(platform::systemFileSystem(), env, trash, held, linuxLayout());

  h.file(h.cache / "google-chrome/Default/Cache/Cache_Data/d", 2);
  h.file(h.cache / "chromium/Default/Cache/Cache_Data/d", 2);
  h.file(h.home / ".var/app/com.google.Chrome/cache/google-chrome/Default/Cache/c", 2);
  h.file(h.home / ".var/app/org.gnome.Maps/cache/tiles/t", 1);
  h.file(h.home / ".var/app/org.gnome.Weather/cache/w", 1);
  h.file(h.state / "foo/logs/1.txt", 1);
  h.file(h.state / "bar/logs/1.txt", 1);
  h.file(h.state / "nvim/log", 1);
  h.file(h.cache / "logs/x", 1);
  h.file(h.home / ".cargo/registry/cache/index/crate", 1);
  h.file(h.config / "Code/Cache/x", 1);
  h.file(h.config / "Cursor/Cache/x", 1);

  const auto items = scanner.scan(false, true);
  std::vector<fs::path> paths;
  for (const auto& item : items) paths.push_back(item.url);
  const auto names = distinctItemNames(paths);
  std::map<std::string, std::string> byPath;
  for (std::size_t i = 0; i < paths.size(); ++i) byPath[paths[i].lexically_relative(h.home).string()] = names[i];

  const std::map<std::string, std::string> expected{
      {".cache/google-chrome/Default", "google-chrome \u203a Default"},
      {".cache/chromium/Default", "chromium \u203a Default"},
      {".var/app/com.google.Chrome/cache/google-chrome/Default", "com.google.Chrome \u203a cache google-chrome Default"},
      {".var/app/org.gnome.Maps/cache/tiles", "org.gnome.Maps \u203a cache tiles"},
      {".var/app/org.gnome.Weather/cache/w", "org.gnome.Weather \u203a cache w"},
      {".local/state/foo/logs", "foo \u203a logs"},
      {".local/state/bar/logs", "bar \u203a logs"},
      {".local/state/nvim/log", "nvim \u203a log"},
      {".cache/logs", "cache \u203a logs"},
      {".cargo/registry/cache", "cargo \u203a registry cache"},
      {".config/Code/Cache", "Code \u203a Cache"},
      {".config/Cursor/Cache", "Cursor \u203a Cache"},
  };
  EXPECT_EQ(byPath, expected);
  EXPECT_EQ(std::set<std::string>(names.begin(), names.end()).size(), names.size());
}

}  // namespace
}  // namespace morvantide::engine
