#include "platform/linux/systemd_launch_scheduler.h"

namespace morvantide::platform {
namespace {

constexpr std::string_view kSystemctl = "/usr/bin/systemctl";

std::string timerName(std::string_view name) { return std::string(name) + ".timer"; }

// Where a word of an ExecStart= line stands: the program's name, or an argument after it.
enum class ExecWord { program, argument };

// The word in double quotes: "%" doubled, since systemd expands specifiers everywhere in the line,
// and in an argument "$" doubled too, since systemd expands variables there (not in the program's
// name). None for a word that is not UTF-8 or holds a quote, a backslash or a control character:
// systemd will not start such a program however it is escaped, and a newline would end the line.
std::optional<std::string> quotedExecWord(std::string_view word, ExecWord where) {
  if (!isValidUtf8(word)) return std::nullopt;
  std::string quoted = "\"";
  for (const char c : word) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x20 || byte == 0x7F || c == '"' || c == '\'' || c == '\\') return std::nullopt;
    if (c == '%' || (c == '$' && where == ExecWord::argument)) quoted += c;
    quoted += c;
  }
  quoted += '"';
  return quoted;
}

// The calendar of OnCalendar= for an interval: the longest of a day, a week and a month (taken as
// 30 days, as the automation's monthly interval is) that fits in it; daily below a day.
std::string_view calendarOf(std::chrono::seconds interval) {
  using namespace std::chrono_literals;
  if (interval >= 30 * 24h) return "monthly";
  if (interval >= 7 * 24h) return "weekly";
  return "daily";
}

}  // namespace

std::optional<std::string> quotedExecPath(std::string_view path) {
  if (path.empty() || path.front() != '/' || path.back() == '/') return std::nullopt;
  return quotedExecWord(path, ExecWord::program);
}

std::optional<std::string> systemdServiceUnit(std::string_view description, const std::filesystem::path& program,
                                              const std::vector<std::string>& arguments) {
  auto exec = quotedExecPath(program.native());
  if (!exec) return std::nullopt;
  for (const auto& argument : arguments) {
    const auto word = quotedExecWord(argument, ExecWord::argument);
    if (!word) return std::nullopt;
    *exec += ' ' + *word;
  }
  return "[Unit]\n"
         "Description=" + std::string(description) + "\n"
         "After=graphical-session.target\n"
         "\n"
         "[Service]\n"
         "ExecStart=" + *exec + "\n";
}

std::string systemdTimerUnit(std::string_view description, std::chrono::seconds interval) {
  return "[Unit]\n"
         "Description=" + std::string(description) + "\n"
         "\n"
         "[Timer]\n"
         "OnCalendar=" + std::string(calendarOf(interval)) + "\n"
         "Persistent=true\n"
         "\n"
         "[Install]\n"
         "WantedBy=timers.target\n";
}

SystemdLaunchScheduler::SystemdLaunchScheduler(const Environment& environment, const FileSystem& fs,
                                               const CommandRunner& runner)
    : environment_(environment), fs_(fs), runner_(runner) {}

std::filesystem::path SystemdLaunchScheduler::timerFile(std::string_view name) const {
  return environment_.configHome() / "systemd" / "user" / timerName(name);
}

std::filesystem::path SystemdLaunchScheduler::serviceFile(std::string_view name) const {
  return environment_.configHome() / "systemd" / "user" / (std::string(name) + ".service");
}

bool SystemdLaunchScheduler::isScheduled(std::string_view name) const { return exists(fs_, timerFile(name)); }

Status SystemdLaunchScheduler::schedule(const RecurringLaunch& launch) const {
  const auto service = systemdServiceUnit(launch.description, launch.program, launch.arguments);
  if (!service) return systemError(EINVAL, "the program " + launch.program.string() + " cannot be started by systemd");
  // A folder that cannot be made is reported by the write into it.
  (void)fs_.createDirectories(timerFile(launch.name).parent_path());
  if (auto status = writeFileAtomically(fs_, serviceFile(launch.name), *service); !status) return status;
  if (auto status =
          writeFileAtomically(fs_, timerFile(launch.name), systemdTimerUnit(launch.description, launch.interval));
      !status) {
    return status;
  }
  systemctl({"daemon-reload"});
  systemctl({"enable", timerName(launch.name)});
  // A timer that was already running keeps its old calendar until it is started again.
  systemctl({"restart", timerName(launch.name)});
  return {};
}

Status SystemdLaunchScheduler::unschedule(std::string_view name) const {
  systemctl({"stop", timerName(name)});
  systemctl({"disable", timerName(name)});
  Status outcome;
  for (const auto& file : {timerFile(name), serviceFile(name)}) {
    auto status = fs_.removeEntry(file);
    if (!status && status.error().code != ENOENT && outcome) outcome = std::move(status);
  }
  systemctl({"daemon-reload"});
  return outcome;
}

void SystemdLaunchScheduler::systemctl(std::initializer_list<std::string> arguments) const {
  CommandLine line{std::filesystem::path(kSystemctl), {"--user"}};
  line.arguments.insert(line.arguments.end(), arguments.begin(), arguments.end());
  (void)runner_.runForSuccess(line);
}

}  // namespace morvantide::platform
