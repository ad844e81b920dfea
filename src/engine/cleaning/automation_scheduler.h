#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/enum_cases.h"
#include "platform/launch_scheduler.h"

namespace morvantide::engine {

// Starts the application on a fixed schedule, so that the scheduled junk scan also runs when the
// user does not open it: the user's service manager starts the application's own program with
// scheduledStartArgument every day, week or month on the calendar (a start missed while the
// machine was off or asleep comes when it is up again), never at once. Automation is on exactly
// while the schedule's file exists; nothing else is remembered. The service manager's answers are
// ignored; what kept the schedule's files from being written or removed is reported.
class AutomationScheduler {
 public:
  // The raw value is the interval in seconds.
  enum class Interval : std::int64_t { daily = 86'400, weekly = 604'800, monthly = 2'592'000 };

  // The schedule's name: the launch agent's label.
  static constexpr std::string_view scheduleName = "com.brellowfield.morvantide.autoscan";
  // What the service manager shows for it.
  static constexpr std::string_view description = "Start Morvantide for its scheduled junk scan";
  // The argument the schedule starts the program with: such a start leaves a running window as
  // it is and opens a new one without taking the focus.
  static constexpr std::string_view scheduledStartArgument = "--scheduled-start";

  // True when an argument after the program's name is scheduledStartArgument, with two dashes or
  // one (see isOption).
  static bool isScheduledStart(const std::vector<std::string>& arguments);

  // `executable` is the absolute path of the application's own program.
  AutomationScheduler(const platform::LaunchScheduler& launches, std::filesystem::path executable);

  // True exactly when the schedule's file exists.
  bool isEnabled() const;
  // Schedules the program every `interval` (daily, weekly or monthly on the calendar); again with
  // a new interval, the new one replaces the old. Nothing is scheduled when the program's path
  // cannot be written into the schedule. Returns the failure of the write.
  Status enable(Interval interval) const;
  // Removes the schedule; without one, still asks the service manager and returns normally.
  // Returns the failure of a removal.
  Status disable() const;

 private:
  const platform::LaunchScheduler& launches_;
  std::filesystem::path executable_;
};

// The interval's seconds.
std::int64_t rawValue(AutomationScheduler::Interval interval);
// "Daily", "Weekly" or "Monthly".
std::string_view label(AutomationScheduler::Interval interval);
// The interval of exactly these seconds (86,400, 604,800 or 2,592,000), or none.
std::optional<AutomationScheduler::Interval> intervalFromRawValue(std::int64_t seconds);

}  // namespace morvantide::engine

namespace morvantide {
// daily, weekly, monthly.
template <>
std::span<const engine::AutomationScheduler::Interval> allCases<engine::AutomationScheduler::Interval>();
}  // namespace morvantide
