#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/common/location_profile.h"
#include "platform/environment.h"
#include "platform/file_system.h"
#include "platform/freedesktop/user_folders.h"

namespace morvantide::engine {

class NeverTouchList;

// A base folder the environment or user-dirs.dirs names but that is not used, and why: its
// entries would be another folder's, a protected place's or the user's own.
struct UnusedFolder {
  BaseFolder base = BaseFolder::cache;
  std::filesystem::path path;
  std::string reason;

  bool operator==(const UnusedFolder&) const = default;
};

// A base folder used where it really lies, outside the home folder: a cache folder the user moved
// to another disk or a RAM disk, by a link or by the environment.
struct ElsewhereFolder {
  BaseFolder base = BaseFolder::cache;
  // As the environment names it, and where it really lies.
  std::filesystem::path path;
  std::filesystem::path located;

  bool operator==(const ElsewhereFolder&) const = default;
};

// The base folders of one user, against which a layout's locations are put in place.
struct BaseFolders {
  std::filesystem::path home;
  std::optional<std::filesystem::path> cache;
  std::optional<std::filesystem::path> config;
  std::optional<std::filesystem::path> data;
  std::optional<std::filesystem::path> state;
  std::optional<std::filesystem::path> runtime;
  std::optional<std::filesystem::path> temporary;
  // The Chromium family's folders and their counterparts in the cache folders, in the order of
  // the layout's homes, each folder's entries in name order.
  std::vector<std::filesystem::path> chromiumFamily;
  // The caches applications keep among their own files, in the order of the shape's locations,
  // each folder's entries in name order.
  std::vector<std::filesystem::path> applicationCaches;
  platform::UserFolders user;

  // The folders as `env` and, for the user folders, $XDG_CONFIG_HOME/user-dirs.dirs on `fs` give
  // them at the moment of the call; the file is read only when `profile` has a location in a
  // user folder (the English names otherwise). An XDG folder (and the runtime folder) that is
  // home itself or one of its ancestors is none: its entries would be the user's own files. The
  // cache and state folders, whose entries the junk scan offers, and the user folders, whose
  // files the storage tools offer, are checked further (see whyUnusable); one that fails is none
  // and listed in `unused`. The cache and state folders must besides neither be, hold nor lie
  // inside another XDG folder or a user folder (a cache folder set to the data folder is no
  // cache). A cache folder may really lie outside the home folder (a link or the environment puts
  // it on another disk or a RAM disk) where whyUnusableElsewhere allows and most of its entries
  // are recognisably cache (named by a row of `profile`, found in it by a shape, or marked: see
  // isMarkedCache), so that a mistaken setting naming a data disk is not used; it is then listed
  // in `elsewhere`. The temporary folder is the environment's private one (see
  // SafetyPolicy::usableTemporaryFolder). The Chromium family's folders and the applications'
  // caches are those `fs` holds at the moment of the call, found in the folders that pass these
  // checks; no folder named here, used or not, is an application's.
  static BaseFolders of(const platform::FileSystem& fs, const platform::Environment& env,
                        const LocationProfile& profile);

  // Only a home folder: the folders of a layout that builds everything from home.
  static BaseFolders inHome(const std::filesystem::path& home);

  // The folder `base` names, or none; none for a base of several folders, and a user folder that
  // is home (switched off, or not usable) is none.
  std::optional<std::filesystem::path> folder(BaseFolder base) const;
  // Every folder `base` names: none, one, or for a base of several folders each of them.
  std::vector<std::filesystem::path> folders(BaseFolder base) const;

