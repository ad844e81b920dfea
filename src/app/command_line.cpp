/*
 * Decides from the process arguments, before anything starts, whether the program prints help, its
 * version or a usage error instead of starting. The arguments after the program name are read in
 * order. Help or version answers at once, the program's own start options are passed over, and the
 * toolkit's options are let through; a valued toolkit option takes the next argument unless it is
 * written with "=". Anything else stops the walk with a refusal. Reaching the end gives none, and
 * the program starts.
 */
#include "app/command_line.h"

#include <algorithm>
#include <array>
#include <string_view>

#include "app/app.h"
#include "core/command_option.h"
#include "engine/cleaning/automation_scheduler.h"
#include "engine/cleaning/background_scan_service.h"

namespace morvantide::app {
namespace {

using namespace std::string_view_literals;

// The toolkit's own options, which it takes out of the arguments itself once it starts: those
// that take the next argument as their value, and those that stand alone. The toolkit also
// accepts them with two dashes, and the valued ones as "-option=value".
constexpr std::array kToolkitOptionsWithValue{"platform"sv, "platformpluginpath"sv, "platformtheme"sv, "plugin"sv,
                                              "qwindowgeometry"sv, "qwindowicon"sv, "qwindowtitle"sv, "style"sv,
                                              "stylesheet"sv, "session"sv, "display"sv, "geometry"sv};
// These take no value, so the whole name after the dashes must match: "-reverse=1" keeps "=1" in
// its name and is refused as unknown.
constexpr std::array kToolkitFlags{"reverse"sv, "widgetcount"sv, "nograb"sv, "dograb"sv, "sync"sv};

// A linear search, which is enough for the dozen names in these arrays.
template <std::size_t N>
bool among(const std::array<std::string_view, N>& names, std::string_view name) {
  return std::find(names.begin(), names.end(), name) != names.end();
}

// The last path component of the first argument, so "./build/morvantide" gives "morvantide". With
// no arguments, or an empty first one, the fixed name stands in.
std::string programName(const std::vector<std::string>& arguments) {
  if (arguments.empty() || arguments.front().empty()) return "morvantide";
  const auto& path = arguments.front();
  const auto slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The option names come from the same constants that answerCommandLine accepts, so the help lists
// what is really taken.
std::string helpText(const std::string& program) {
  return "Usage: " + program +
         " [OPTION]\n"
         "Finds reclaimable disk space and gives it back safely: cleaning moves what it removes to the Trash.\n"
         "\n"
         "Options:\n"
         "  " + std::string(App::panelArgument) +
         "            show the status panel instead of the main window\n"
         "  " + std::string(engine::AutomationScheduler::scheduledStartArgument) +
         "  start for the scheduled junk scan: a running window is left as it is,\n"
         "                     a new one opens without taking the focus\n"
         "  " + std::string(engine::BackgroundScanService::backgroundScanArgument) +
         "  start without this start's scheduled junk scan\n"
         "  --help             show this help and exit\n"
         "  --version          show the name and version and exit\n"
         "Each option may also be written with one dash.\n"
         "\n"
         "A second start brings the running window (with " + std::string(App::panelArgument) +
         ", the panel) to the front.\n";
}

// The message goes to standard error with usageExitStatus, and the hint repeats the program name
// as it was started.
CommandLineAnswer refusal(const std::string& program, const std::string& problem) {
  return {program + ": " + problem + "\nTry '" + program + " --help' for more information.\n", true,
          usageExitStatus};
}

}  // namespace

std::optional<CommandLineAnswer> answerCommandLine(const std::vector<std::string>& arguments) {
  const std::string program = programName(arguments);
  // The options the rest of the program reads. They are accepted here in any number and any order,
  // and nothing checks how they combine.
  const std::array<std::string_view, 3> own{App::panelArgument, engine::AutomationScheduler::scheduledStartArgument,
                                            engine::BackgroundScanService::backgroundScanArgument};
  for (std::size_t i = 1; i < arguments.size(); ++i) {
    const std::string_view argument = arguments[i];
    // Each argument is tested in turn, so an earlier bad one wins: "morvantide -x --help" is
    // refused before "--help" is seen. "-h" is only taken with one dash.
    if (isOption(argument, "--help") || argument == "-h") return CommandLineAnswer{helpText(program)};
    if (isOption(argument, "--version")) return CommandLineAnswer{"Morvantide " + applicationVersion().toStdString() + "\n"};
    if (std::any_of(own.begin(), own.end(), [&](std::string_view option) { return isOption(argument, option); })) {
      continue;
    }
    // Bare words, a lone "-" and "--" are all refused; "--" does not end the options here.
    if (!argument.starts_with('-') || argument == "-" || argument == "--") {
      return refusal(program, "unexpected argument '" + arguments[i] + "'");
    }
    // Strips one or two dashes: "--style=fusion" leaves "style=fusion".
    std::string_view name = argument.substr(argument.starts_with("--") ? 2 : 1);
    const auto equals = name.find('=');
    // With no "=", substr(0, npos) is the whole name. So "style=fusion" matches "style" and
    // carries its own value, while "-style fusion" matches and takes "fusion" as its value.
    if (among(kToolkitOptionsWithValue, name.substr(0, equals))) {
      if (equals == std::string_view::npos) {
        if (i + 1 == arguments.size()) return refusal(program, "option '" + arguments[i] + "' needs a value");
        // Skips the next argument as this option's value, whatever it is, even if it starts with a
        // dash.
        ++i;
      }
      continue;
    }
    if (among(kToolkitFlags, name)) continue;
    return refusal(program, "unknown option '" + arguments[i] + "'");
  }
  return std::nullopt;
}

}  // namespace morvantide::app
