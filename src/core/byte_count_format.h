#pragma once

#include <cstdint>
#include <string>

namespace morvantide {

// A byte count as users see it in file listings: decimal units (1 KB = 1,000 bytes), whole
// bytes and KB, up to one decimal for MB and two for GB and above, no trailing zeros;
// "0 bytes" for 0 and "1 byte" for 1. Example: 1,500,000,000 -> "1.5 GB".
std::string formatByteCount(std::int64_t bytes);

// A byte count as users see memory sizes: the same texts with binary units (1 KB = 1,024 bytes),
// so 17,179,869,184 bytes of memory are "16 GB".
std::string formatMemoryByteCount(std::int64_t bytes);

}  // namespace morvantide
