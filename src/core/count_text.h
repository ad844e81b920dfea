#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace morvantide {

// A count and its noun, the singular for exactly one and the plural for every other count:
// "1 item", "0 items", "2 items". The count is written in plain digits.
std::string countText(std::int64_t count, std::string_view singular, std::string_view plural);

}  // namespace morvantide
