#pragma once

#include <chrono>
#include <ctime>
#include <filesystem>
#include <optional>
#include <stop_token>
#include <string>
#include <vector>

#include "platform/file_system.h"

namespace morvantide::platform {

using MonotonicTime = std::chrono::steady_clock::time_point;

// The clock of Environment::bootTimeNow: it never jumps and goes on while the machine is
// suspended (Linux's CLOCK_BOOTTIME).
struct BootClock {
  using duration = std::chrono::nanoseconds;
  using rep = duration::rep;
  using period = duration::period;
  using time_point = std::chrono::time_point<BootClock>;
  static constexpr bool is_steady = true;
};
using BootTime = BootClock::time_point;

// Every fact about the process's surroundings that the engines use. Nothing above the
// platform layer reads the home folder, the clock or the environment variables directly.
class Environment {
 public:
  virtual ~Environment() = default;

  // The user's home folder, standard form.
  virtual std::filesystem::path homeDirectory() const = 0;
  // The user's private temporary folder, standard form with a trailing "/" appended, or none
  // (see privateTemporaryDirectory below for the rule).
  virtual std::optional<std::string> temporaryDirectory() const = 0;
  // $XDG_DATA_HOME, else ~/.local/share.
  virtual std::filesystem::path dataHome() const = 0;
  // $XDG_CONFIG_HOME, else ~/.config.
  virtual std::filesystem::path configHome() const = 0;
  // $XDG_CACHE_HOME, else ~/.cache.
  virtual std::filesystem::path cacheHome() const = 0;
  // $XDG_STATE_HOME, else ~/.local/state.
  virtual std::filesystem::path stateHome() const { return homeDirectory() / ".local/state"; }
  // $XDG_RUNTIME_DIR, standard form; none when it is not set.
  virtual std::optional<std::filesystem::path> runtimeDirectory() const = 0;
  // The folders of $XDG_DATA_DIRS, else /usr/local/share and /usr/share; none where the
  // surroundings name none.
  virtual std::vector<std::filesystem::path> dataDirectories() const { return {}; }
  // The folders of $XDG_CONFIG_DIRS, else /etc/xdg; none where the surroundings name none.
  virtual std::vector<std::filesystem::path> configDirectories() const { return {}; }
  // The absolute folders of $PATH, in order; none where the surroundings name none.
  virtual std::vector<std::filesystem::path> searchPath() const { return {}; }
  // The names of $XDG_CURRENT_DESKTOP ("GNOME", "KDE", ...), in its order; empty when unset.
  virtual std::vector<std::string> currentDesktops() const { return {}; }
  // The locale of messages ($LC_ALL, else $LC_MESSAGES, else $LANG, e.g. "de_DE.UTF-8"); "C" or
  // empty when none is set.
  virtual std::string messagesLocale() const { return {}; }
  // The process arguments, program name first.
  virtual std::vector<std::string> arguments() const = 0;
  // The locale names are sorted in: $LC_ALL, else $LC_COLLATE, else $LANG; "C" when none is set.
  virtual std::string collationLocale() const = 0;
  // The real user id of the process.
  virtual std::uint32_t userId() const = 0;
  // The wall clock.
  virtual SystemTime now() const = 0;
  // A clock that never jumps; used for intervals. It may stand still while the machine is
  // suspended.
  virtual MonotonicTime monotonicNow() const = 0;
  // A clock that never jumps and counts the time the machine spends suspended: for how old
  // something is, when a night's sleep must count.
  virtual BootTime bootTimeNow() const = 0;
  // Sleeps for `duration`, counting time the machine spends suspended. Returns true when the
  // whole duration passed, false at once when `stop` is requested (before or during the sleep).
  virtual bool sleepFor(std::chrono::nanoseconds duration, std::stop_token stop) const = 0;
  // Local calendar time of a point in time, and back (localtime_r / mktime).
  virtual std::tm toLocalTime(SystemTime time) const;
  virtual SystemTime fromLocalTime(const std::tm& local) const;
};

// The rule for the private temporary folder: `tmpdir` (the value of $TMPDIR) is used when it
// names a real folder (not a link), owned by `uid`, not writable by group or others, and neither
// the home folder nor one of its ancestors (links in either resolved). The answer is its standard path with "/" appended;
// otherwise there is none: a shared /tmp holds other users' and services' files.
std::optional<std::string> privateTemporaryDirectory(const FileSystem& fs, const std::optional<std::string>& tmpdir,
                                                     const std::filesystem::path& home, std::uint32_t uid);

}  // namespace morvantide::platform
