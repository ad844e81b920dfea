/*
 * Tests how distinctItemNames turns item paths, and optionally each item's owner, into names a
 * user can tell apart, and which words isGenericName treats as naming no application. Table tests
 * pass paths directly. Two end-to-end tests scan a built Linux home with JunkScanner, take owners
 * from ItemOwners and a fake desktop session, and key the resulting names by path below the home.
 * The junk-home test also requires every name to contain its application's name and no two names
 * to match when lower-cased.
 */
#include "engine/common/item_names.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <map>
#include <set>

#include "engine/cleaning/junk_scanner.h"
#include "engine/common/item_owners.h"
#include "platform/freedesktop/freedesktop_trash.h"
#include "platform/testing/fake_desktop_session.h"
#include "platform/testing/fake_environment.h"
#include "platform/testing/fake_held_file_probe.h"
#include "support/junk_home.h"
#include "support/linux_home.h"
#include "support/temp_dir.h"

namespace morvantide::engine {
namespace {

namespace fs = std::filesystem;

// Converts the strings to paths and calls the overload that takes no owners.
std::vector<std::string> namesOf(const std::vector<std::string>& paths) {
  return distinctItemNames(std::vector<fs::path>(paths.begin(), paths.end()));
}

// Lower-cases bytewise through unsigned char, so bytes above 0x7F reach tolower as valid values;
// used to find names that differ only in case.
std::string lowered(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
  return text;
}

TEST(ItemNamesTest, ANameSaysWhereOnlyWhereItsLastComponentCannot) {
  struct Case {
    const char* what;
    std::vector<std::string> paths;
    std::vector<std::string> names;
  };
  // Rules the rows trace: a generic last component takes the nearest non-generic ancestor before
  // the separator, with generic components in between appended and a leading dot dropped, so
  // /h/.cargo/registry/cache gives "cargo › registry cache". Clashing names, compared without
  // case, climb one level at a time until they differ, so foo/logs under .cache and under
  // .local/state become "cache › foo logs" and "state › foo logs". When the name would have to
  // climb to the top of the path, the full path is shown instead.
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
      {"specific names shared by two items",
       {"/h/.cache/a/Cache.db", "/h/.cache/b/Cache.db", "/h/.cache/c/other.db"},
       {"a \u203a Cache.db", "b \u203a Cache.db", "other.db"}},
      {"names that differ only in case read alike",
       {"/h/x/Temp/setup.tmp", "/h/y/temp/setup.tmp"},
       {"x \u203a Temp setup.tmp", "y \u203a temp setup.tmp"}},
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
  // Each row is its own expectation, labelled with its description, so one failing row does not
  // hide the others.
  for (const auto& c : cases) EXPECT_EQ(namesOf(c.paths), c.names) << c.what;
}

TEST(ItemNamesTest, GenericWordsAreTheOnesThatNameNoApplication) {
  // Generic means cache and log words in any case or with a dot, profile words such as Default,
  // and all-digit names.
  for (const char* name : {"Default", "cache", "Caches", ".cache", "logs", "log", "data", "01", "1234", "common"}) {
    EXPECT_TRUE(isGenericName(name)) << name;
  }
  // A word with an extension or an added digit is specific, and the empty string and "." are not
  // generic.
  for (const char* name : {"google-chrome", "Cache.db", "cache2", "v1", "", ".", "thumbnails"}) {
    EXPECT_FALSE(isGenericName(name)) << name;
  }
}

// An owner of a folder below /h, at its own place unless `place` names another.
ItemOwner owner(const char* application, const char* folder, const char* kind = "", const char* place = nullptr,
                std::optional<fs::path> listing = std::nullopt) {
  const fs::path at(folder);
  // With no place given, it is "~/" plus the folder relative to /h, so "/h/.cache/vlc" becomes
  // "~/.cache/vlc".
  return {application, at, kind, place != nullptr ? place : "~/" + at.lexically_relative("/h").string(),
          std::move(listing)};
}

// An item with an owner is its application's first, then what it is; places of one application
// are told apart by kind, then by where they lie, before the names grow.
TEST(ItemNamesTest, AnOwnedItemIsNamedAsItsApplicationAndWhatItIs) {
  struct Case {
    const char* what;
    std::vector<std::pair<std::string, std::optional<ItemOwner>>> items;
    std::vector<std::string> names;
  };
  const auto firefox = owner("Firefox", "/h/.cache/mozilla/firefox");
  const auto chromium = owner("Chromium", "/h/.cache/chromium");
  // A Flatpak owner has kind "Flatpak" and its place is the application's folder under ~/.var/app,
  // not the cache folder itself.
  const auto chromiumFlatpak =
      owner("Chromium", "/h/.var/app/org.chromium.Chromium/cache/chromium", "Flatpak", "~/.var/app/org.chromium.Chromium");
  // Owner rules the rows trace: the application name comes first, and the kind is added in
  // parentheses when one application has items of different kinds. When two places share one kind,
  // the place replaces the kind, as with the two Chromium Flatpaks. An owner's sixth field, such
  // as "Font cache", stands in for the path. An unowned "vlc" in Downloads still climbs to
  // "Downloads › vlc", while the owned one stays "vlc".
  const Case cases[] = {
      {"its last component says what it is",
       {{"/h/.cache/mozilla/firefox/k2x8.default-release/cache2", firefox},
        {"/h/.cache/mozilla/firefox/k2x8.default-release/startupCache", firefox}},
       {"Firefox \u203a cache2", "Firefox \u203a startupCache"}},
      {"the application's folder itself is named as the application",
       {{"/h/.cache/vlc", owner("VLC media player", "/h/.cache/vlc")}},
       {"VLC media player"}},
      {"a profile's name or a number says nothing alone, but never goes above the owner",
       {{"/h/.cache/google-chrome/Default", owner("Google Chrome", "/h/.cache/google-chrome")},
        {"/h/.local/share/Steam/steamapps/shadercache/570", owner("Steam", "/h/.local/share/Steam")}},
       {"Google Chrome \u203a Default", "Steam \u203a shadercache 570"}},
      {"an entry of a listed folder follows the folder",
       {{"/h/.gimp-2.8/tmp/gimp-2-a.bin", owner("GIMP", "/h/.gimp-2.8", "", nullptr, "/h/.gimp-2.8/tmp")}},
       {"GIMP \u203a tmp gimp-2-a.bin"}},
      {"two profiles of one place show their profiles",
       {{"/h/.cache/mozilla/firefox/a.default/cache2", firefox}, {"/h/.cache/mozilla/firefox/b.default/cache2", firefox}},
       {"Firefox \u203a a.default cache2", "Firefox \u203a b.default cache2"}},
      {"a Flatpak beside the application's own folders is named as such, all its items alike",
       {{"/h/.cache/chromium/Default", chromium},
        {"/h/.var/app/org.chromium.Chromium/cache/chromium/Default", chromiumFlatpak},
        {"/h/.var/app/org.chromium.Chromium/cache/chromium/Profile 1", chromiumFlatpak}},
       {"Chromium \u203a Default", "Chromium (Flatpak) \u203a Default", "Chromium (Flatpak) \u203a Profile 1"}},
      {"a Snap's copy says so, alone in its list too",
       {{"/h/snap/chromium/common/.cache/chromium/Default",
         owner("Chromium", "/h/snap/chromium/common/.cache/chromium", "Snap", "~/snap/chromium")}},
       {"Chromium (Snap) \u203a Default"}},
      {"what an item is stands in for its path, after its own application where it has one",
       {{"/h/.cache/fontconfig", ItemOwner{"Font cache", "/h/.cache/fontconfig", "", "~/.cache/fontconfig", std::nullopt}},
        {"/h/.var/app/org.gnome.Maps/cache/fontconfig",
         ItemOwner{"Maps", "/h/.var/app/org.gnome.Maps/cache/fontconfig", "Flatpak", "~/.var/app/org.gnome.Maps",
                   std::nullopt, "Font cache"}}},
       {"Font cache", "Maps (Flatpak) \u203a Font cache"}},
      {"two places of what every desktop has say where they lie",
       {{"/h/.cache/thumbnails", ItemOwner{"Thumbnails", "/h/.cache/thumbnails", "", "~/.cache/thumbnails", std::nullopt}},
        {"/h/.thumbnails", ItemOwner{"Thumbnails", "/h/.thumbnails", "", "~/.thumbnails", std::nullopt}}},
       {"Thumbnails (~/.cache/thumbnails)", "Thumbnails (~/.thumbnails)"}},
      {"two places of one kind say where they lie, and show no more than that needs",
       {{"/h/.thunderbird/q9w1.default-release/cache2", owner("Thunderbird", "/h/.thunderbird")},
        {"/h/.cache/thunderbird/q9w1.default-release/cache2", owner("Thunderbird", "/h/.cache/thunderbird")}},
       {"Thunderbird (~/.thunderbird) \u203a cache2", "Thunderbird (~/.cache/thunderbird) \u203a cache2"}},
      {"two Flatpaks of one name, beside the application's own folder",
       {{"/h/.cache/chromium/Default", chromium},
        {"/h/.var/app/org.chromium.Chromium/cache/chromium/Default", chromiumFlatpak},
        {"/h/.var/app/io.other.Chromium/cache/chromium/Default",
         owner("Chromium", "/h/.var/app/io.other.Chromium/cache/chromium", "Flatpak", "~/.var/app/io.other.Chromium")}},
       {"Chromium \u203a Default", "Chromium (~/.var/app/org.chromium.Chromium) \u203a Default",
        "Chromium (~/.var/app/io.other.Chromium) \u203a Default"}},
      {"entries that differ only in case are told apart by where they lie",
       {{"/h/.wine/drive_c/users/bob/Temp/setup.tmp", owner("Wine", "/h/.wine")},
        {"/h/.local/share/wineprefixes/office/drive_c/windows/temp/setup.tmp",
         owner("Wine", "/h/.local/share/wineprefixes/office")}},
       {"Wine (~/.wine) \u203a setup.tmp", "Wine (~/.local/share/wineprefixes/office) \u203a setup.tmp"}},
      {"an owned name and a plain one",
       {{"/h/.cache/vlc", owner("vlc", "/h/.cache/vlc")}, {"/h/Downloads/vlc", std::nullopt}},
       {"vlc", "Downloads \u203a vlc"}},
  };
  // Splits each row into parallel vectors, so owners[i] describes paths[i]; the names come back in
  // the same order.
  for (const auto& c : cases) {
    std::vector<fs::path> paths;
    std::vector<std::optional<ItemOwner>> owners;
    for (const auto& [path, whose] : c.items) {
      paths.emplace_back(path);
      owners.push_back(whose);
    }
    EXPECT_EQ(distinctItemNames(paths, owners), c.names) << c.what;
  }
}

// The names of every item a scan of `home` offers, by its path below home.
std::map<std::string, std::string> scannedNames(const fs::path& home, const platform::DesktopSession& desktop,
                                                bool deep) {
  // The environment is rooted at the given home, so the scan sees only the files the test built.
  platform::testing::FakeEnvironment env(home);
  // Temporary entries are offered only once their change dates, which no test can set back, are
  // a day old: the clock runs two days ahead.
  env.setNow(std::chrono::system_clock::now() + std::chrono::hours(48));
  platform::testing::FakeHeldFileProbe held;
  platform::FreedesktopTrash trash(platform::systemFileSystem(), env);
  // The scanner and the owners share linuxLayout(), so every scanned path is judged against the
  // same folder layout.
  JunkScanner scanner(platform::systemFileSystem(), env, trash, held, linuxLayout());
  std::vector<fs::path> paths;
  // The second argument selects deep scanning, which also offers the junk entries marked deepOnly,
  // as the count check below relies on.
  for (const auto& item : scanner.scan(false, deep)) paths.push_back(item.url);
  // Owners come from the layout, from the base folders found in this environment, and from the
  // desktop session's application names.
  const ItemOwners owners(linuxLayout(), BaseFolders::of(platform::systemFileSystem(), env, linuxLayout()), desktop);
  const auto names = distinctItemNames(paths, owners.of(paths));
  std::map<std::string, std::string> byPath;
  // Keys are relative to the home, so expectations do not depend on the temporary directory; a
  // path scanned twice would overwrite its key.
  for (std::size_t i = 0; i < paths.size(); ++i) byPath[paths[i].lexically_relative(home).string()] = names[i];
  return byPath;
}

// Every row of a scan of a Linux home shows a name of its own, where browsers, Flatpaks and
// programs' logs share their folders' names.
TEST(ItemNamesTest, EveryItemOfALinuxHomeScanHasANameOfItsOwn) {
  testing::TempDir dir;
  const testing::LinuxHome h(dir / "home");
  // The scan offers a containing folder, such as .cache/google-chrome/Default, rather than each
  // file the test writes deeper inside it.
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
  platform::testing::FakeDesktopSession desktop;
  // Only Weather gets a desktop name, so its Flatpak is "Weather" while Maps keeps its application
  // id, "org.gnome.Maps".
  desktop.addApplicationName("org.gnome.Weather.desktop", "Weather");

  // "Visual Studio Code" and "Cargo" come from ItemOwners itself, since the fake desktop session
  // names only Weather.
  const std::map<std::string, std::string> expected{
      {".cache/google-chrome/Default", "Google Chrome \u203a Default"},
      {".cache/chromium/Default", "Chromium \u203a Default"},
      {".var/app/com.google.Chrome/cache/google-chrome/Default", "Google Chrome (Flatpak) \u203a Default"},
      {".var/app/org.gnome.Maps/cache/tiles", "org.gnome.Maps (Flatpak) \u203a tiles"},
      {".var/app/org.gnome.Weather/cache/w", "Weather (Flatpak) \u203a w"},
      {".local/state/foo/logs", "foo \u203a logs"},
      {".local/state/bar/logs", "bar \u203a logs"},
      {".local/state/nvim/log", "nvim \u203a log"},
      {".cache/logs", "cache \u203a logs"},
      {".cargo/registry/cache", "Cargo \u203a cache"},
      {".config/Code/Cache", "Visual Studio Code \u203a Cache"},
      {".config/Cursor/Cache", "Cursor \u203a Cache"},
  };
  EXPECT_EQ(scannedNames(h.home, desktop, true), expected);
}

// The application a junk-home item belongs to: the fixture's name for the deepest folder that
// holds it, else the folder an application keeps in an XDG folder, in its own home or as a hidden
// folder of the home, named as it is called.
std::string applicationOf(const testing::JunkHome& home, const std::string& item) {
  // Picks the longest fixture folder that equals the item or is a parent of it, so a deeper
  // application folder wins over a shallower one.
  std::string found;
  std::size_t depth = 0;
  for (const auto& [folder, name] : home.applications) {
    if ((item == folder || item.starts_with(folder + "/")) && folder.size() > depth) {
      found = name;
      depth = folder.size();
    }
  }
  if (!found.empty()) return found;
  const fs::path path(item);
  const std::vector<fs::path> parts(path.begin(), path.end());
  std::size_t at = 0;
  // Failing that, the component after a known base folder names the application; the path
  // iterators count components, so ".local/share" gives index 2. Without a base, index 0 gives the
  // hidden folder itself without its dot, as ".gimp-2.8/tmp/x" gives "gimp-2.8".
  for (const fs::path base : {".cache", ".config", ".local/share", ".local/state", ".var/app", "snap"}) {
    if (item.starts_with(base.string() + "/")) at = static_cast<std::size_t>(std::distance(base.begin(), base.end()));
  }
  return std::string(withoutLeadingDot(parts[at].string()));
}

// On a home of many applications' caches, every name a list offers holds its application's name,
// as the menus, its own home or the browser and toolchain names call it, and no two names read
// alike; each list names its own items.
TEST(ItemNamesTest, EveryItemOfAJunkHomeSaysWhoseItIsAndNoTwoReadAlike) {
  testing::TempDir dir;
  const testing::JunkHome home(dir / "home");
  platform::testing::FakeDesktopSession desktop;
  for (const auto& [id, name] : home.desktopEntries) desktop.addApplicationName(id, name);

  // Both scan depths must give names that say whose each item is and never clash.
  for (const bool deep : {false, true}) {
    const auto names = scannedNames(home.home.home, desktop, deep);
    std::string listing;
    for (const auto& [path, name] : names) listing += name + "  <-  " + path + "\n";
    ::testing::Test::RecordProperty(deep ? "deepNames" : "names", listing);
    // Names are keyed lower-cased, so two names differing only in case clash; a failed emplace
    // points at the path that already has the name.
    std::map<std::string, std::string> byName;
    for (const auto& [path, name] : names) {
      const auto application = applicationOf(home, path);
      // The application must appear exactly as applicationOf spells it, since find is
      // case-sensitive.
      EXPECT_NE(name.find(application), std::string::npos) << name << " (" << path << ") names no " << application;
      const auto [other, added] = byName.emplace(lowered(name), path);
      EXPECT_TRUE(added) << name << " names both " << path << " and " << other->second;
    }
    // Every junk entry visible at this depth is offered once and nothing else is, so the name
    // checks above cover the whole list.
    EXPECT_EQ(names.size(), static_cast<std::size_t>(std::count_if(home.junk.begin(), home.junk.end(), [&](const auto& junk) {
                return deep || !junk.deepOnly;
              }))) << listing;
  }

  // The names the user could not tell apart or place.
  const auto names = scannedNames(home.home.home, desktop, true);
  // Names pinned for items whose folders alone would be ambiguous, such as profiles, Snaps,
  // Flatpaks and Wine prefixes.
  const std::map<std::string, std::string> seen{
      {".cache/mozilla/firefox/k2x8.default-release/cache2", "Firefox \u203a k2x8.default-release cache2"},
      {".cache/mozilla/firefox/x5pz.default/startupCache", "Firefox \u203a x5pz.default startupCache"},
      {".cache/google-chrome/Profile 1", "Google Chrome \u203a Profile 1"},
      {".config/chromium/Profile 1/Service Worker/CacheStorage",
       "Chromium \u203a Profile 1 Service Worker CacheStorage"},
      {".mozilla/seamonkey/s3a1.default/Cache", "SeaMonkey \u203a Cache"},
      {".mozilla/firefox/Crash Reports", "Firefox \u203a Crash Reports"},
      {".mozilla/firefox/x5pz.default/minidumps", "Firefox \u203a x5pz.default minidumps"},
      {"snap/zoom-client/common/.cache/zoom-0-b.dat", "zoom-client (Snap) \u203a zoom-0-b.dat"},
      {"snap/chromium/common/chromium/Default/GPUCache", "Chromium (Snap) \u203a GPUCache"},
      {"snap/chromium/common/.cache/chromium/Default", "Chromium (Snap) \u203a Default"},
      {"snap/firefox/common/.cache/mozilla/firefox/s9n4.default/cache2", "Firefox (Snap) \u203a cache2"},
      {"snap/code/150/.cache/mesa_shader_cache", "Visual Studio Code (Snap) \u203a Mesa shader cache"},
      {".var/app/org.chromium.Chromium/cache/chromium/Default", "Chromium (Flatpak) \u203a Default"},
      {".var/app/org.gnome.Maps/cache/tiles", "Maps (Flatpak) \u203a tiles"},
      {".gimp-2.8/tmp/gimp-temp-1.xcf", "GIMP \u203a tmp gimp-temp-1.xcf"},
      {".wine/drive_c/windows/temp/dxsetup.log", "Wine (~/.wine) \u203a temp dxsetup.log"},
      {".kde4/cache-junk1b", "KDE 4 \u203a cache-junk1b"},
      {".java/deployment/cache", "Java \u203a cache"},
      {".cache/vlc", "VLC media player"},
      {".cache/evolution", "Evolution"},
      // The caches every desktop has, by what they are.
      {".npm/_cacache", "npm cache"},
      {".cache/fontconfig", "Font cache"},
      {".thumbnails", "Thumbnails"},
  };
  for (const auto& [path, name] : seen) {
    // ASSERT stops the loop before at() could throw for a path the scan did not offer.
    ASSERT_TRUE(names.contains(path)) << path;
    EXPECT_EQ(names.at(path), name) << path;
  }
}

}  // namespace
}  // namespace morvantide::engine
