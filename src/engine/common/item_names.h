#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace morvantide::engine {

// True for a name that says nothing of whose it is: "Default", "cache", "Caches", "logs", "data",
// a number and the like (case and a leading dot aside).
bool isGenericName(std::string_view name);

// The names under which one list shows these paths, in their order. A path's name is its last
// component, unless that component is a generic word or another path of the list would show the
// same name; then it is the shortest end of the path that says where, written as its owner, " › "
// and the components below the owner, leading dots left out: "google-chrome › Default",
// "cargo › registry cache", "cache › logs" (a hidden folder is owner enough). Inside a Flatpak's or a Snap's own home (~/.var/app/<id>,
// ~/snap/<name>) the owner is the application. Names that still agree after the whole path is
// used are written as their full paths. A path that is a bare name stays that name.
std::vector<std::string> distinctItemNames(const std::vector<std::filesystem::path>& paths);

}  // namespace morvantide::engine
