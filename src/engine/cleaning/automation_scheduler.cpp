#include "engine/cleaning/automation_scheduler.h"

#include <array>

namespace morvantide::engine {
namespace {

using Interval = AutomationScheduler::Interval;

constexpr std::string_view kUnitName = "com.brellowfield.morvantide.autoscan";
constexpr std::string_view kSystemctl = "/usr/bin/systemctl";

constexpr std::array<Interval, 3> kAllIntervals{Interval::daily, Interval::weekly, Interval::monthly};

std::string timerName() { return std::string(kUnitName) + ".timer"; }

}  // namespace

std::int64_t rawValue(Interval interval) { return static_cast<std::int64_t>(interval); }

std::string_view label(Interval interval) {
  switch (interval) {
    case Interval::daily:
      return "Daily";
    case Interval::weekly:
      return "Weekly";
    case Interval::monthly:
      return "Monthly";
  }
  return {};
}

std::optional<Interval> intervalFromRawValue(std::int64_t seconds) {
  for (const auto interval : kAllIntervals) {
    if (rawValue(interval) == seconds) return interval;
  }
  return std::nullopt;
}

std::optional<std::string> quotedExecPath(std::string_view path) {
  if (path.empty() || path.front() != '/' || path.back() == '/' || !platform::isValidUtf8(path)) return std::nullopt;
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

std::optional<std::string> automationServiceUnit(const std::filesystem::path& executable) {
  const auto exec = quotedExecPath(executable.native());
  if (!exec) return std::nullopt;
  return "[Unit]\n"
         "Description=Start Morvantide for its scheduled junk scan\n"
         "After=graphical-session.target\n"
         "\n"
         "[Service]\n"
         "ExecStart=" + *exec + "\n";
}

std::string automationTimerUnit(Interval interval) {
  const auto seconds = std::to_string(rawValue(interval));
  return "[Unit]\n"
         "Description=Start Morvantide for its scheduled junk scan\n"
         "\n"
         "[Timer]\n"
         "OnActiveSec=" + seconds + "\n"
         "OnUnitActiveSec=" + seconds + "\n"
         "\n"
         "[Install]\n"
         "WantedBy=timers.target\n";
}

AutomationScheduler::AutomationScheduler(const platform::Environment& environment, const platform::FileSystem& fs,
                                         const platform::CommandRunner& runner, std::filesystem::path executable)
    : environment_(environment), fs_(fs), runner_(runner), executable_(std::move(executable)) {}

std::filesystem::path AutomationScheduler::timerFile() const {
  return environment_.configHome() / "systemd" / "user" / timerName();
}

std::filesystem::path AutomationScheduler::serviceFile() const {
  return environment_.configHome() / "systemd" / "user" / (std::string(kUnitName) + ".service");
}

bool AutomationScheduler::isEnabled() const { return platform::exists(fs_, timerFile()); }

void AutomationScheduler::enable(Interval interval) const {
  const auto service = automationServiceUnit(executable_);
  if (!service) return;
  (void)fs_.createDirectories(timerFile().parent_path());
  // The service first: a timer never names a service that is not there.
  if (!platform::writeFileAtomically(fs_, serviceFile(), *service)) return;
  if (!platform::writeFileAtomically(fs_, timerFile(), automationTimerUnit(interval))) return;
  systemctl({"daemon-reload"});
  systemctl({"enable", timerName()});
  // A timer that was already running keeps its old interval until it is started again.
  systemctl({"restart", timerName()});
}

void AutomationScheduler::disable() const {
  systemctl({"stop", timerName()});
  systemctl({"disable", timerName()});
  (void)fs_.removeEntry(timerFile());
  (void)fs_.removeEntry(serviceFile());
  systemctl({"daemon-reload"});
}

void AutomationScheduler::systemctl(std::initializer_list<std::string> arguments) const {
  platform::CommandLine line{std::filesystem::path(kSystemctl), {"--user"}};
  line.arguments.insert(line.arguments.end(), arguments.begin(), arguments.end());
  (void)runner_.runForSuccess(line);
}

}  // namespace morvantide::engine

namespace morvantide {
template <>
std::span<const engine::AutomationScheduler::Interval> allCases<engine::AutomationScheduler::Interval>() {
  return engine::kAllIntervals;
}
}  // namespace morvantide
