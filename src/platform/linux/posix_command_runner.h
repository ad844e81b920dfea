#pragma once

#include "platform/command_runner.h"

namespace morvantide::platform {

// CommandRunner on posix_spawn: standard input from /dev/null, standard output to a pipe read to
// its end, standard error to /dev/null or into the same pipe, every other descriptor closed, the
// signal mask cleared and SIGPIPE at its default in the child. A detached program runs in a
// session of its own, with a thread of this process that only reaps it.
class PosixCommandRunner final : public CommandRunner {
 public:
  std::optional<ProcessOutcome> execute(const CommandLine& command, StandardError standardError) const override;
  bool startDetached(const CommandLine& command) const override;
};

}  // namespace morvantide::platform
