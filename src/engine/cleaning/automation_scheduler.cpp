/*
 * Maps the three schedule intervals to seconds, to labels and back. It turns enable and disable
 * into calls on the LaunchScheduler under one fixed name, description, program path and start
 * argument, and isScheduledStart recognizes such a start from the program's arguments.
 */
#include "engine/cleaning/automation_scheduler.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <string>

#include "core/command_option.h"

namespace morvantide::engine {
namespace {

using Interval = AutomationScheduler::Interval;

constexpr std::array<Interval, 3> kAllIntervals{Interval::daily, Interval::weekly, Interval::monthly};

}  // namespace

std::int64_t rawValue(Interval interval) { return static_cast<std::int64_t>(interval); }

std::string_view label(Interval interval) {
  switch (interval) {
    case Interval::daily:
      return "Daily";
    case Interval::weekly:
      return "Weekly";
    case Interval::monthly:
      return "Monthly";
  }
  // Reached only for a value outside the three cases, which gets an empty label.
  return {};
}

// Example: 604,800 gives weekly, while 3,600 matches no case and gives none.
std::optional<Interval> intervalFromRawValue(std::int64_t seconds) {
  for (const auto interval : kAllIntervals) {
    if (rawValue(interval) == seconds) return interval;
  }
  return std::nullopt;
}

AutomationScheduler::AutomationScheduler(const platform::LaunchScheduler& launches, std::filesystem::path executable)
    : launches_(launches), executable_(std::move(executable)) {}

bool AutomationScheduler::isScheduledStart(const std::vector<std::string>& arguments) {
  // The size check keeps begin() + 1 inside the vector when it is empty; the program's name at
  // index 0 is never tested.
  return arguments.size() > 1 && std::any_of(arguments.begin() + 1, arguments.end(), [](const std::string& argument) {
           return isOption(argument, scheduledStartArgument);
         });
}

bool AutomationScheduler::isEnabled() const { return launches_.isScheduled(scheduleName); }

Status AutomationScheduler::enable(Interval interval) const {
  // The schedule is given the interval as its seconds, with scheduledStartArgument as the only
  // argument.
  return launches_.schedule({std::string(scheduleName), std::string(description), executable_,
                      std::chrono::seconds(rawValue(interval)), {std::string(scheduledStartArgument)}});
}

Status AutomationScheduler::disable() const { return launches_.unschedule(scheduleName); }

}  // namespace morvantide::engine

namespace morvantide {
template <>
std::span<const engine::AutomationScheduler::Interval> allCases<engine::AutomationScheduler::Interval>() {
  return engine::kAllIntervals;
}
}  // namespace morvantide
