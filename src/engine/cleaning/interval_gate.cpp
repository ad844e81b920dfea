#include "engine/cleaning/interval_gate.h"

#include <limits>

namespace morvantide::engine {

std::chrono::nanoseconds intervalOfDays(std::int64_t days) {
  using std::chrono::nanoseconds;
  constexpr std::int64_t nanosecondsPerDay = 86'400LL * 1'000'000'000LL;
  if (days < 1) days = 1;
  if (days > std::numeric_limits<std::int64_t>::max() / nanosecondsPerDay) return nanoseconds::max();
  return nanoseconds(days * nanosecondsPerDay);
}

bool intervalHasPassed(platform::SystemTime since, platform::SystemTime now, std::chrono::nanoseconds interval) {
  const auto from = std::chrono::duration_cast<std::chrono::nanoseconds>(since.time_since_epoch()).count();
  const auto to = std::chrono::duration_cast<std::chrono::nanoseconds>(now.time_since_epoch()).count();
  std::int64_t elapsed = 0;
  // Dates come from a file a user can edit: the difference of two extreme ones is saturated.
  if (__builtin_sub_overflow(to, from, &elapsed)) return to > from;
  return elapsed >= interval.count();
}

}  // namespace morvantide::engine
