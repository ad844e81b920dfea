/*
 * Tests the automation interval values and the scheduler that registers a recurring launch of the
 * program with a recording launch scheduler. Intervals convert to seconds and labels, and back
 * from exact second counts only. enable replaces any earlier schedule under one fixed name, and
 * disable reaches the launch scheduler even when nothing is scheduled. isScheduledStart recognises
 * the start argument only after the program name.
 */
#include "engine/cleaning/automation_scheduler.h"

#include <gtest/gtest.h>

#include "platform/testing/recording_launch_scheduler.h"

namespace morvantide::engine {
namespace {

using namespace std::chrono_literals;
using Interval = AutomationScheduler::Interval;

TEST(AutomationInterval, RawValuesLabelsAndOnlyExactSecondsMakeAnInterval) {
  const auto cases = allCases<Interval>();
  ASSERT_EQ(cases.size(), 3u);
  const std::array<std::pair<std::int64_t, std::string_view>, 3> expected{
      {{86'400, "Daily"}, {604'800, "Weekly"}, {2'592'000, "Monthly"}}};
  for (std::size_t i = 0; i < cases.size(); ++i) {
    // Cases come back in the order Daily, Weekly, Monthly, matching the rows of the expected
    // table.
    EXPECT_EQ(rawValue(cases[i]), expected[i].first);
    EXPECT_EQ(label(cases[i]), expected[i].second);
    EXPECT_EQ(intervalFromRawValue(expected[i].first), cases[i]);
  }
  // An hour, zero, a negative day, one second past a day and twice a month each give no interval.
  for (const std::int64_t seconds : {3'600LL, 0LL, -86'400LL, 86'401LL, 2'592'000LL * 2}) {
    EXPECT_FALSE(intervalFromRawValue(seconds)) << seconds;
  }
}

TEST(AutomationScheduler, SchedulesTheProgramAtTheChosenIntervalAndIsOnWhileTheScheduleIsInPlace) {
  const platform::testing::RecordingLaunchScheduler launches;
  const AutomationScheduler automation(launches, "/opt/morvantide/bin/morvantide");
  EXPECT_FALSE(automation.isEnabled());
  EXPECT_TRUE(automation.enable(Interval::weekly));
  // After both calls the schedule map holds a single entry carrying the monthly interval.
  EXPECT_TRUE(automation.enable(Interval::monthly));  // a new choice replaces the schedule
  EXPECT_TRUE(automation.isEnabled());
  const auto expected = platform::RecurringLaunch{"com.brellowfield.morvantide.autoscan",
                                                  "Start Morvantide for its scheduled junk scan",
                                                  "/opt/morvantide/bin/morvantide", 2'592'000s,
                                                  {"--scheduled-start"}};
  // The entry is keyed by its name and carries the program path, the monthly second count and the
  // scheduled-start argument.
  EXPECT_EQ(launches.scheduled(), (std::map<std::string, platform::RecurringLaunch>{{expected.name, expected}}));

  EXPECT_TRUE(automation.disable());
  EXPECT_TRUE(automation.disable());  // with nothing in place it still asks, and returns normally
  EXPECT_FALSE(automation.isEnabled());
  // Two enables and two disables make four calls, so a disable with nothing scheduled still
  // reaches the scheduler.
  EXPECT_EQ(launches.calls().size(), 4u);
}

TEST(AutomationScheduler, AStartBySchedulesIsToldByItsOwnArgumentOnly) {
  using Arguments = std::vector<std::string>;
  EXPECT_TRUE(AutomationScheduler::isScheduledStart(Arguments{"morvantide", "--scheduled-start"}));
  // One or two leading dashes are accepted. The argument at index 0 is treated as the program
  // name, so "--scheduled-start" alone does not count, and neither does a form with "=1".
  EXPECT_TRUE(AutomationScheduler::isScheduledStart(Arguments{"morvantide", "-scheduled-start"}));
  for (const auto& arguments : {Arguments{"morvantide"}, Arguments{"morvantide", "-background-scan"},
                                Arguments{"--scheduled-start"}, Arguments{"morvantide", "--scheduled-start=1"}}) {
    EXPECT_FALSE(AutomationScheduler::isScheduledStart(arguments)) << ::testing::PrintToString(arguments);
  }
}

}  // namespace
}  // namespace morvantide::engine
