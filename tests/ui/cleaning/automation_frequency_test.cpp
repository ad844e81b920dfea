/*
 * Checks how a day count maps to a scheduler interval: 1 is daily, 30 is monthly, and every other
 * value, including zero and negative counts, falls back to weekly. It also checks that each picker
 * option's label names the interval that option schedules.
 */
#include "ui/cleaning/automation_frequency.h"

#include <gtest/gtest.h>

namespace morvantide::ui {
namespace {

using Interval = engine::AutomationScheduler::Interval;

TEST(ScheduleInterval, OneDayIsDailyThirtyMonthlyAndEveryOtherValueWeekly) {
  struct Case {
    std::int64_t days;
    Interval interval;
  };
  const Case cases[] = {{1, Interval::daily},   {30, Interval::monthly}, {7, Interval::weekly}, {0, Interval::weekly},
                        {-1, Interval::weekly}, {12, Interval::weekly},  {31, Interval::weekly}};
  for (const auto& c : cases) EXPECT_EQ(scheduleInterval(c.days), c.interval) << c.days;
  // Every option of the picker schedules its own interval.
  for (const auto& option : frequencyOptions()) {
    EXPECT_EQ(engine::label(scheduleInterval(option.days)), option.label);
  }
}

}  // namespace
}  // namespace morvantide::ui
