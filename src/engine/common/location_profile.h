#pragma once

#include <optional>
#include <string>
#include <vector>

#include "engine/common/clean_category.h"

namespace morvantide::engine {

// The folders every location of a layout is given relative to. A new kind of folder is one case
// here and one line in BaseFolders (locations.h).
enum class BaseFolder {
  root,       // "/": the system's shared folders
  home,
  cache,      // $XDG_CACHE_HOME
  config,     // $XDG_CONFIG_HOME
  data,       // $XDG_DATA_HOME
  state,      // $XDG_STATE_HOME
  runtime,    // $XDG_RUNTIME_DIR, where it is set
  temporary,  // the private temporary folder, where there is one
  // Each folder of the Chromium family (a browser's or an Electron application's folder) found
  // by its shape (LocationProfile::chromiumFamily), and its counterpart in the cache folder.
  chromiumFamily,
  // Each cache folder that an application keeps among its own files, found by its shape
  // (LocationProfile::applicationCaches).
  applicationCaches,
  // The user's own folders (xdg-user-dirs); they stay last.
  desktop,
  documents,
  downloads,
  pictures,
  videos,
  music,
};

// A file or folder below a base folder; an empty path is the base folder itself. Each component
// of the path may be an fnmatch pattern ("*", "*.log"): the location then stands for every entry
// of that folder whose name matches, hidden ones included.
struct Location {
  BaseFolder base = BaseFolder::home;
  std::string path;

  bool operator==(const Location&) const = default;
};

// Which entries a junk row offers as items.
enum class ItemMode {
  whole,              // each file or folder the location names, as one item
  children,           // each visible entry of the folders the location names
  unclaimedChildren,  // as children, without the entries as which another row of the layout, in
                      // any scan mode, or a user folder lies; an entry in which one lies is
                      // looked into the same way, so that the rest of it is still offered
  olderVersions,      // as children, less those of the newest version the entries' names give
};

// Which scans walk a junk row.
enum class RowScope {
  always,
  systemWide,  // only when cleaning outside the home folder is on
  deep,        // only in a deep scan (Deep Clean)
};

// One place where junk lies: a new cache is one row.
struct JunkRow {
  Location location;
  ItemMode mode = ItemMode::whole;
  CleanCategory category = CleanCategory::userCaches;
  RowScope scope = RowScope::always;
  // The name its program appends to an entry's own for the file that marks it done with (a
  // download once unpacked): the row offers only the entries with that file beside them. Empty:
  // every entry.
  std::string doneMark = {};

