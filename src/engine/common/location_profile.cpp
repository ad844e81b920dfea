#include "engine/common/location_profile.h"

#include <string_view>

#include "engine/common/safety_policy.h"

namespace morvantide::engine {
namespace {

using enum BaseFolder;
using enum CleanCategory;
using enum ItemMode;

// What both layouts refuse wherever it stands in a path.
std::vector<std::string> sharedNeverTouchSubstrings() {
  return {SafetyPolicy::neverTouchSubstrings.begin(), SafetyPolicy::neverTouchSubstrings.end()};
}

// The Chromium family: its folder under the cache and settings folders, its Flatpak's id and the
// name users know it by.
struct ChromiumBrowser {
  std::string_view folder;
  std::string_view flatpak;
  std::string_view name;
};

constexpr ChromiumBrowser kChromiumBrowsers[] = {
    {"google-chrome", "com.google.Chrome", "Google Chrome"},
    {"chromium", "org.chromium.Chromium", "Chromium"},
    {"BraveSoftware/Brave-Browser", "com.brave.Browser", "Brave"},
    {"microsoft-edge", "com.microsoft.Edge", "Microsoft Edge"},
    {"vivaldi", "com.vivaldi.Vivaldi", "Vivaldi"},
};

// The homes inside the home: a Flatpak keeps its own XDG folders in ~/.var/app/<id>; a Snap
// keeps its settings in ~/snap/<name>/<revision> (`current` links to one) and its cache, and
// the browsers their profiles, in ~/snap/<name>/common.
struct InnerHome {
  Location settings;
  Location cache;
};

constexpr const char* kSnapCommonCache = "snap/*/common/.cache";

const InnerHome kInnerHomes[] = {
    {{BaseFolder::home, ".var/app/*/config"}, {BaseFolder::home, ".var/app/*/cache"}},
    {{BaseFolder::home, "snap/*/[0-9x]*/.config"}, {BaseFolder::home, "snap/*/[0-9x]*/.cache"}},
    {{BaseFolder::home, "snap/*/common"}, {BaseFolder::home, kSnapCommonCache}},
};

// Where the Mozilla family keeps its profiles, each beside its crash reports, and the names users
// know its members by.
struct MozillaApplication {
  std::string_view profiles;
  std::string_view name;
};

constexpr MozillaApplication kMozillaFamily[] = {
    {".mozilla/firefox", "Firefox"}, {".mozilla/seamonkey", "SeaMonkey"}, {".thunderbird", "Thunderbird"},
    {".librewolf", "LibreWolf"},     {".waterfox", "Waterfox"},
};

// Where conda is installed: its package archives lie in pkgs/.
constexpr const char* kCondaInstalls[] = {"miniconda3", "anaconda3", "miniforge3", ".conda"};

// A Flatpak keeps its own XDG folders in ~/.var/app/<id>.
std::string flatpakFolder(std::string_view id, std::string_view folder) {
  return ".var/app/" + std::string(id) + "/" + std::string(folder);
}

// The rows that only a deep scan walks.
void appendDeep(std::vector<JunkRow>& junk, std::vector<JunkRow> deep) {
  for (auto& row : deep) {
    row.scope = RowScope::deep;
    junk.push_back(std::move(row));
  }
}

// Whose an item of a Linux home is. Each folder in an XDG folder and each hidden folder in the
// home is one application's, as is each in the XDG folders of a home inside the home; a few
// folders hold their applications' folders rather than being one.
ItemNaming linuxItemNaming() {
  ItemNaming naming;
  naming.applicationFolders = {{cache, "*"}, {config, "*"}, {data, "*"}, {state, "*"}, {home, ".*"}};
  for (const auto& inner : kInnerHomes) {
    for (const auto& folder : {inner.settings, inner.cache}) naming.applicationFolders.push_back({folder.base, folder.path + "/*"});
  }
  for (const Location& vendor :
       {Location{home, ".mozilla/*"}, Location{cache, "mozilla/*"}, Location{home, ".moonchild productions/*"},
        Location{cache, "moonchild productions/*"}, Location{config, "BraveSoftware/*"},
        Location{cache, "BraveSoftware/*"}, Location{data, "wineprefixes/*"}}) {
    naming.applicationFolders.push_back(vendor);
  }
  for (const auto* conda : kCondaInstalls) naming.applicationFolders.push_back({home, conda});
  naming.applicationHomes = {{{home, ".var/app/*"}, "Flatpak", "%.desktop"}, {{home, "snap/*"}, "Snap", "%_%.desktop"}};
  auto& names = naming.applicationNames;
  for (const auto& browser : kChromiumBrowsers) {
    const std::string_view folder = browser.folder;
    names.push_back({std::string(folder.substr(folder.rfind('/') + 1)), std::string(browser.name)});
    names.push_back({std::string(browser.flatpak), std::string(browser.name)});
  }
  for (const auto& application : kMozillaFamily) {
    const std::string_view profiles = application.profiles;
    names.push_back({std::string(profiles.substr(profiles.rfind('/') + 1)), std::string(application.name)});
  }
  // Toolchains and older programs whose folders are not called as users call them.
  names.insert(names.end(), {{"pale moon", "Pale Moon"},
                             {"winetricks*", "winetricks"},
                             {"wine*", "Wine"},
                             {"wineprefixes/*", "Wine"},
                             {"gimp*", "GIMP"},
                             {"kde4", "KDE 4"},
                             {"kde", "KDE"},
                             {"java", "Java"},
                             {"gradle", "Gradle"},
                             {"cargo", "Cargo"},
                             {"steam", "Steam"},
                             {"zoom", "Zoom"},
                             {"code", "Visual Studio Code"},
                             {"evolution", "Evolution"},
                             {"gnome-software", "GNOME Software"}});
  // The caches every desktop has, called as what they are wherever they lie: in the cache folder
  // and in the cache folder of a home inside the home, where they are the application's.
  const std::pair<const char*, const char*> desktopCaches[] = {
      {"thumbnails", "Thumbnails"},
      {"mesa_shader_cache", "Mesa shader cache"},
      {"mesa_shader_cache_db", "Mesa shader cache"},
      {"fontconfig", "Font cache"},
      {"tracker3", "Tracker search index"},
      {"tracker", "Tracker search index"},
      {"go-build", "Go build cache"},
  };
  for (const auto& [folder, name] : desktopCaches) {
    naming.placeNames.push_back({{cache, folder}, name});
    for (const auto& inner : kInnerHomes) {
      naming.placeNames.push_back({{inner.cache.base, inner.cache.path + "/" + folder}, name});
    }
  }
  naming.placeNames.push_back({{home, ".thumbnails"}, "Thumbnails"});
  naming.placeNames.push_back({{home, ".npm/_cacache"}, "npm cache"});
  return naming;
}

LocationProfile makeMacOSLayout() {
  LocationProfile profile;
  profile.junk = {
      {{home, "Library/Caches"}, children, userCaches},
      {{home, "Library/Logs"}, children, userLogs},
      {{home, "Library/Developer/Xcode/DerivedData"}, children, xcodeDerivedData},
      {{home, "Library/Developer/Xcode/Archives"}, children, xcodeArchives},
      {{home, ".npm/_cacache"}, whole, packageManagerCaches},
      {{home, "Library/Caches/Homebrew"}, whole, packageManagerCaches},
      {{home, ".cache/pip"}, whole, packageManagerCaches},
      {{temporary, ""}, children, tempFiles},
      {{home, "Library/Caches/com.apple.Safari"}, whole, browserData},
      {{home, "Library/Safari/LocalStorage"}, children, browserData},
      {{home, "Library/Caches/com.apple.Safari/WebKitCache"}, whole, browserData},
      {{home, "Library/Caches/Google/Chrome"}, children, browserData},
      {{home, "Library/Application Support/Google/Chrome/Default/Service Worker/CacheStorage"}, children, browserData},
      {{home, "Library/Caches/Microsoft Edge"}, children, browserData},
      // Every entry of the profiles folder, whatever its kind, hidden ones included.
      {{home, "Library/Application Support/Firefox/Profiles/*/cache2"}, whole, browserData},
  };
  for (const auto root : SafetyPolicy::systemWideCleanRoots) {
    const bool logs = root.find("Logs") != std::string_view::npos;
    profile.junk.push_back({{BaseFolder::root, std::string(root.substr(1))}, children, logs ? userLogs : userCaches,
                            RowScope::systemWide});
  }
  const std::vector<JunkRow> deep{
      {{home, ".cache/yarn"}, whole, packageManagerCaches},
      {{home, "Library/Caches/CocoaPods"}, whole, packageManagerCaches},
      {{home, ".gradle/caches"}, whole, packageManagerCaches},
      {{home, "Library/Caches/org.swift.swiftpm"}, whole, packageManagerCaches},
      {{home, "Library/Developer/CoreSimulator/Caches"}, children, xcodeDerivedData},
      {{home, "Library/Developer/Xcode/iOS DeviceSupport"}, children, xcodeDerivedData},
      {{home, ".android/cache"}, whole, packageManagerCaches},
      {{home, "Library/Application Support/Code/Cache"}, whole, packageManagerCaches},
      {{home, "Library/Application Support/Code/CachedData"}, whole, packageManagerCaches},
      {{home, "Library/Application Support/Cursor/Cache"}, whole, packageManagerCaches},
  };
  appendDeep(profile.junk, deep);
  profile.neverTouchSubstrings = sharedNeverTouchSubstrings();
  for (const auto* name : {"Desktop", "Documents", "Downloads", "Pictures", "Movies", "Music"}) {
    profile.contentFolders.push_back({home, name});
  }
  profile.mail = Location{home, "Library/Mail"};
  profile.downloads = {home, "Downloads"};
  profile.desktop = {home, "Desktop"};
  profile.watchedFolders = {{{home, "Library/Logs"}, std::nullopt}, {{home, "Downloads"}, std::nullopt}};
  profile.trashFolders = {{home, ".Trash"}};
  return profile;
}

LocationProfile makeLinuxLayout() {
  LocationProfile profile;
  auto& junk = profile.junk;
  // What no other row claims in the cache folder is an application's cache; a Flatpak has a
  // cache folder of its own.
  junk.push_back({{cache, ""}, unclaimedChildren, userCaches});
  for (const auto& inner : kInnerHomes) junk.push_back({inner.cache, unclaimedChildren, userCaches});
  // The caches every Linux desktop has, by name, so that they are known wherever the cache folder
  // lies: thumbnails, the font cache, Mesa's compiled shaders (in either of the folders Mesa keeps
  // them in), the search index, and what GNOME Software and Evolution keep to show things sooner.
  for (const auto* name : {"thumbnails", "fontconfig", "mesa_shader_cache", "mesa_shader_cache_db", "tracker3",
                           "gnome-software", "evolution"}) {
    junk.push_back({{cache, name}, whole, userCaches});
  }
  // Logs by name in the state folder, and the X session's own.
  for (const auto* pattern : {"*.log", "*/*.log", "*/log", "*/logs"}) junk.push_back({{state, pattern}, whole, userLogs});
  junk.push_back({{home, ".xsession-errors"}, whole, userLogs});
  junk.push_back({{home, ".xsession-errors.old"}, whole, userLogs});
  junk.push_back({{data, "xorg/*.log"}, whole, userLogs});
  junk.push_back({{data, "xorg/*.log.old"}, whole, userLogs});
  junk.push_back({{home, ".zoom/logs"}, whole, userLogs});
  // Folders older programs still write: thumbnails before XDG, Java's applet cache, Flash's,
  // GIMP's and KDE 4's scratch folders.
  junk.push_back({{home, ".thumbnails"}, whole, userCaches});
  junk.push_back({{home, ".java/deployment/cache"}, whole, userCaches});
  junk.push_back({{home, ".adobe/Flash_Player"}, whole, userCaches});
  junk.push_back({{home, ".macromedia/Flash_Player"}, whole, userCaches});
  junk.push_back({{config, "GIMP/*/tmp"}, children, tempFiles});
  junk.push_back({{home, ".gimp-*/tmp"}, children, tempFiles});
  junk.push_back({{home, ".kde*/cache-*"}, whole, userCaches});
  junk.push_back({{home, ".kde*/tmp-*"}, whole, tempFiles});
  // Wine's temporary folders in each prefix: the default one, those of winetricks and the rest
  // the user names .wine-something, and the one winetricks leaves behind; and winetricks'
  // downloads, where it keeps them now and where it kept them before.
  for (const auto* prefix : {".wine*", ".local/share/wineprefixes/*"}) {
    for (const auto* temp : {"users/*/Temp", "users/*/AppData/Local/Temp", "windows/temp"}) {
      junk.push_back({{home, std::string(prefix) + "/drive_c/" + temp}, children, tempFiles});
    }
    junk.push_back({{home, std::string(prefix) + "/drive_c/winetrickstmp"}, whole, tempFiles});
  }
  junk.push_back({{cache, "winetricks"}, whole, packageManagerCaches});
  junk.push_back({{home, ".winetrickscache"}, whole, packageManagerCaches});
  junk.push_back({{home, ".npm/_cacache"}, whole, packageManagerCaches});
  junk.push_back({{cache, "pip"}, whole, packageManagerCaches});
  junk.push_back({{temporary, ""}, children, tempFiles});
  // Browser caches, in the cache folder and in a Snap's (the browsers' Snaps keep theirs in
  // common), and the same in the browsers' Flatpaks.
  const Location browserCaches[] = {{cache, ""}, {home, kSnapCommonCache}};
  const auto inBrowserCaches = [&](const std::string& path) {
    for (const auto& caches : browserCaches) {
      junk.push_back({{caches.base, caches.path.empty() ? path : caches.path + "/" + path}, whole, browserData});
    }
  };
  inBrowserCaches("mozilla/firefox/*/cache2");
  junk.push_back({{home, flatpakFolder("org.mozilla.firefox", "cache/mozilla/firefox/*/cache2")}, whole, browserData});
  // The Mozilla family: the caches each profile keeps in the cache folder or, for older ones, in
  // the profile itself, and the crash reports beside the profiles.
  for (const auto* caches : {"mozilla/*", "thunderbird", "librewolf", "waterfox"}) {
    for (const auto* name : {"startupCache", "thumbnails", "jumpListCache"}) {
      inBrowserCaches(std::string(caches) + "/*/" + name);
    }
  }
  inBrowserCaches("thunderbird/*/cache2");
  inBrowserCaches("librewolf/*/cache2");
  inBrowserCaches("waterfox/*/cache2");
  for (const auto& application : kMozillaFamily) {
    const std::string profiles(application.profiles);
    // Firefox keeps its profiles' caches in the cache folder: what lies in a profile is the
    // profile's. Its relatives may keep theirs in the profile.
    if (profiles != ".mozilla/firefox") {
      for (const auto* name : {"cache2", "Cache"}) junk.push_back({{home, profiles + "/*/" + name}, whole, browserData});
    }
    junk.push_back({{home, profiles + "/*/minidumps"}, whole, userLogs});
    // The crash reporter's folder holds the reports, their events and its own notes of them.
    junk.push_back({{home, profiles + "/Crash Reports"}, whole, userLogs});
  }
  // Pale Moon keeps its crash reports beside its profiles in its vendor's folder, and its caches
  // in the cache folder.
  junk.push_back({{home, ".moonchild productions/pale moon/Crash Reports"}, whole, userLogs});
  // Each profile's caches of one kind are one item: a profile's cache folder, its service
  // workers' storage.
  for (const auto& browser : kChromiumBrowsers) {
    for (const auto& caches : browserCaches) {
      const std::string folder(browser.folder);
      junk.push_back({{caches.base, caches.path.empty() ? folder : caches.path + "/" + folder}, children, browserData});
    }
    junk.push_back({{home, flatpakFolder(browser.flatpak, "cache/" + std::string(browser.folder))}, children, browserData});
    junk.push_back({{config, std::string(browser.folder) + "/*/Service Worker/CacheStorage"}, whole, browserData});
  }
  const std::vector<JunkRow> deep{
      {{cache, "yarn"}, whole, packageManagerCaches},
      {{home, ".gradle/caches"}, whole, packageManagerCaches},
      {{home, ".cargo/registry/cache"}, whole, packageManagerCaches},
      {{cache, "go-build"}, whole, packageManagerCaches},
      {{cache, "composer"}, whole, packageManagerCaches},
      {{home, ".android/cache"}, whole, packageManagerCaches},
      {{config, "Code/Cache"}, whole, packageManagerCaches},
      {{config, "Code/CachedData"}, whole, packageManagerCaches},
      {{config, "Cursor/Cache"}, whole, packageManagerCaches},
      // The developer build caches, where a Mac has Xcode's.
      {{cache, "ccache"}, whole, xcodeDerivedData},
      {{home, ".ccache"}, whole, xcodeDerivedData},
      {{cache, "clangd/index"}, whole, xcodeDerivedData},
      {{cache, "JetBrains"}, children, xcodeDerivedData},
      // Toolchains' downloads and logs, never a toolchain, an environment or a package store
      // that builds read.
      {{home, ".gradle/wrapper/dists"}, olderVersions, packageManagerCaches},
      // The archive the newest distribution was unpacked from: the wrapper looks for it again
      // only where the mark it writes beside it once unpacked is missing.
      {{home, ".gradle/wrapper/dists/*/*/*.zip"}, whole, packageManagerCaches, RowScope::deep, ".ok"},
      {{home, ".gradle/daemon/*/*.log"}, whole, userLogs},
      {{home, ".rustup/downloads"}, whole, packageManagerCaches},
      {{home, ".rustup/tmp"}, whole, packageManagerCaches},
      {{home, ".pyenv/cache"}, whole, packageManagerCaches},
      {{home, ".nvm/.cache"}, whole, packageManagerCaches},
      {{home, ".npm/_logs"}, whole, userLogs},
      {{home, ".cargo/registry/index"}, whole, packageManagerCaches},
  };
  appendDeep(junk, deep);
  std::vector<JunkRow> toolchains;
  // conda's downloaded package archives; the unpacked packages beside them are what its
  // environments link to.
  for (const auto* conda : kCondaInstalls) {
    for (const auto* archive : {"pkgs/*.tar.bz2", "pkgs/*.conda"}) {
      toolchains.push_back({{home, std::string(conda) + "/" + archive}, whole, packageManagerCaches});
    }
  }
  // Steam's caches and logs, where Debian's installer and Steam itself put it; never its games.
  for (const auto& steam : {Location{data, "Steam"}, Location{home, ".steam/debian-installation"}}) {
    toolchains.push_back({{steam.base, steam.path + "/steamapps/shadercache"}, children, userCaches});
    toolchains.push_back({{steam.base, steam.path + "/appcache/httpcache"}, whole, userCaches});
    toolchains.push_back({{steam.base, steam.path + "/logs"}, whole, userLogs});
  }
  appendDeep(junk, toolchains);
  // The Chromium family, whatever its member is called and wherever it lies: a browser's caches
  // in each profile and beside its profiles, an Electron application's beside its settings. They
  // come after the rows by name, whose categories they leave as they are.
  auto& chromium = profile.chromiumFamily.emplace();
  chromium.marker = "Local State";
  chromium.homes.push_back({{config, ""}, {cache, ""}});
  for (const auto& inner : kInnerHomes) chromium.homes.push_back({inner.settings, inner.cache});
  for (const auto* profileFolder : {"Default", "Profile *", "Guest Profile"}) {
    for (const auto* name : {"Cache", "Code Cache", "GPUCache", "DawnCache", "DawnGraphiteCache", "DawnWebGPUCache",
                             "Service Worker/CacheStorage", "Service Worker/ScriptCache"}) {
      junk.push_back({{chromiumFamily, std::string(profileFolder) + "/" + name}, whole, browserData});
    }
  }
  for (const auto* name : {"ShaderCache", "GrShaderCache", "GraphiteDawnCache", "component_crx_cache"}) {
    junk.push_back({{chromiumFamily, name}, whole, browserData});
  }
  for (const auto* name : {"Cache", "Code Cache", "GPUCache", "DawnCache", "DawnGraphiteCache", "DawnWebGPUCache"}) {
    junk.push_back({{chromiumFamily, name}, whole, userCaches});
  }
  junk.push_back({{chromiumFamily, "logs"}, whole, userLogs});
  appendDeep(junk, {{{chromiumFamily, "CachedData"}, whole, packageManagerCaches},
                    {{chromiumFamily, "CachedExtensionVSIXs"}, whole, packageManagerCaches}});
  // The caches of applications no row names, by their shape: old and unknown programs (feed
  // readers, chat and media players, games, viewers) keep a folder named as caches are named
  // beside their settings, in a hidden folder of the home or in the settings or data folder.
  // Never a folder of logs: chat programs keep their history there.
  auto& shape = profile.applicationCaches.emplace();
  shape.applications = {{home, ".*"}, {config, "*"}, {data, "*"}};
  shape.names = {"cache", "Cache", "caches", "Caches", "CachedData", "icon-cache"};
  junk.push_back({{applicationCaches, ""}, whole, userCaches});

  profile.neverTouchSubstrings = sharedNeverTouchSubstrings();
  const DesktopFolders& desktopFolders = profile.desktopFolders.emplace();
  // A place with the junk rows that lie in it as its openings: the cache folders some programs
  // keep among their settings. Those of the Chromium family may lie in any place where its
  // folders are looked for; the applications' caches found by their shape open only the
  // settings folder itself, never a place protected within it.
  const auto withJunkOpenings = [&](Location place, Protection protection) {
    ProtectedLocation kept{place, {}, protection};
    const auto inside = place.path.empty() ? "" : place.path + "/";
    const bool holdsChromium = place.base == config || place.path.starts_with(".var/app/");
    const bool holdsApplications = place == Location{config, ""};
    for (const auto& row : junk) {
      if ((row.location.base == place.base && row.location.path.starts_with(inside)) ||
          (holdsChromium && row.location.base == chromiumFamily) ||
          (holdsApplications && row.location.base == applicationCaches)) {
        kept.openings.push_back(row.location);
      }
    }
    return kept;
  };
  // The settings folder is the programs' own: the uninstaller may take an application's folder
  // there, no junk rule anything.
  profile.neverTouch.push_back(withJunkOpenings({config, ""}, Protection::junkRules));
  // Browser profiles by the browsers' folders; the markers below find those of any other browser.
  // A browser's Flatpak is its profile, except its cache folder.
  const auto browserFlatpak = [&](std::string_view id) {
    auto kept = withJunkOpenings({home, ".var/app/" + std::string(id)}, Protection::always);
    kept.openings.push_back({home, flatpakFolder(id, "cache")});
    return kept;
  };
  for (const auto& browser : kChromiumBrowsers) {
    profile.neverTouch.push_back(withJunkOpenings({config, std::string(browser.folder)}, Protection::always));
    profile.neverTouch.push_back(browserFlatpak(browser.flatpak));
  }
  for (const auto* browser : {"org.mozilla.firefox", "org.gnome.Epiphany", "com.opera.Opera"}) {
    profile.neverTouch.push_back(browserFlatpak(browser));
  }
  // A Flatpak's settings and data, and a profile some Flatpaks keep beside them: its uninstall
  // takes them along with ~/.var/app/<id>, where the profile markers say it holds no profile.
  profile.neverTouch.push_back({{home, ".var/app/*/.mozilla"}, {}, Protection::junkRules});
  profile.neverTouch.push_back(withJunkOpenings({home, ".var/app/*/config"}, Protection::junkRules));
  // The Mozilla family's profiles, but for their caches and crash reports; Opera's.
  for (const auto* profiles : {".mozilla", ".thunderbird", ".librewolf", ".waterfox", ".moonchild productions"}) {
    profile.neverTouch.push_back(withJunkOpenings({home, profiles}, Protection::always));
  }
  profile.neverTouch.push_back(withJunkOpenings({config, "opera"}, Protection::always));
  profile.neverTouch.push_back({{home, ".var/app/*/data"}, {}, Protection::junkRules});
  profile.browserProfileMarkers = {
      // Firefox and its forks, Thunderbird.
      "prefs.js", "places.sqlite", "cookies.sqlite", "key4.db", "logins.json",
      // The Chromium family and every program built on it.
      "Cookies", "Login Data", "Web Data",
      // Falkon, Epiphany.
      "browsedata.db", "ephy-history.db",
  };
  // The menu's folder, whose entries go with the applications of the user's own that they start.
  const auto& applications = desktopFolders.applications;
  profile.neverTouch.push_back(
      {applications, {{applications.base, applications.path + "/*.desktop"}}, Protection::always});
  const std::vector<Location> protectedPlaces{
      // Browser profiles, key rings and wallets, keys and passwords.
      {config, "epiphany"},
      {data, "epiphany"},
      {data, "keyrings"},
      {data, "kwalletd"},
      {home, ".kde/share/apps/kwallet"},
      {home, ".kde4/share/apps/kwallet"},
      {home, ".gnupg"},
      {home, ".ssh"},
      {home, ".password-store"},
      {runtime, ""},
      // The desktop's own settings and what it starts, shows and plays with.
      desktopFolders.autostart,
      {config, "systemd"},
      {config, "environment.d"},
      {config, "dconf"},
      {config, "gtk-*"},
      {config, "fontconfig"},
      {config, "menus"},
      {config, "pulse"},
      {config, "pipewire"},
      {config, "wireplumber"},
      {config, "*mimeapps.list"},
      {config, "user-dirs.*"},
      {config, "kdeglobals"},
      {data, "desktop-directories"},
      {data, "icons"},
      {data, "fonts"},
      {data, "themes"},
      {data, "mime"},
      {data, "systemd"},
      desktopFolders.flatpak,
      {data, "gnome-shell"},
      {data, "recently-used.xbel"},
      {home, ".icons"},
      {home, ".fonts"},
      {home, ".themes"},
      // The Trash itself, and our own data and cache.
      {data, "Trash"},
      {data, "morvantide"},
      {cache, "morvantide"},
      {config, "morvantide"},
      {state, "morvantide"},
      // Package stores that builds read as their sources.
      {home, ".m2/repository"},
      {home, "go/pkg/mod"},
      {home, ".cargo/registry/src"},
      {home, ".cargo/git"},
  };
  for (const auto& place : protectedPlaces) profile.neverTouch.push_back({place, {}});

  profile.contentFolders = {{desktop, ""}, {documents, ""}, {downloads, ""}, {pictures, ""}, {videos, ""}, {music, ""}};
  profile.userFolderNames = {"Desktop", "Documents", "Downloads", "Music",    "Pictures",  "Public",
                             "Templates", "Videos", "Projects", "Code",    "src",       "Work",
                             "Workspace", "Repos",  "Sync",     "Dropbox", "Nextcloud", "OneDrive"};
  profile.downloads = {downloads, ""};
  profile.desktop = {desktop, ""};
  // The state folder is where XDG programs keep their logs.
  profile.watchedFolders = {{{state, ""}, "Logs"}, {{downloads, ""}, std::nullopt}};
  profile.trashFolders = {{data, "Trash"}};
  profile.ownFolders = {{data, "morvantide"}, {config, "morvantide"}, {cache, "morvantide"}, {state, "morvantide"}};
  profile.naming = linuxItemNaming();
  return profile;
}

}  // namespace

const LocationProfile& macOSLayout() {
  static const LocationProfile profile = makeMacOSLayout();
  return profile;
}

const LocationProfile& linuxLayout() {
  static const LocationProfile profile = makeLinuxLayout();
  return profile;
}

}  // namespace morvantide::engine
