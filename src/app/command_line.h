#pragma once

#include <optional>
#include <string>
#include <vector>

namespace morvantide::app {

// What the program prints, and the status it ends with, instead of starting.
struct CommandLineAnswer {
  std::string text;
  bool toStandardError = false;
  int exitStatus = 0;
};

// The status of a start with an argument the program does not take.
inline constexpr int usageExitStatus = 2;

// Reads the process arguments (program name first, as the process received them) before anything
// else starts: "--help" prints the options and "--version" the program's name and version, both
// ending with 0; an argument the program does not take is refused with a one-line error and a
// hint at "--help", ending with usageExitStatus. None: the arguments are the program's own (the
// panel, the scheduled start, the background scan, the toolkit's display options) and it starts.
// The program's options are taken with two dashes or one (see isOption).
std::optional<CommandLineAnswer> answerCommandLine(const std::vector<std::string>& arguments);

}  // namespace morvantide::app
