#pragma once

#include <string_view>

namespace morvantide {

// Whether the command-line argument `argument` is the option `option`, which is written with two
// dashes ("--panel"): as written, or with one dash ("-panel"), the spelling the toolkit's own
// options take. Nothing else matches: no value after "=", no third dash.
bool isOption(std::string_view argument, std::string_view option);

}  // namespace morvantide