  bool operator==(const JunkRow&) const = default;
};

// Which moves a protected place is kept from.
enum class Protection {
  always,     // every move: the junk and storage rules and the uninstaller's leftovers
  junkRules,  // the junk and storage rules only: an application's own folder may lie there
};

// A place no cleaning feature moves anything from: the location itself and everything below it,
// except below one of its openings (the cache folders that a program keeps among its settings).
struct ProtectedLocation {
  Location location;
  std::vector<Location> openings;
  Protection protection = Protection::always;
};

// A folder the runaway-space monitor watches, and the name its alert gives it (none: the
// folder's own name).
struct WatchedFolder {
  Location location;
  std::optional<std::string> name;
};

// Where an application keeps its settings and its cache: the user's XDG folders, or those of a
// home inside the home (a Flatpak's ~/.var/app/<id>, a Snap's ~/snap/<name>/<revision> and
// common). The pattern components of `cache` stand for what those of `settings` matched.
struct AppHome {
  Location settings;
  Location cache;
};

// Folders known by what they hold rather than by their name.
struct ShapedFolders {
  // The file that marks such a folder.
  std::string marker;
  // Where they are looked for: the entries of each home's settings folder, and their entries.
  std::vector<AppHome> homes;
};

// Caches known by where they lie and what they are called rather than by their application: an
// application's folder holding a folder named as caches are named, beside a file of its own.
struct CacheShape {
  // Where applications keep their folders: each entry these locations name may be one.
  std::vector<Location> applications;
  // The names applications give the caches they keep among their own files.
  std::vector<std::string> names;
};

// Where a Linux desktop keeps its applications and what starts at login, each below the user's
// base folders; the system's counterparts lie at the same paths below each $XDG_DATA_DIRS and
// $XDG_CONFIG_DIRS folder. DesktopLocations puts them in place for one user.
struct DesktopFolders {
  Location applications{BaseFolder::data, "applications"};
  Location autostart{BaseFolder::config, "autostart"};
  // The units the user writes, and those programs install for the user.
  Location units{BaseFolder::config, "systemd/user"};
  Location installedUnits{BaseFolder::data, "systemd/user"};
  Location systemUnits{BaseFolder::root, "etc/systemd/system"};
  // The system's folders of user units, each in its place in the service manager's order: the
  // administrator's, then the runtime one, then the installed ones, local before the vendor's.
  Location adminUserUnits{BaseFolder::root, "etc/systemd/user"};
  Location runtimeUserUnits{BaseFolder::root, "run/systemd/user"};
  std::vector<Location> vendorUserUnits{{BaseFolder::root, "usr/local/lib/systemd/user"},
                                        {BaseFolder::root, "usr/lib/systemd/user"}};
  // The user's Flatpak installation, and the folder of each Flatpak's own XDG folders.
  Location flatpak{BaseFolder::data, "flatpak"};
  Location flatpakApps{BaseFolder::home, ".var/app"};
};

// A home an application keeps for itself inside the home (a Flatpak's ~/.var/app/<id>, a Snap's
// ~/snap/<name>), and how the desktop knows it.
struct ApplicationHome {
  Location location;
  // How the user tells it from the application's other places: "Flatpak", "Snap".
  std::string kind;
  // The desktop file id of its menu entry, each "%" standing for the folder's name: "%.desktop".
  std::string desktopFileId;
};

// The name users know an application by, for the folders it keeps its files in. `folder` is an
// fnmatch pattern of a folder's name, or of its last components ("wineprefixes/*"), matched
// whatever the case and without the folder's leading dot.
struct ApplicationName {
  std::string folder;
  std::string name;
};

// What users call a place every desktop of the layout has, whoever writes it: "Font cache" for
// fontconfig's folder in a cache folder.
struct PlaceName {
  Location location;
  std::string name;
};

// How the lists tell whose an item is (see ItemOwners).
struct ItemNaming {
  // Where applications keep folders of their own: each folder a location names is one
  // application's, and of those that hold an item, the deepest is its application's.
  std::vector<Location> applicationFolders;
  std::vector<ApplicationHome> applicationHomes;
  // The first that matches a folder names its application, where the desktop has no entry for it.
  std::vector<ApplicationName> applicationNames;
  // An item at one of these places is named as what it is rather than by its folder's name.
  std::vector<PlaceName> placeNames;
};

// Where one platform keeps what the engines look at: junk, the user's folders, what is never
// touched. Every folder an engine reads comes from here; the engines keep no folder name of
// their own.
struct LocationProfile {
  // The junk scan's rows, walked in this order.
  std::vector<JunkRow> junk;
  // A path holding any of these anywhere is never touched.
  std::vector<std::string> neverTouchSubstrings;
  std::vector<ProtectedLocation> neverTouch;
  // The files that make a folder a browser's profile (sessions, cookies, saved logins), whatever
  // the browser and wherever the folder lies: a folder holding one, or holding such a folder, is
  // never moved.
  std::vector<std::string> browserProfileMarkers;
  // The folders the large-file and duplicate searches walk, in this order.
  std::vector<Location> contentFolders;
  // What users call folders of their own besides the user folders as configured: the user
  // folders' English names and folders kept for work or synced. No folder so named, nor one below
  // it, is an application's whatever program lies in it. Empty where no application is a folder.
  std::vector<std::string> userFolderNames;
  // The folder whose subfolders hold the mail app's files; none where mail keeps no files.
  std::optional<Location> mail;
  // The old-downloads scan's folder, and where "Restore to Desktop" puts things back.
  Location downloads;
  Location desktop;
  // The folders the runaway-space monitor watches, in the order it checks them.
  std::vector<WatchedFolder> watchedFolders;
  // The desktop's own folders; none where the layout has no Linux desktop.
  std::optional<DesktopFolders> desktopFolders;
  // The Chromium family: every browser built on Chromium, and every Electron application, holds
  // a `Local State` file in its folder. None where the layout finds them by name only.
  std::optional<ShapedFolders> chromiumFamily;
  // The caches of applications that no row names: old and unknown programs keep theirs in their
  // own folder beside their settings. None where the layout finds caches by name only.
  std::optional<CacheShape> applicationCaches;
  // Places that the storage analyzer shows as what they are, each taken out of the home folder's
  // entry that holds it: the Trash, and the folders of Morvantide's own data, settings and cache.
  std::vector<Location> trashFolders;
  std::vector<Location> ownFolders;
  // Whose the items the cleaning lists offer are; nothing where the layout names them by their
  // paths alone.
  ItemNaming naming;
};

// The folders of a Mac: ~/Library and the home folder's English names. Tests written for it keep it.
const LocationProfile& macOSLayout();

// The folders of a Linux desktop: the XDG base folders, the user folders of xdg-user-dirs and
// Flatpak's ~/.var/app/<id>. The application uses it.
const LocationProfile& linuxLayout();

}  // namespace morvantide::engine
