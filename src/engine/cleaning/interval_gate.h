#pragma once

#include <chrono>
#include <cstdint>

#include "platform/file_system.h"

namespace morvantide::engine {

// The weekly Trash digest and the scheduled scan both run only when an interval has passed since
// a stored date. These helpers do that arithmetic without overflowing on any stored value.

// `days` × 86,400 seconds; below 1 counts as 1, and a count too large for the clock gives the
// longest interval it can hold (never due in practice).
std::chrono::nanoseconds intervalOfDays(std::int64_t days);

// True when at least `interval` has passed from `since` to `now`; exactly the interval counts.
// A `since` in the future has not passed yet, and keeps the gate shut until the interval has
// passed after it.
bool intervalHasPassed(platform::SystemTime since, platform::SystemTime now, std::chrono::nanoseconds interval);

}  // namespace morvantide::engine
