#pragma once

#include <string_view>

namespace morvantide {

// True when `a` sorts before `b` with the letters A-Z taken as a-z: the order of names in the
// lists users browse (Trash items, applications, launch agents). Other bytes compare as they are.
bool caseInsensitiveLess(std::string_view a, std::string_view b);

}  // namespace morvantide
