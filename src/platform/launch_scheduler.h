#pragma once

#include <chrono>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "core/result.h"

namespace morvantide::platform {

// A program that the user's service manager starts on a fixed schedule.
struct RecurringLaunch {
  // The schedule's name among the user's own.
  std::string name;
  // What the service manager shows for it.
  std::string description;
  // The program's absolute path.
  std::filesystem::path program;
  // How often it is started: on the calendar, daily, weekly or monthly, the longest of the three
  // that fits in the interval (daily for less than a day). Never at once when the schedule is
  // taken up; a start missed while the machine was off or asleep comes when it is up again.
  std::chrono::seconds interval{};
  // What the program is started with, after its name.
  std::vector<std::string> arguments;

  bool operator==(const RecurringLaunch&) const = default;
};

// The user's service manager as a starter of programs on a schedule. A schedule is in place
// exactly while its file exists; nothing else is remembered. The service manager's answers are
// ignored: an operation reports only what kept its files from being written or removed.
class LaunchScheduler {
 public:
  virtual ~LaunchScheduler() = default;

  // True exactly when the file of the schedule called `name` exists.
  virtual bool isScheduled(std::string_view name) const = 0;
  // Writes the schedule's files (each atomically) and has the service manager take it up.
  // Writes nothing and asks nothing when the program's path or an argument cannot be written
  // into the schedule (EINVAL); asks nothing when a write fails, and returns that failure.
  virtual Status schedule(const RecurringLaunch& launch) const = 0;
  // Has the service manager drop the schedule and removes its files (a missing file is no
  // error); returns the failure of a removal.
  virtual Status unschedule(std::string_view name) const = 0;
};

}  // namespace morvantide::platform
