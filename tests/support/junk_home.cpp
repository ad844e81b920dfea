#include "support/junk_home.h"

#include <algorithm>

#include "support/temp_dir.h"

namespace morvantide::testing {

using enum engine::CleanCategory;

JunkHome::JunkHome(const std::filesystem::path& root) : home(root) {
  // Caches no row names: the cache folder's catch-all offers each whole. The menus name one's
  // application.
  plant(".cache/fontconfig", "a1b2-le64.cache-9", userCaches);
  application(".cache/fontconfig", "Font cache");
  plant(".cache/gstreamer-1.0", "registry.x86_64.bin", userCaches);
  plant(".cache/vlc", "art/artistalbum/x/art.jpg", userCaches);
  desktopEntry("vlc.desktop", "VLC media player");
  application(".cache/vlc", "VLC media player");
  // An application whose entry's id ends in its folder's name.
  plant(".cache/evolution", "mail/1/folders.db", userCaches);
  desktopEntry("org.gnome.Evolution.desktop", "Evolution");
  application(".cache/evolution", "Evolution");
  // The caches every desktop has, beside what their programs keep: the mail, the accounts, the
  // user's own font settings.
  keep(".local/share/evolution/mail/local/cur/1700000000.M1P1.host:2,S");
  keep(".config/evolution/sources/system-address-book.source");
  keep(".config/fontconfig/fonts.conf");
  plant(".cache/mesa_shader_cache", "index", userCaches);
  application(".cache/mesa_shader_cache", "Mesa shader cache");
  plant(".cache/tracker3", "files/meta.db", userCaches);
  application(".cache/tracker3", "Tracker search index");
  plant(".cache/gnome-software", "appstream/components.xmlb", userCaches);
  keep(".local/share/gnome-software/install-queue");
  application(".cache/gnome-software", "GNOME Software");

  // Chromium-family browsers. Google Chrome, known by name: its cache folder's profiles, and in
  // its settings the caches of each profile and those beside the profiles.
  const std::string chrome = ".config/google-chrome";
  for (const auto* file : {"Local State", "First Run", "Default/History", "Default/Cookies", "Default/Login Data",
                           "Default/Web Data", "Default/Bookmarks", "Default/Preferences", "Default/Favicons",
                           "Default/Local Storage/leveldb/000003.log", "Default/IndexedDB/https_x.org_0/1.blob",
                           "Default/Sessions/Session_1", "Default/Extensions/abcdef/1.0_0/manifest.json",
                           "Default/Service Worker/Database/000001.log", "Profile 1/Cookies",
                           "Profile 1/Preferences"}) {
    keep(chrome + "/" + file);
  }
  for (const auto* cache : {"Default/Service Worker/CacheStorage", "Default/Service Worker/ScriptCache",
                            "Default/GPUCache", "Default/DawnCache", "Profile 1/GPUCache", "ShaderCache",
                            "GrShaderCache", "GraphiteDawnCache", "component_crx_cache"}) {
    plant(chrome + "/" + cache, "data_0", browserData);
  }
  plant(".cache/google-chrome/Default", "Cache/Cache_Data/f_000001", browserData, false, 3);
  plant(".cache/google-chrome/Profile 1", "Code Cache/js/index", browserData);
  application(".config/google-chrome", "Google Chrome");
  application(".cache/google-chrome", "Google Chrome");
  // Chromium beside it, with profiles of the same names.
  for (const auto* file : {"Local State", "Default/Cookies", "Default/History", "Profile 1/Cookies"}) {
    keep(std::string(".config/chromium/") + file);
  }
  for (const auto* cache : {"Default/GPUCache", "Profile 1/GPUCache", "Default/Service Worker/CacheStorage",
                            "Profile 1/Service Worker/CacheStorage"}) {
    plant(std::string(".config/chromium/") + cache, "data_0", browserData);
  }
  plant(".cache/chromium/Default", "Cache/Cache_Data/data_0", browserData, false, 2);
  plant(".cache/chromium/Profile 1", "Cache/Cache_Data/data_0", browserData);
  application(".config/chromium", "Chromium");
  application(".cache/chromium", "Chromium");
  // Brave in its vendor's folder, and a browser no row names: their shape finds them.
  keep(".config/BraveSoftware/Brave-Browser/Local State");
  keep(".config/BraveSoftware/Brave-Browser/Default/Cookies");
  plant(".config/BraveSoftware/Brave-Browser/Default/Code Cache", "js/index", browserData);
  plant(".cache/BraveSoftware/Brave-Browser/Default", "Cache/Cache_Data/data_1", browserData, false, 2);
  application(".config/BraveSoftware/Brave-Browser", "Brave");
  application(".cache/BraveSoftware/Brave-Browser", "Brave");
  for (const auto* file : {"Local State", "Default/Cookies", "Default/History", "Default/Login Data"}) {
    keep(std::string(".config/thorium/") + file);
  }
  plant(".config/thorium/Default/GPUCache", "data_0", browserData);
  plant(".cache/thorium/Default/Cache", "Cache_Data/data_2", browserData, false, 2);
  plant(".cache/thorium/Default/Code Cache", "wasm/index", browserData);
  // Chromium as a Flatpak and as a Snap.
  const std::string flatpak = ".var/app/org.chromium.Chromium";
  keep(flatpak + "/config/chromium/Local State");
  keep(flatpak + "/config/chromium/Default/Cookies");
  keep(flatpak + "/config/chromium/Default/Local Storage/leveldb/000005.ldb");
  plant(flatpak + "/config/chromium/Default/Code Cache", "js/index", browserData);
  plant(flatpak + "/cache/chromium/Default", "Cache/Cache_Data/data_0", browserData, false, 2);
  application(flatpak, "Chromium");
  keep("snap/chromium/common/chromium/Local State");
  keep("snap/chromium/common/chromium/Default/Cookies");
  keep("snap/chromium/common/chromium/Default/History");
  plant("snap/chromium/common/chromium/Default/GPUCache", "data_0", browserData);
  plant("snap/chromium/common/.cache/chromium/Default", "Cache/Cache_Data/data_3", browserData, false, 2);
  application("snap/chromium", "Chromium");
  // Firefox as a Snap: its profile beside its cache folder in common.
  keep("snap/firefox/common/.mozilla/firefox/s9n4.default/places.sqlite");
  keep("snap/firefox/common/.mozilla/firefox/s9n4.default/prefs.js");
  plant("snap/firefox/common/.cache/mozilla/firefox/s9n4.default/cache2", "entries/5E6F", browserData, false, 2);
  plant("snap/firefox/common/.cache/mozilla/firefox/s9n4.default/startupCache", "scriptCache.bin", browserData);
  application("snap/firefox", "Firefox");
  // An application's Flatpak: its cache's entries.
  plant(".var/app/org.gnome.Maps/cache/tiles", "14/8800", userCaches);
  desktopEntry("org.gnome.Maps.desktop", "Maps");
  application(".var/app/org.gnome.Maps", "Maps");
  plant(".var/app/org.gnome.Maps/cache/org.gnome.Maps", "maps.db", userCaches);
  keep(".var/app/org.gnome.Maps/config/glib-2.0/settings/keyfile");

  // Electron applications: their caches beside their settings and storage.
  for (const auto* app : {"discord", "Signal", "Slack"}) {
    const std::string folder = std::string(".config/") + app;
    for (const auto* file : {"Local State", "Preferences", "Cookies", "settings.json",
                             "Local Storage/leveldb/000003.log", "IndexedDB/file__0.indexeddb.leveldb/LOG",
                             "Session Storage/000003.log"}) {
      keep(folder + "/" + file);
    }
    plant(folder + "/Cache", "Cache_Data/data_1", userCaches, false, 2);
    plant(folder + "/Code Cache", "js/index", userCaches);
    plant(folder + "/GPUCache", "data_0", userCaches);
  }
  keep(".config/Signal/sql/db.sqlite");
  keep(".config/Signal/attachments.noindex/ab/abcdef");
  plant(".config/discord/DawnCache", "data_0", userCaches);
  plant(".config/Slack/logs", "webapp-console.log", userLogs);
  // An editor built on Electron: its logs, and for a deep clean its compiled code and downloaded
  // extensions; never its settings, its state or the extensions it has installed.
  keep(".config/Code/Local State");
  keep(".config/Code/User/settings.json");
  keep(".config/Code/User/globalStorage/state.vscdb");
  keep(".vscode/extensions/ms-python.python-2024.2.1/package.json");
  plant(".config/Code/logs", "20240301T101010/main.log", userLogs);
  plant(".config/Code/CachedData", "1a2b3c/chrome/js/index", packageManagerCaches, true);
  plant(".config/Code/CachedExtensionVSIXs", "ms-python.python-2024.2.1", packageManagerCaches, true);
  application(".config/Code", "Visual Studio Code");

  // The Mozilla family: each profile's caches in the cache folder; the rest of that folder is
  // still the catch-all's; caches and crash reports beside the profiles.
  const std::string firefox = ".mozilla/firefox/k2x8.default-release";
  for (const auto* file : {"places.sqlite", "cookies.sqlite", "key4.db", "logins.json", "prefs.js",
                           "formhistory.sqlite", "sessionstore.jsonlz4", "extensions/uBlock0@raymondhill.net.xpi",
                           "storage/default/https+++x.org/ls/data.sqlite"}) {
    keep(firefox + "/" + file);
  }
  keep(".mozilla/firefox/profiles.ini");
  keep(firefox + "/cache2/entries/0A1B");
  const std::string firefoxCache = ".cache/mozilla/firefox/k2x8.default-release";
  plant(firefoxCache + "/cache2", "entries/9A1C", browserData, false, 3);
  for (const auto* cache : {"startupCache", "thumbnails", "jumpListCache"}) plant(firefoxCache + "/" + cache, "f", browserData);
  plant(firefoxCache + "/safebrowsing", "google4/goog-phish-proto.vlpset", userCaches);
  plant(firefox + "/minidumps", "3f1c.dmp", userLogs);
  plant(".mozilla/firefox/Crash Reports", "pending/3f1c.dmp", userLogs);
  plant(".mozilla/firefox/Crash Reports", "submitted/bp-3f1c.txt", userLogs);
  plant(".mozilla/firefox/Crash Reports", "events/3f1c", userLogs);
  plant(".mozilla/firefox/Crash Reports", "InstallTime20240301101010", userLogs);
  // A second Firefox profile, its caches of the same names.
  keep(".mozilla/firefox/x5pz.default/places.sqlite");
  keep(".mozilla/firefox/x5pz.default/prefs.js");
  plant(".mozilla/firefox/x5pz.default/minidumps", "7e2d.dmp", userLogs);
  plant(".cache/mozilla/firefox/x5pz.default/cache2", "entries/1F2E", browserData);
  plant(".cache/mozilla/firefox/x5pz.default/startupCache", "scriptCache.bin", browserData);
  application(".mozilla/firefox", "Firefox");
  application(".cache/mozilla/firefox", "Firefox");
  const std::string thunderbird = ".thunderbird/q9w1.default-release";
  for (const auto* file : {"prefs.js", "key4.db", "logins.json", "cookies.sqlite", "global-messages-db.sqlite",
                           "Mail/Local Folders/Inbox", "ImapMail/imap.example.org/INBOX"}) {
    keep(thunderbird + "/" + file);
  }
  plant(thunderbird + "/cache2", "entries/77AA", browserData);
  plant(".cache/thunderbird/q9w1.default-release/cache2", "entries/88BB", browserData, false, 2);
  plant(".thunderbird/Crash Reports", "pending/c0de.dmp", userLogs);
  plant(".thunderbird/Crash Reports", "events/c0de", userLogs);
  // What the cache folder holds beside a profile's caches is still the catch-all's.
  plant(".cache/thunderbird/thunderbird-1-a.bin", "", userCaches);
  application(".thunderbird", "Thunderbird");
  application(".cache/thunderbird", "Thunderbird");
  keep(".mozilla/seamonkey/s3a1.default/prefs.js");
  keep(".mozilla/seamonkey/s3a1.default/places.sqlite");
  plant(".mozilla/seamonkey/s3a1.default/Cache", "_CACHE_001_", browserData);
  application(".mozilla/seamonkey", "SeaMonkey");
  keep(".librewolf/l1b2.default-default/places.sqlite");
  plant(".cache/librewolf/l1b2.default-default/cache2", "entries/CC11", browserData);
  keep(".waterfox/w4t3.default/key4.db");
  plant(".cache/waterfox/w4t3.default/startupCache", "scriptCache.bin", browserData);
  plant(".cache/waterfox/waterfox-1-a.bin", "", userCaches);
  plant(".waterfox/Crash Reports", "submitted/bp-77aa.txt", userLogs);
  // Pale Moon, in its vendor's folder.
  const std::string paleMoon = ".moonchild productions/pale moon";
  for (const auto* file : {"profiles.ini", "p4l3.default/prefs.js", "p4l3.default/places.sqlite"}) {
    keep(paleMoon + "/" + file);
  }
  for (const auto* report : {"pending/9e9e.dmp", "InstallTime20240301101010"}) {
    plant(paleMoon + "/Crash Reports", report, userLogs);
  }
  application(".librewolf", "LibreWolf");
  application(".cache/librewolf", "LibreWolf");
  application(".waterfox", "Waterfox");
  application(".cache/waterfox", "Waterfox");
  application(".moonchild productions/pale moon", "Pale Moon");

  // Snaps: the cache folder of each revision and the common one; `current` links to a revision.
  plant("snap/spotify/common/.cache/spotify", "Data/ab/abcdef.file", userCaches, false, 2);
  plant("snap/code/150/.cache/mesa_shader_cache", "index", userCaches);
  makeSymlink("150", home.home / "snap/code/current");
  keep("snap/code/150/.config/Code/User/settings.json");
  keep("snap/spotify/common/.config/spotify/prefs");
  application("snap/code", "Visual Studio Code");
  plant("snap/zoom-client/common/.cache/zoom-0-b.dat", "", userCaches);
  plant("snap/zoom-client/common/.cache/zoom-1-c.dat", "", userCaches);

  // Folders older programs still write, Wine's temporary folders and winetricks' downloads.
  plant(".thumbnails", "normal/0a1b.png", userCaches);
  application(".thumbnails", "Thumbnails");
  plant(".java/deployment/cache", "6.0/12/3c4d-5e6f", userCaches);
  application(".java", "Java");
  keep(".java/deployment/deployment.properties");
  plant(".adobe/Flash_Player", "AssetCache/ABCD/cache.swz", userCaches);
  plant(".macromedia/Flash_Player", "#SharedObjects/ABCD/example.org/settings.sol", userCaches);
  plant(".config/GIMP/2.10/tmp/gimp-swap-2345-0", "", tempFiles);
  keep(".config/GIMP/2.10/gimprc");
  plant(".gimp-2.8/tmp/gimp-temp-1.xcf", "", tempFiles);
  application(".config/GIMP", "GIMP");
  application(".gimp-2.8", "GIMP");
  plant(".kde/cache-workstation", "icon-cache.kcache", userCaches);
  plant(".kde/tmp-workstation", "kde-bob/konsole-x.history", tempFiles);
  keep(".kde/share/apps/kwallet/kdewallet.kwl");
  keep(".kde/share/config/kdeglobals");
  plant(".kde4/cache-junk1b", "ksycoca4", userCaches);
  plant(".kde4/tmp-junk1b", "kde-bob/dolphin.tmp", tempFiles);
  keep(".kde4/share/config/kdeglobals");
  application(".kde", "KDE");
  application(".kde4", "KDE 4");
  plant(".wine/drive_c/users/bob/Temp/setup.tmp", "", tempFiles);
  plant(".wine/drive_c/users/bob/AppData/Local/Temp/msi1a2b", "payload.cab", tempFiles);
  plant(".wine/drive_c/windows/temp/dxsetup.log", "", tempFiles);
  plant(".local/share/wineprefixes/office/drive_c/windows/temp/setup.tmp", "", tempFiles);
  plant(".wine/drive_c/winetrickstmp", "vcrun2019/vc_redist.x64.exe", tempFiles);
  application(".wine", "Wine");
  application(".local/share/wineprefixes", "Wine");
  keep(".wine/system.reg");
  keep(".wine/drive_c/Program Files/Game/game.exe");
  keep(".wine/drive_c/users/bob/AppData/Roaming/Game/save.dat");
  plant(".cache/winetricks", "vcrun2019/VC_redist.x64.exe", packageManagerCaches, false, 2);
  plant(".winetrickscache", "corefonts/arial32.exe", packageManagerCaches);

  // Logs outside the state folder.
  plant(".zoom/logs", "zoom_stdout_stderr.log", userLogs);
  application(".zoom", "Zoom");
  keep(".zoom/data/zoomus.enc.db");
  plant(".local/share/xorg/Xorg.0.log.old", "", userLogs);

  // Toolchains and games, for a deep clean: their downloads, caches and logs, never a toolchain,
  // an environment, a build's sources or a game.
  plant("miniconda3/pkgs/numpy-1.26.4-py312.tar.bz2", "", packageManagerCaches, true, 2);
  plant("miniconda3/pkgs/pandas-2.2.1-py312.conda", "", packageManagerCaches, true);
  plant(".conda/pkgs/requests-2.31.0.conda", "", packageManagerCaches, true);
  keep("miniconda3/pkgs/numpy-1.26.4-py312/lib/python3.12/site-packages/numpy/__init__.py");
  keep("miniconda3/envs/analysis/bin/python3.12");
  keep("miniconda3/bin/conda");
  keep(".conda/environments.txt");
  plant(".gradle/wrapper/dists/gradle-8.5-bin", "5t9huq95ubn472n8rpzujfbqh/gradle-8.5-bin.zip", packageManagerCaches,
        true, 2);
  plant(".gradle/wrapper/dists/gradle-8.9-all", "6m0mbzute7p0zdleavqlib88a/gradle-8.9-all.zip", packageManagerCaches,
        true);
  keep(".gradle/wrapper/dists/gradle-8.10.2-bin/a04bxjujx95o3nb99gddekhwo/gradle-8.10.2/lib/gradle-core.jar");
  // The newest distribution's archive once the wrapper has marked it unpacked; not before.
  plant(".gradle/wrapper/dists/gradle-8.10.2-bin/a04bxjujx95o3nb99gddekhwo/gradle-8.10.2-bin.zip", "",
        packageManagerCaches, true, 2);
  keep(".gradle/wrapper/dists/gradle-8.10.2-bin/a04bxjujx95o3nb99gddekhwo/gradle-8.10.2-bin.zip.ok");
  keep(".gradle/wrapper/dists/gradle-8.10.2-bin/a04bxjujx95o3nb99gddekhwo/gradle-8.10.2-bin.zip.lck");
  keep(".gradle/wrapper/dists/gradle-8.10.2-all/9ge1k0d5vf7ak1iyg8bj0ybb5/gradle-8.10.2-all.zip");
  keep(".gradle/wrapper/dists/gradle-8.10.2-all/9ge1k0d5vf7ak1iyg8bj0ybb5/gradle-8.10.2/README");
  keep(".gradle/gradle.properties");
  application(".gradle", "Gradle");
  plant(".gradle/daemon/8.10.2/daemon-4711.out.log", "", userLogs, true);
  keep(".gradle/daemon/8.10.2/registry.bin");
  plant(".rustup/downloads", "b2c3d4e5", packageManagerCaches, true);
  plant(".rustup/tmp", "tmp-1234", packageManagerCaches, true);
  keep(".rustup/toolchains/stable-x86_64-unknown-linux-gnu/bin/rustc");
  keep(".rustup/settings.toml");
  plant(".pyenv/cache", "Python-3.12.2.tar.xz", packageManagerCaches, true);
  keep(".pyenv/versions/3.12.2/bin/python3.12");
  plant(".nvm/.cache", "bin/node-v20.11.1-linux-x64/node-v20.11.1-linux-x64.tar.xz", packageManagerCaches, true);
  keep(".nvm/versions/node/v20.11.1/bin/node");
  plant(".npm/_logs", "2024-03-01T10_10_10_000Z-debug-0.log", userLogs, true);
  plant(".npm/_cacache", "content-v2/sha512/ab/cd/ef01", packageManagerCaches);
  application(".npm/_cacache", "npm cache");
  keep(".npmrc");
  plant(".cargo/registry/index", "index.crates.io-6f17d22bba15001f/.cache/se/rd/serde", packageManagerCaches, true);
  keep(".cargo/registry/src/index.crates.io-6f17d22bba15001f/serde-1.0.197/src/lib.rs");
  keep(".cargo/bin/cargo");
  application(".cargo", "Cargo");
  keep(".m2/repository/org/slf4j/slf4j-api/2.0.12/slf4j-api-2.0.12.jar");
  keep(".android/avd/Pixel_7.avd/userdata-qemu.img");
  keep(".local/share/containers/storage/overlay/abc/diff/bin/sh");
  const std::string steam = ".local/share/Steam";
  plant(steam + "/steamapps/shadercache/570", "fozpipelinesv6/steamapp_pipeline_cache.foz", userCaches, true, 2);
  plant(steam + "/appcache/httpcache", "3c/3c4d5e6f", userCaches, true);
  plant(steam + "/logs", "content_log.txt", userLogs, true);
  keep(steam + "/steamapps/common/Dota 2 beta/game/dota/pak01_dir.vpk");
  keep(steam + "/steamapps/appmanifest_570.acf");
  keep(steam + "/userdata/12345/config/localconfig.vdf");
  keep(steam + "/config/config.vdf");
  application(steam, "Steam");

  // A program that names a folder as Chromium names its marker file is no browser.
  keep(".config/notes-app/Local State/README");
  keep(".config/notes-app/Cache/notes.db");

  // Caches no row names, by their shape: a folder named as caches are named beside a file of an
  // application's own, in its hidden folder in the home or its folder in the settings or data
  // folder. A game, a cluster tool beside its keys, a viewer, a media player, and a chat program
  // beside its history.
  const struct {
    std::string application;
    std::string cache;
    std::string inside;
    std::vector<std::string> own;
  } shaped[] = {
      {".minetest", "cache", "media/0a1b2c3d.png", {"minetest.conf", "worlds/island/map.sqlite"}},
      {".kube", "cache", "discovery/api.example.org_6443/v1/serverresources.json", {"config"}},
      {".config/viewer", "icon-cache", "thumb-1.png", {"viewer.conf"}},
      {".config/player", "Cache", "covers/album.jpg", {"player.ini"}},
      {".config/player", "CachedData", "library.idx", {}},
      {".local/share/chat", "Caches", "avatars/alice.png",
       {"accounts.conf", "logs/alice/2024-03-01.log", "Log/2024-03-01.txt"}},
  };
  for (const auto& app : shaped) {
    plant(app.application + "/" + app.cache, app.inside, userCaches);
    for (const auto& own : app.own) keep(app.application + "/" + own);
  }
  // Never by their shape: a cache in a profile, in a key ring or in a place never touched, a
  // folder that is all an application keeps, nor the settings of one named as caches are.
  keep(".config/kiosk-browser/prefs.js");
  keep(".config/kiosk-browser/cookies.sqlite");
  keep(".config/kiosk-browser/cache/entries/0A1B");
  keep(".local/share/keyrings/cache/login.keyring~");
  keep(".ssh/cache/bob@example.org-22");
  keep(".config/google-chrome/caches/state.bin");
  keep(".local/share/notes/cache/notes.db");
  keep(".config/cache/settings.conf");
  // Nor where anything in it or beside it is what a user keeps: a notes application's caches
  // holding a draft and a spreadsheet, a feed reader's and a notes application's beside their
  // databases, a wallet's beside its key store, a thesis's beside its text, and caches in working
  // trees (a repository, and a checkout whose .git is a file), whose tracked files would leave the
  // checkout.
  keep(".local/share/notes/notes.conf");
  keep(".local/share/notes/Cache/thesis-draft.pdf");
  keep(".local/share/notes/CachedData/results.xlsx");
  keep(".liferea_1.8/liferea.db");
  keep(".liferea_1.8/feedlist.opml");
  keep(".liferea_1.8/cache/favicons/planet.example.org.png");
  keep(".local/share/notes-app/notes.db");
  keep(".local/share/notes-app/cache/index.bin");
  keep(".wallet/wallet.kdbx");
  keep(".wallet/cache/rates.bin");
  keep(".thesis/thesis.tex");
  keep(".thesis/CachedData/figure-1.bin");
  keep(".dotfiles/.git/HEAD");
  keep(".dotfiles/bashrc");
  keep(".dotfiles/cache/prompt.zsh");
  keep(".myscripts/.git");
  keep(".myscripts/backup.sh");
  keep(".myscripts/cache/last-run");

  // Keys, key rings and passwords.
  keep(".ssh/id_ed25519");
  keep(".ssh/known_hosts");
  keep(".gnupg/pubring.kbx");
  keep(".gnupg/private-keys-v1.d/ABCDEF.key");
  keep(".local/share/keyrings/login.keyring");
  keep(".password-store/mail.gpg");

  // Every folder as old as the files: safe mode leaves alone only what changed within a day.
  for (const auto& entry : std::filesystem::recursive_directory_iterator(home.home)) {
    if (!entry.is_symlink()) home.backdate(entry.path());
  }
}

void JunkHome::plant(const std::string& item, const std::string& inside, engine::CleanCategory category,
                     bool deepOnly, int blocks) {
  const auto bytes = home.file(inside.empty() ? home.home / item : home.home / item / inside, blocks);
  const auto found = std::find_if(junk.begin(), junk.end(), [&](const Junk& known) { return known.path == item; });
  if (found != junk.end()) {
    found->plantedBytes += bytes;
  } else {
    junk.push_back({item, category, deepOnly, bytes});
  }
}

void JunkHome::keep(const std::string& path) {
  writeFile(home.home / path, path);
  keepers.push_back(path);
}

void JunkHome::application(const std::string& folder, const std::string& name) { applications[folder] = name; }

void JunkHome::desktopEntry(const std::string& id, const std::string& name) {
  writeFile(home.data / "applications" / id, "[Desktop Entry]\nType=Application\nName=" + name + "\nExec=" +
                                                  id.substr(0, id.find('.')) + " %U\n");
  desktopEntries[id] = name;
}

}  // namespace morvantide::testing
