#include "platform/linux/systemd_launch_scheduler.h"

namespace morvantide::platform {
namespace {

constexpr std::string_view kSystemctl = "/usr/bin/systemctl";

std::string timerName(std::string_view name) { return std::string(name) + ".timer"; }

}  // namespace

std::optional<std::string> quotedExecPath(std::string_view path) {
  if (path.empty() || path.front() != '/' || path.back() == '/' || !isValidUtf8(path)) return std::nullopt;
  std::string quoted = "\"";
  for (const char c : path) {
    const auto byte = static_cast<unsigned char>(c);
    // systemd will not start a program whose name holds a quote, a backslash or a control
    // character, however it is escaped; a newline would also end the line.
    if (byte < 0x20 || byte == 0x7F || c == '"' || c == '\'' || c == '\\') return std::nullopt;
    // Specifiers are expanded in the program's name; variables are not, so "$" stays as it is.
    if (c == '%') quoted += '%';
    quoted += c;
  }
  quoted += '"';
  return quoted;
}

std::optional<std::string> systemdServiceUnit(std::string_view description, const std::filesystem::path& program) {
  const auto exec = quotedExecPath(program.native());
  if (!exec) return std::nullopt;
  return "[Unit]\n"
         "Description=" + std::string(description) + "\n"
         "After=graphical-session.target\n"
         "\n"
         "[Service]\n"
         "ExecStart=" + *exec + "\n";
}

std::string systemdTimerUnit(std::string_view description, std::chrono::seconds interval) {
  const auto seconds = std::to_string(interval.count());
  return "[Unit]\n"
         "Description=" + std::string(description) + "\n"
         "\n"
         "[Timer]\n"
         "OnActiveSec=" + seconds + "\n"
         "OnUnitActiveSec=" + seconds + "\n"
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

void SystemdLaunchScheduler::schedule(const RecurringLaunch& launch) const {
  const auto service = systemdServiceUnit(launch.description, launch.program);
  if (!service) return;
  (void)fs_.createDirectories(timerFile(launch.name).parent_path());
  if (!writeFileAtomically(fs_, serviceFile(launch.name), *service)) return;
  if (!writeFileAtomically(fs_, timerFile(launch.name), systemdTimerUnit(launch.description, launch.interval))) return;
  systemctl({"daemon-reload"});
  systemctl({"enable", timerName(launch.name)});
  // A timer that was already running keeps its old interval until it is started again.
  systemctl({"restart", timerName(launch.name)});
}

void SystemdLaunchScheduler::unschedule(std::string_view name) const {
  systemctl({"stop", timerName(name)});
  systemctl({"disable", timerName(name)});
  (void)fs_.removeEntry(timerFile(name));
  (void)fs_.removeEntry(serviceFile(name));
  systemctl({"daemon-reload"});
}

void SystemdLaunchScheduler::systemctl(std::initializer_list<std::string> arguments) const {
  CommandLine line{std::filesystem::path(kSystemctl), {"--user"}};
  line.arguments.insert(line.arguments.end(), arguments.begin(), arguments.end());
  (void)runner_.runForSuccess(line);
}

}  // namespace morvantide::platform
