#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "platform/command_runner.h"
#include "core/enum_cases.h"
#include "platform/environment.h"
#include "platform/file_system.h"

namespace morvantide::engine {

// Starts the application on a fixed schedule, so that the scheduled junk scan also runs when the
// user does not open it: a systemd user timer and its service in the user's unit folder. The
// timer fires one interval after it is started and then one interval after each start of the
// service, never at registration. Automation is on exactly while the timer file exists; nothing
// else is remembered. No operation reports an error: the service manager's answers are ignored.
class AutomationScheduler {
 public:
  // The raw value is the interval in seconds.
  enum class Interval : std::int64_t { daily = 86'400, weekly = 604'800, monthly = 2'592'000 };

  // `executable` is the absolute path of the application's own program, which the service starts
  // with no argument.
  AutomationScheduler(const platform::Environment& environment, const platform::FileSystem& fs,
                      const platform::CommandRunner& runner, std::filesystem::path executable);

  // True exactly when the timer file exists.
  bool isEnabled() const;
  // Writes the service and the timer (each atomically), reloads the user's service manager,
  // enables the timer and restarts it so that a changed interval counts from now. Writes nothing
  // and runs nothing when the executable's path cannot be written into a unit file, and runs
  // nothing when a write fails.
  void enable(Interval interval) const;
  // Stops and disables the timer, removes both files (a missing file is no error) and reloads.
  void disable() const;

  // $XDG_CONFIG_HOME/systemd/user/com.brellowfield.morvantide.autoscan.timer and its .service.
  std::filesystem::path timerFile() const;
  std::filesystem::path serviceFile() const;

 private:
  void systemctl(std::initializer_list<std::string> arguments) const;

  const platform::Environment& environment_;
  const platform::FileSystem& fs_;
  const platform::CommandRunner& runner_;
  std::filesystem::path executable_;
};

// The interval's seconds.
std::int64_t rawValue(AutomationScheduler::Interval interval);
// "Daily", "Weekly" or "Monthly".
std::string_view label(AutomationScheduler::Interval interval);
// The interval of exactly these seconds (86,400, 604,800 or 2,592,000), or none.
std::optional<AutomationScheduler::Interval> intervalFromRawValue(std::int64_t seconds);

// The text of the service unit that starts `executable`; none when systemd could not start that
// path: not absolute, not UTF-8, or holding a quote, a backslash or a control character (a
// newline would end the line and start a directive of its own).
std::optional<std::string> automationServiceUnit(const std::filesystem::path& executable);
// The text of the timer unit for `interval`.
std::string automationTimerUnit(AutomationScheduler::Interval interval);
// The path as the quoted program word of an ExecStart= line: "%" doubled, since systemd expands
// specifiers in it; "$" left alone, since it expands no variable there. None as for
// automationServiceUnit.
std::optional<std::string> quotedExecPath(std::string_view path);

}  // namespace morvantide::engine

namespace morvantide {
// daily, weekly, monthly.
template <>
std::span<const engine::AutomationScheduler::Interval> allCases<engine::AutomationScheduler::Interval>();
}  // namespace morvantide
