#pragma once

#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/command_runner.h"

namespace morvantide::platform::testing {

// A command runner that starts nothing: each command line gets the outcome a test scripted for
// it (or the default outcome), and every command line is recorded in order, detached starts
// among them.
class ScriptedCommandRunner final : public CommandRunner {
 public:
  // The outcome of exactly this command line; none scripts a launch failure.
  void script(const CommandLine& command, std::optional<ProcessOutcome> outcome);
  // The outcome of every command line without a script of its own; at first exit 0, no output.
  void setDefaultOutcome(std::optional<ProcessOutcome> outcome);

  std::optional<ProcessOutcome> execute(const CommandLine& command, StandardError standardError) const override;
  // Recorded as the others; it starts where its outcome is not a launch failure, whatever the
  // outcome's exit status.
  bool startDetached(const CommandLine& command) const override;

  // Every command line run so far, each as the program followed by its arguments.
  std::vector<std::vector<std::string>> commandLines() const;
  // The standard-error handling asked for by each call that waits, in order.
  std::vector<StandardError> standardErrors() const;

 private:
  mutable std::mutex mutex_;
  std::vector<std::pair<CommandLine, std::optional<ProcessOutcome>>> scripts_;
  std::optional<ProcessOutcome> default_ = ProcessOutcome{};
  mutable std::vector<std::vector<std::string>> commandLines_;
  mutable std::vector<StandardError> standardErrors_;

  // Records the command line and the standard-error handling asked for (none for a detached
  // start); its scripted outcome.
  std::optional<ProcessOutcome> answer(const CommandLine& command, std::optional<StandardError> standardError) const;
};

}  // namespace morvantide::platform::testing
