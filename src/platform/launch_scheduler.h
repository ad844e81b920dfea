#pragma once

#include <chrono>
#include <filesystem>
#include <string>
#include <string_view>

namespace morvantide::platform {

// A program that the user's service manager starts on a fixed schedule.
struct RecurringLaunch {
  // The schedule's name among the user's own.
  std::string name;
  // What the service manager shows for it.
  std::string description;
  // The program's absolute path; it is started with no argument.
  std::filesystem::path program;
  // The first start comes one interval after the schedule is taken up (never at once), and each
  // later one an interval after the start before.
  std::chrono::seconds interval{};

  bool operator==(const RecurringLaunch&) const = default;
};

// The user's service manager as a starter of programs on a schedule. A schedule is in place
// exactly while its file exists; nothing else is remembered, and the service manager's answers
// are ignored, so no operation reports an error.
class LaunchScheduler {
 public:
  virtual ~LaunchScheduler() = default;

  // True exactly when the file of the schedule called `name` exists.
  virtual bool isScheduled(std::string_view name) const = 0;
  // Writes the schedule's files (each atomically) and has the service manager take it up, so
  // that a changed interval counts from now. Writes nothing and asks nothing when the program's
  // path cannot be written into the schedule; asks nothing when a write fails.
  virtual void schedule(const RecurringLaunch& launch) const = 0;
  // Has the service manager drop the schedule and removes its files (a missing file is no error).
  virtual void unschedule(std::string_view name) const = 0;
};

}  // namespace morvantide::platform
