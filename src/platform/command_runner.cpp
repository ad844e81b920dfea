/*
 * Applies a caller's options to a finished program's outcome; runForSuccess keeps only whether it
 * exited with 0.
 */
#include "platform/command_runner.h"

namespace morvantide::platform {

std::optional<std::string> CommandRunner::run(const CommandLine& command, const CommandOptions& options) const {
  auto outcome = execute(command, options.standardError);
  if (!outcome) return std::nullopt;
  // Checked before the text, so with malwareCheck a failing program gives none even when its
  // output is undecodable.
  if (options.requireExitZero && outcome->exitStatus != 0) return std::nullopt;
  if (!isValidUtf8(outcome->output)) {
    if (options.invalidTextIsEmpty) return std::string();
    return std::nullopt;
  }
  return std::move(outcome->output);
}

bool CommandRunner::runForSuccess(const CommandLine& command) const {
  const auto outcome = execute(command, StandardError::discard);
  return outcome && outcome->exitStatus == 0;
}

}  // namespace morvantide::platform
