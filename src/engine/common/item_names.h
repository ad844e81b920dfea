#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace morvantide::engine {

// True for a name that says nothing of whose it is: "Default", "cache", "Caches", "logs", "data",
// a number and the like (case and a leading dot aside).
bool isGenericName(std::string_view name);

// The name without its leading dot, unless the dot is all of it.
std::string_view withoutLeadingDot(std::string_view name);

// Whose an item is, as its name in a list says it.
struct ItemOwner {
  // The application, named as users know it: "Google Chrome".
  std::string application;
  // The folder below which the name says what the item is: the application's own folder, the
  // folder of its own home that holds the item, or the item itself.
  std::filesystem::path folder;
  // How the user tells this place of the application from its others: "Flatpak", "Snap"; empty
  // for a folder of the user's own XDG folders or home.
  std::string kind;
  // Where the application keeps this place, as the user finds it: "~/.cache/thunderbird". Items of
  // one place are one application's place, whatever their `folder`.
  std::string place;
  // The folder whose entries a row offers one by one, when the item is one of them and the folder
  // lies below `folder`: the name says it before the entry ("tmp gimp-swap-1").
  std::optional<std::filesystem::path> listing;
  // What the item is where its place is one every desktop has ("Font cache"): the name says it
  // in place of the path below `folder`, which is then the item itself. Empty otherwise.
  std::string what = {};

  bool operator==(const ItemOwner&) const = default;
};

// The names under which one list shows these paths, in their order; `owners` says whose each is
// (none: the path alone names it; an empty list: none for all).
//
// An owned path is named as its application, " › " and the end of the path below the owner's
// folder that says what it is: its last component, the listed folder before it for an entry of a
// listing, and the components above while they say nothing by themselves (a number, "Default",
// "current"): "Firefox › cache2", "GIMP › tmp gimp-swap-1"; or what it is, where the owner says
// ("Maps › Font cache"). A place in a Flatpak's or a Snap's own home says so by its kind
// ("Chromium (Flatpak) › Default"). Where two names would agree (whatever the case), places of
// one application are told apart by where they lie ("Thunderbird (~/.thunderbird) › cache2");
// then the names show more of their paths.
//
// Any other path is named by its last component, unless that is a generic word or another path
// of the list would show the same name; then it is the shortest end of the path that says where,
// written as its owner, " › " and the components below the owner, leading dots left out:
// "cargo › registry cache", "cache › logs" (a hidden folder is owner enough). Names that still
// agree after the whole path is used are written as their full paths. A path that is a bare name
// stays that name.
std::vector<std::string> distinctItemNames(const std::vector<std::filesystem::path>& paths,
                                           const std::vector<std::optional<ItemOwner>>& owners = {});

}  // namespace morvantide::engine
