/*
 * A command runner for tests that starts no process: a test scripts an outcome per exact command
 * line or a default, and execute and startDetached both go through answer(), which records the
 * line under the mutex before looking up its outcome.
 */
#include "platform/testing/scripted_command_runner.h"

namespace morvantide::platform::testing {

void ScriptedCommandRunner::script(const CommandLine& command, std::optional<ProcessOutcome> outcome) {
  std::lock_guard lock(mutex_);
  // A second script for the same line replaces the first in place, so each line has one entry and
  // the latest outcome wins.
  for (auto& [line, scripted] : scripts_) {
    if (line == command) {
      scripted = std::move(outcome);
      return;
    }
  }
  scripts_.emplace_back(command, std::move(outcome));
}

void ScriptedCommandRunner::setDefaultOutcome(std::optional<ProcessOutcome> outcome) {
  std::lock_guard lock(mutex_);
  default_ = std::move(outcome);
}

std::optional<ProcessOutcome> ScriptedCommandRunner::execute(const CommandLine& command,
                                                             StandardError standardError) const {
  return answer(command, standardError);
}

bool ScriptedCommandRunner::startDetached(const CommandLine& command) const {
  // No standard-error handling is recorded for a detached start; an empty outcome means the launch
  // failed, and any other outcome counts as started.
  return answer(command, std::nullopt).has_value();
}

std::optional<ProcessOutcome> ScriptedCommandRunner::answer(const CommandLine& command,
                                                            std::optional<StandardError> standardError) const {
  std::lock_guard lock(mutex_);
  if (standardError) standardErrors_.push_back(*standardError);
  std::vector<std::string> line{command.program.string()};
  line.insert(line.end(), command.arguments.begin(), command.arguments.end());
  commandLines_.push_back(std::move(line));
  // A linear search by whole command line; with no match the default applies, which is exit 0 with
  // no output until setDefaultOutcome changes it.
  for (const auto& [scriptedLine, outcome] : scripts_) {
    if (scriptedLine == command) return outcome;
  }
  return default_;
}

std::vector<std::vector<std::string>> ScriptedCommandRunner::commandLines() const {
  std::lock_guard lock(mutex_);
  return commandLines_;
}

std::vector<StandardError> ScriptedCommandRunner::standardErrors() const {
  std::lock_guard lock(mutex_);
  return standardErrors_;
}

}  // namespace morvantide::platform::testing
