#pragma once

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "engine/common/item_names.h"
#include "engine/common/location_profile.h"
#include "engine/common/locations.h"
#include "platform/desktop_session.h"

namespace morvantide::engine {

// Tells whose the items of one user's home are, by where they lie and how the desktop names its
// applications. An item in a Flatpak's or a Snap's own home is that application's; otherwise the
// application is the deepest of the layout's application folders that holds it (a folder in an
// XDG folder, a hidden folder of the home). It is named, best first, as the desktop's menus name
// the entry of that folder's name ("google-chrome.desktop": "Google Chrome"; a Flatpak's
// "<id>.desktop", a Snap's "<name>_<name>.desktop") or the one entry whose id ends in that name
// ("org.gnome.Evolution.desktop" for a folder "evolution"), as the layout's table of names does,
// or by the folder's name. An item at a place the layout names (a cache every desktop has) is
// named as what it is: on its own, or after the application whose own home holds it. Asks the
// desktop once per name, so it is made for one list at a time, off the GUI thread; not safe to
// share between threads.
class ItemOwners {
 public:
  ItemOwners(const LocationProfile& profile, const BaseFolders& bases, const platform::DesktopSession& desktop);

  // The owner of each path, in order. None for a path outside the home, in the temporary folder,
  // in no application's folder, or that is a folder the desktop and the table have no name for
  // (its own name says as much), and for a folder named by a generic word ("cache", "logs").
  std::vector<std::optional<ItemOwner>> of(const std::vector<std::filesystem::path>& paths) const;
  // The names one list shows for `paths`: distinctItemNames with their owners.
  std::vector<std::string> names(const std::vector<std::filesystem::path>& paths) const;

 private:
  // A location as its components, each a name or an fnmatch pattern.
  using Pattern = std::vector<std::string>;
  using Parts = std::vector<std::string>;
  struct Home {
    Pattern pattern;
    const ApplicationHome* home;
  };

  std::optional<ItemOwner> ownerOf(const std::filesystem::path& path) const;
  // The application a folder belongs to by the desktop's entry of its name, or by the table.
  std::optional<std::string> knownName(const Parts& folder) const;
  std::optional<std::string> tableName(const Parts& folder) const;
  std::optional<std::string> desktopName(const std::string& desktopFileId) const;
  // The name of the one entry whose id's last part is `name` ("org.gnome.Evolution.desktop" for
  // "evolution", whatever the case); none where no entry or several end so.
  std::optional<std::string> lastPartName(const std::string& name) const;
  // What the layout calls the place at `parts`, when it names it.
  const std::string* placeName(const Parts& parts) const;
  // Whether the folder a listing row lists is the first `depth` components of `parts`.
  bool isListing(const Parts& parts, std::size_t depth) const;

  const platform::DesktopSession& desktop_;
  Parts home_;
  std::optional<Parts> temporary_;
  std::vector<Pattern> applicationFolders_;
  std::vector<Home> homes_;
  // The table of names, each folder pattern as its components without their leading dots.
  std::vector<std::pair<Pattern, std::string>> names_;
  // The folders whose entries the junk rows offer one by one.
  std::vector<Pattern> listings_;
  std::vector<std::pair<Pattern, std::string>> placeNames_;
  mutable std::map<std::string, std::optional<std::string>> desktopNames_;
  // The ids of the desktop's entries by their last part, lower-cased; read at the first question.
  mutable std::optional<std::multimap<std::string, std::string>> idsByLastPart_;
  // knownName of each folder asked for, by its path: a list's items share few folders.
  mutable std::map<Parts, std::optional<std::string>> knownNames_;
};

}  // namespace morvantide::engine
