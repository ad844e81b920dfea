/*
 * Checks two helpers for timed gates. intervalOfDays turns a day count into a nanosecond duration:
 * counts below one become one day, and counts too large for nanoseconds clamp to its maximum.
 * intervalHasPassed tells whether at least the interval lies between since and now; it answers
 * false for a since in the future and never overflows at the clock's limits.
 */
#include "engine/cleaning/interval_gate.h"

#include <gtest/gtest.h>

#include <limits>

namespace morvantide::engine {
namespace {

using namespace std::chrono_literals;
using platform::SystemTime;

TEST(IntervalGate, DaysBelowOneCountAsOneAndHugeCountsSaturate) {
  EXPECT_EQ(intervalOfDays(1), 24h);
  EXPECT_EQ(intervalOfDays(7), 7 * 24h);
  EXPECT_EQ(intervalOfDays(0), 24h);
  EXPECT_EQ(intervalOfDays(-30), 24h);
  EXPECT_EQ(intervalOfDays(std::numeric_limits<std::int64_t>::min()), 24h);
  // 106,751 days are 9,223,286,400 s, about 9.2233e18 ns, just under the signed 64-bit maximum of
  // about 9.2234e18; one more day is 9,223,372,800 s and no longer fits.
  EXPECT_EQ(intervalOfDays(106'751), 106'751 * 24h);  // the last count the clock holds exactly
  EXPECT_EQ(intervalOfDays(106'752), std::chrono::nanoseconds::max());
  EXPECT_EQ(intervalOfDays(std::numeric_limits<std::int64_t>::max()), std::chrono::nanoseconds::max());
}

TEST(IntervalGate, ExactlyTheIntervalHasPassedAndFutureOrExtremeDatesDoNotOverflow) {
  const SystemTime now = SystemTime(1'780'000'000s);
  const struct {
    const char* name;
    SystemTime since;
    std::chrono::nanoseconds interval;
    bool passed;
  } cases[] = {
      {"exactly the interval", now - 24h, 24h, true},
      {"a nanosecond short", now - 24h + 1ns, 24h, false},
      {"same moment", now, 24h, false},
      {"in the future", now + 1h, 24h, false},
      {"oldest date the clock holds", SystemTime::min(), 24h, true},
      {"oldest date, longest interval", SystemTime::min(), std::chrono::nanoseconds::max(), true},
      {"latest date the clock holds", SystemTime::max(), 24h, false},
      {"a year ago, longest interval", now - 365 * 24h, std::chrono::nanoseconds::max(), false},
  };
  // Exactly the interval counts as passed, so the comparison is not strict.
  for (const auto& row : cases) {
    EXPECT_EQ(intervalHasPassed(row.since, now, row.interval), row.passed) << row.name;
  }
  // A since later than now is never passed, even when now is the clock's oldest date.
  EXPECT_FALSE(intervalHasPassed(now, SystemTime::min(), 24h));
}

}  // namespace
}  // namespace morvantide::engine
