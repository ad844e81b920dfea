#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/command_runner.h"
#include "platform/environment.h"
#include "platform/file_system.h"
#include "platform/launch_scheduler.h"

namespace morvantide::platform {

// Schedules with a systemd user timer and its service, NAME.timer and NAME.service in
// $XDG_CONFIG_HOME/systemd/user/, driven with `systemctl --user`. The timer runs on a calendar
// (OnCalendar=) with Persistent=true: a timer on the monotonic clock would pause while the machine
// sleeps and begin again at every login, so a weekly start would seldom come, while a calendar
// start that was missed comes at the next boot or login. It is wanted by timers.target. A
// schedule is in place exactly while its timer file exists.
class SystemdLaunchScheduler final : public LaunchScheduler {
 public:
  SystemdLaunchScheduler(const Environment& environment, const FileSystem& fs, const CommandRunner& runner);

  bool isScheduled(std::string_view name) const override;
  // Writes the service, then the timer (a timer never names a service that is not there),
  // reloads the user's service manager, enables the timer and restarts it.
  Status schedule(const RecurringLaunch& launch) const override;
  // Stops and disables the timer, removes both files and reloads.
  Status unschedule(std::string_view name) const override;

  std::filesystem::path timerFile(std::string_view name) const;
  std::filesystem::path serviceFile(std::string_view name) const;

 private:
  void systemctl(std::initializer_list<std::string> arguments) const;

  const Environment& environment_;
  const FileSystem& fs_;
  const CommandRunner& runner_;
};

// The text of the service unit that starts `program` with `arguments`; none when systemd could
// not start that path (not absolute) or when a word cannot be written into the line: not UTF-8,
// or holding a quote, a backslash or a control character (a newline would end the line and start
// a directive of its own).
std::optional<std::string> systemdServiceUnit(std::string_view description, const std::filesystem::path& program,
                                              const std::vector<std::string>& arguments = {});
// The text of the timer unit that starts its service on the calendar of `interval` (see
// RecurringLaunch::interval).
std::string systemdTimerUnit(std::string_view description, std::chrono::seconds interval);
// The path as the quoted program word of an ExecStart= line: "%" doubled, since systemd expands
// specifiers in it; "$" left alone, since it expands no variable there. None as for
// systemdServiceUnit.
std::optional<std::string> quotedExecPath(std::string_view path);

}  // namespace morvantide::platform
