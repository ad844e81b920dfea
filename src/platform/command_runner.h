#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/utf8.h"

namespace morvantide::platform {

// One program to start: an absolute path and the arguments handed to it unchanged (no shell, no
// quoting, no globbing).
struct CommandLine {
  std::filesystem::path program;
  std::vector<std::string> arguments;

  bool operator==(const CommandLine&) const = default;
};

// What a finished program left behind.
struct ProcessOutcome {
  // The exit code, or 128 + the signal number when a signal ended the program.
  int exitStatus = 0;
  // Everything it wrote to standard output (and standard error, when merged), unread bytes none.
  std::string output;

  bool operator==(const ProcessOutcome&) const = default;
};

// Where the program's standard error goes.
enum class StandardError {
  discard,           // to /dev/null: never returned, and it can never fill a pipe and stall the program
  mergeWithOutput,   // into the same stream as standard output
};

// How a caller turns a finished program into its result. The presets below are the callers'
// ways of running a tool; each differs from `sharedReader` only where stated.
struct CommandOptions {
  StandardError standardError = StandardError::discard;
  // Any exit status other than 0 gives no result.
  bool requireExitZero = false;
  // Output that is not valid UTF-8 gives the empty text instead of no result.
  bool invalidTextIsEmpty = false;
};

namespace command_options {
// The readers of hardware, network, process, security and system information: the exit status
// is ignored, undecodable output gives no result.
inline constexpr CommandOptions sharedReader{};
// The launch-item malware check: a non-zero exit gives no result, undecodable output the empty text.
inline constexpr CommandOptions malwareCheck{StandardError::discard, true, true};
// The launch-item manager: standard error joins standard output, the exit status is ignored,
// undecodable output gives the empty text.
inline constexpr CommandOptions launchItems{StandardError::mergeWithOutput, false, true};
}  // namespace command_options

// Starts system tools and collects what they print. Every external command of the system goes
// through one of these. A call blocks until the program has exited (there is no time-out) and is
// made from worker threads, never the GUI thread.
class CommandRunner {
 public:
  virtual ~CommandRunner() = default;

  // Starts `command.program` directly with standard input from /dev/null, standard error as
  // asked, no other descriptor inherited, and the process's own environment and working folder;
  // reads standard output to its end and waits for the exit. None when the program cannot be
  // started (missing, not executable, or a path that is not absolute).
  virtual std::optional<ProcessOutcome> execute(const CommandLine& command, StandardError standardError) const = 0;

  // Starts `command.program` as execute does, with standard output and error to /dev/null, and
  // does not wait for it: it runs on after this program has ended. False when it cannot be
  // started.
  virtual bool startDetached(const CommandLine& command) const = 0;

  // The program's standard output as text, unchanged (not trimmed), by the rules of `options`;
  // none when it could not be started.
  std::optional<std::string> run(const CommandLine& command, const CommandOptions& options = {}) const;

  // True exactly when the program started and exited with status 0 (the automation scheduler's
  // service-manager calls). Its output is read and dropped.
  bool runForSuccess(const CommandLine& command) const;
};

// The runner of this machine (posix_spawn).
const CommandRunner& systemCommandRunner();

}  // namespace morvantide::platform
