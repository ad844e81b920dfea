#pragma once

#include <cstdint>
#include <string>
#include <variant>
#include <vector>

#include "platform/file_system.h"

namespace morvantide::platform {

using Bytes = std::vector<std::uint8_t>;

// One stored setting; the type it was stored with survives a restart.
using DefaultsValue = std::variant<bool, std::int64_t, double, std::string, SystemTime, Bytes>;

}  // namespace morvantide::platform
