#pragma once

#include <filesystem>
#include <optional>
#include <string_view>
#include <vector>

#include "engine/common/location_profile.h"
#include "platform/environment.h"
#include "platform/file_system.h"
#include "platform/user_folders.h"

namespace morvantide::engine {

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
  platform::UserFolders user;

  // The folders as `env` and, for the user folders, $XDG_CONFIG_HOME/user-dirs.dirs on `fs` give
  // them at the moment of the call; the file is read only when `profile` has a location in a
  // user folder (the English names otherwise). An XDG folder (and the runtime folder) that is
  // home itself or one of its ancestors is none: its entries would be the user's own files. The
  // temporary folder is the environment's private one (see SafetyPolicy::usableTemporaryFolder).
  // The Chromium family's folders are those `fs` holds at the moment of the call.
  static BaseFolders of(const platform::FileSystem& fs, const platform::Environment& env,
                        const LocationProfile& profile);

  // Only a home folder: the folders of a layout that builds everything from home.
  static BaseFolders inHome(const std::filesystem::path& home);

  // The folder `base` names, or none; none for a base of several folders.
  std::optional<std::filesystem::path> folder(BaseFolder base) const;
  // Every folder `base` names: none, one, or for a base of several folders each of them.
  std::vector<std::filesystem::path> folders(BaseFolder base) const;
};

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