  // The folders named but not used, in the order of BaseFolder.
  std::vector<UnusedFolder> unused;
  // The folders used although they really lie outside the home folder (only the cache folder may):
  // what lies in them may be offered and moved, into the Trash of the disk they lie on.
  std::vector<ElsewhereFolder> elsewhere;
  // Every place of `elsewhere`, as named and as it really lies: the folders the junk gate allows
  // outside the home folder.
  std::vector<std::filesystem::path> elsewherePlaces() const;
};

// How the user is told of a base folder: "cache folder", "Downloads folder".
std::string baseFolderName(BaseFolder base);

// Why the folder at `path` may not be one whose entries are offered (a cache, state or user
// folder), or none when it may. Where it really lies, its links resolved on `fs`, it must be
// strictly inside the home folder, be a folder (or not exist yet: it then holds nothing to
// offer), be no place `neverTouch` protects and hold none. The home and the folder are compared
// where they really lie, and the list is asked of both the written and the resolved path.
std::optional<std::string> whyUnusable(const platform::FileSystem& fs, const std::filesystem::path& path,
                                       const std::filesystem::path& home, const NeverTouchList& neverTouch);

// Why the folder at `path`, which really lies outside the home folder, may not be a cache folder
// used where it lies, or none when it may: it must exist as a folder (links resolved) owned by
// `userId` that no one else may write in, be no folder of the system ("/", a folder directly below it, or one inside the system's
// own folders: /usr, /etc, /var and the like, but for the shared temporary folders /tmp, /var/tmp
// and /dev/shm, which a RAM disk cache may lie in), hold neither the home folder nor a place
// `neverTouch` protects, and be none.
std::optional<std::string> whyUnusableElsewhere(const platform::FileSystem& fs, const std::filesystem::path& path,
                                                const std::filesystem::path& home, std::uint32_t userId,
                                                const NeverTouchList& neverTouch);

// The folder "Restore to Desktop" puts things in: the layout's Desktop where it exists as a folder
// and may hold the user's files (see whyUnusable), otherwise ~/Desktop, made when it is missing.
// Fails, making nothing, when ~/Desktop is a link or not a folder: nothing is written through it.
Result<std::filesystem::path> restoreFolder(const platform::FileSystem& fs, const LocationProfile& profile,
                                            const BaseFolders& bases);

// True when a component of `path` below `folder` (which holds it or is it) is a link: what lies
// there is wherever the link points, not in the folder. A component that does not exist ends the
// test with false: nothing lies behind it.
bool reachedThroughLink(const platform::FileSystem& fs, const std::filesystem::path& folder,
                        const std::filesystem::path& path);

// True when `folder` is a real folder that its program marked as a cache: it holds a CACHEDIR.TAG
// file that starts with the convention's signature.
bool isMarkedCache(const platform::FileSystem& fs, const std::filesystem::path& folder);

// True when a path component is an fnmatch pattern rather than a name.
bool isPattern(std::string_view component);

// The location with its base folder in front, its patterns kept as written; none when the base
// folder is absent.
std::optional<std::filesystem::path> locate(const BaseFolders& bases, const Location& location);

// The location below each folder its base names, its patterns kept as written.
std::vector<std::filesystem::path> locateAll(const BaseFolders& bases, const Location& location);

// Every path the location names, below each folder its base names: each pattern component matched against the listing of the
// folder it stands in (every entry, hidden ones and non-folders included, in name order), the
// names after it appended whether or not they exist. A folder that cannot be listed matches
// nothing. A location without patterns names its one path. None for an absent base folder.
std::vector<std::filesystem::path> expand(const platform::FileSystem& fs, const BaseFolders& bases,
                                          const Location& location);

// True when `path` is what `pattern` (an absolute path whose components may be patterns) names,
// or lies below it; compared component by component on standard forms.
bool isSameOrInsidePattern(const std::filesystem::path& path, const std::filesystem::path& pattern);

// The content folders of a layout for one user, in its order: those whose base is present and
// that are not the home folder itself (xdg-user-dirs sets a switched-off folder to home).
std::vector<std::filesystem::path> contentFolders(const LocationProfile& profile, const BaseFolders& bases);

}  // namespace morvantide::engine
