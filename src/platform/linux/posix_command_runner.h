#pragma once

#include "platform/command_runner.h"

namespace morvantide::platform {

// CommandRunner on posix_spawn: standard input from /dev/null, standard output to a pipe read to
// its end, standard error to /dev/null or into the same pipe, every other descriptor closed, the
// signal mask cleared and SIGPIPE at its default in the child.
class PosixCommandRunner final : public CommandRunner {
 public:
  std::optional<ProcessOutcome> execute(const CommandLine& command, StandardError standardError) const override;
};

}  // namespace morvantide::platform
