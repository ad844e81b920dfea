#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string_view>

#include "core/enum_cases.h"
#include "platform/launch_scheduler.h"

namespace morvantide::engine {

// Starts the application on a fixed schedule, so that the scheduled junk scan also runs when the
// user does not open it: the user's service manager starts the application's own program, with no
// argument, one interval after automation is switched on and then one interval after each start,
// never at once. Automation is on exactly while the schedule's file exists; nothing else is
// remembered. No operation reports an error: the service manager's answers are ignored.
class AutomationScheduler {
 public:
  // The raw value is the interval in seconds.
  enum class Interval : std::int64_t { daily = 86'400, weekly = 604'800, monthly = 2'592'000 };

  // The schedule's name: the launch agent's label.
  static constexpr std::string_view scheduleName = "com.brellowfield.morvantide.autoscan";
  // What the service manager shows for it.
  static constexpr std::string_view description = "Start Morvantide for its scheduled junk scan";

  // `executable` is the absolute path of the application's own program.
  AutomationScheduler(const platform::LaunchScheduler& launches, std::filesystem::path executable);

  // True exactly when the schedule's file exists.
  bool isEnabled() const;
  // Schedules the program every `interval`; again with a new interval, the interval counts from
  // now. Nothing is scheduled when the program's path cannot be written into the schedule.
  void enable(Interval interval) const;
  // Removes the schedule; without one, still asks the service manager and returns normally.
  void disable() const;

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
