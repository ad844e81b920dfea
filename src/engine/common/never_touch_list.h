#pragma once

#include <filesystem>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/common/location_profile.h"
#include "engine/common/locations.h"
#include "platform/file_system.h"
#include "platform/freedesktop/mount_table.h"

namespace morvantide::engine {

// A layout's never-touch list put in place for one user: the path of every move and every item
// offered is checked against it before anything else, and a path it protects is refused
// whatever the other rules say.
class NeverTouchList {
 public:
  // Protects nothing.
  NeverTouchList() = default;

  // The profile's substrings, and its protected places (with their openings) located against
  // `bases`: each both as written and where it really lies with the links in its folders
  // resolved on `fs`, so that neither name of a place reached through a link slips through. A
  // place whose base folder is absent protects nothing. `scope` names the moves the list guards:
  // the junk rules take every place, the other moves only the places protected always.
  NeverTouchList(const LocationProfile& profile, const BaseFolders& bases, const platform::FileSystem& fs,
                 Protection scope = Protection::junkRules);

  // The macOS layout's list: its substrings alone, whatever the home folder.
  static const NeverTouchList& macOS();

  // True when `path` (in standard form) holds one of the substrings, or is a protected place or
  // lies below one and not below one of that place's openings.
  bool protects(std::string_view path) const;
  // protects without the substrings. For walks, which leave such folders out.
  bool isInsidePlace(std::string_view path) const;
  // True when a protected place may lie below `path`: moving the folder would move it along.
  bool holdsPlace(std::string_view path) const;
  // True when the entry at `path` (standard form, where it really lies), looked at as `status`,
  // is protected (see protects) at any path the mounts of its disk in `mounts` show it at (a
  // folder of that disk bound elsewhere, the disk mounted twice), or when `mounts` does not list
  // the mount it lies on. Where the kernel numbers no mounts, no move crosses one, and `path` is
  // all there is to judge.
  bool protectsThroughMounts(const std::filesystem::path& path, const platform::FileStatus& status,
                             std::span<const platform::Mount> mounts) const;

 private:
  using Components = std::vector<std::string>;
  struct Place {
    Components place;
    std::vector<Components> openings;
    // The place up to its first pattern component, as a standard path: a path that neither lies
    // in it nor holds it is no concern of the place's, which the gate learns without comparing
    // the components of every place one by one.
    std::string literal;

    Place(Components place, std::vector<Components> openings);
    // True when the path is the place or lies below it, and not below one of its openings.
    bool holds(const std::vector<std::string_view>& path) const;
  };

  std::vector<std::string> substrings_;
  std::vector<Place> places_;
};

// True when the folder `path`, or a folder up to three levels below it, holds a file named by one
// of `markers` (links not followed): moving `path` would move a browser's profile, whatever the
// browser calls its folders.
bool holdsBrowserProfile(const platform::FileSystem& fs, const std::filesystem::path& path,
                         const std::vector<std::string>& markers);
// holdsBrowserProfile for a folder the caller has seen to be one, whose status is not read again:
// the entry a scan showed as a folder, which its move takes only while it is still that folder.
bool folderHoldsBrowserProfile(const platform::FileSystem& fs, const std::filesystem::path& folder,
                               const std::vector<std::string>& markers);

}  // namespace morvantide::engine
