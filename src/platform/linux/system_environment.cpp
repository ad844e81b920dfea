/*
 * Reads the process environment once into a SystemEnvironment, and supplies clocks and a sleep
 * that keeps counting through suspend. The constructor resolves home first ($HOME if absolute,
 * else the password database, else "/"), and the XDG folders are built on it, so home_ must stay
 * declared before them. Colon lists are split by nameList and kept to absolute folders by
 * folderList. sleepCountingSuspend polls a boot-time timerfd together with an eventfd that a stop
 * callback writes to.
 */
#include "platform/linux/system_environment.h"

#include <poll.h>
#include <pwd.h>
#include <sys/eventfd.h>
#include <sys/timerfd.h>
#include <time.h>
#include <unistd.h>

#include <cstdlib>

#include "platform/paths.h"

namespace morvantide::platform {
namespace {

// Unset and empty both give none, so callers may use front() on any value returned.
std::optional<std::string> variable(const char* name) {
  const char* value = std::getenv(name);
  if (value == nullptr || *value == '\0') return std::nullopt;
  return std::string(value);
}

std::filesystem::path homeFromProcess() {
  // A relative $HOME is skipped, as relative XDG values are.
  if (auto home = variable("HOME"); home && home->front() == '/') return standardPath(*home);
  if (const passwd* entry = ::getpwuid(::getuid()); entry != nullptr && entry->pw_dir != nullptr) {
    return standardPath(entry->pw_dir);
  }
  return "/";
}

std::filesystem::path xdgFolder(const char* name, const std::filesystem::path& home, const char* fallback) {
  // The XDG rules ignore relative values.
  if (auto value = variable(name); value && value->front() == '/') return standardPath(*value);
  return home / fallback;
}

// Empty names are skipped: "a::b:" gives {"a", "b"}, and none or "" gives an empty list.
std::vector<std::string> nameList(const std::optional<std::string>& value) {
  std::vector<std::string> names;
  std::string_view text = value ? std::string_view(*value) : std::string_view();
  while (!text.empty()) {
    const auto end = text.find(':');
    if (const auto name = text.substr(0, end); !name.empty()) names.emplace_back(name);
    // With no colon left, the rest is dropped; otherwise the name and its colon are dropped.
    text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
  }
  return names;
}

// The locale of one category as POSIX chooses it: LC_ALL over the category's own variable over
// LANG. The name is taken as it is: ICU knows the languages whether or not the system has their
// locales installed.
std::string localeOf(const char* category) {
  for (const char* name : {"LC_ALL", category, "LANG"}) {
    if (auto value = variable(name)) return *value;
  }
  return "C";
}

}  // namespace

std::vector<std::filesystem::path> folderList(const std::optional<std::string>& value,
                                              std::vector<std::filesystem::path> fallback) {
  std::vector<std::filesystem::path> folders;
  for (const auto& name : nameList(value)) {
    if (name.front() == '/') folders.push_back(standardPath(name));
  }
  // "/usr/share:share" gives {/usr/share}; "share" alone gives `fallback`.
  return folders.empty() ? fallback : folders;
}

SystemEnvironment::SystemEnvironment(const FileSystem& fs, std::vector<std::string> arguments)
    : fs_(fs),
      arguments_(std::move(arguments)),
      home_(homeFromProcess()),
      tmpdir_(variable("TMPDIR")),
      dataHome_(xdgFolder("XDG_DATA_HOME", home_, ".local/share")),
      configHome_(xdgFolder("XDG_CONFIG_HOME", home_, ".config")),
      cacheHome_(xdgFolder("XDG_CACHE_HOME", home_, ".cache")),
      stateHome_(xdgFolder("XDG_STATE_HOME", home_, ".local/state")),
      dataDirectories_(folderList(variable("XDG_DATA_DIRS"), {"/usr/local/share", "/usr/share"})),
      configDirectories_(folderList(variable("XDG_CONFIG_DIRS"), {"/etc/xdg"})),
      searchPath_(folderList(variable("PATH"), {"/usr/local/bin", "/usr/bin", "/bin"})),
      currentDesktops_(nameList(variable("XDG_CURRENT_DESKTOP"))),
      messagesLocale_(localeOf("LC_MESSAGES")),
      collationLocale_(localeOf("LC_COLLATE")) {
  // Stays none when unset or relative, since there is no fallback folder for it.
  if (auto runtime = variable("XDG_RUNTIME_DIR"); runtime && runtime->front() == '/') {
    runtimeDirectory_ = standardPath(*runtime);
  }
}

// Whether the folder is private is checked here on each call, not at construction.
std::optional<std::string> SystemEnvironment::temporaryDirectory() const {
  return privateTemporaryDirectory(fs_, tmpdir_, home_, userId());
}
std::uint32_t SystemEnvironment::userId() const { return ::getuid(); }
SystemTime SystemEnvironment::now() const { return std::chrono::system_clock::now(); }
MonotonicTime SystemEnvironment::monotonicNow() const { return std::chrono::steady_clock::now(); }

BootTime SystemEnvironment::bootTimeNow() const {
  timespec now{};
  // CLOCK_BOOTTIME is always there on the kernels this runs on; reading it cannot fail.
  ::clock_gettime(CLOCK_BOOTTIME, &now);
  return BootTime(std::chrono::seconds(now.tv_sec) + std::chrono::nanoseconds(now.tv_nsec));
}

bool SystemEnvironment::sleepFor(std::chrono::nanoseconds duration, std::stop_token stop) const {
  return sleepCountingSuspend(duration, stop);
}

bool sleepCountingSuspend(std::chrono::nanoseconds duration, const std::stop_token& stop) {
  if (stop.stop_requested()) return false;
  // A zero or negative duration returns true without creating descriptors; a zero it_value would
  // also disarm the timer.
  if (duration <= std::chrono::nanoseconds::zero()) return true;
  const int timer = ::timerfd_create(CLOCK_BOOTTIME, TFD_CLOEXEC);
  const int wake = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
  // Failing to create either descriptor reports false, the same as an interrupted sleep.
  if (timer < 0 || wake < 0) {
    if (timer >= 0) ::close(timer);
    if (wake >= 0) ::close(wake);
    return false;
  }
  itimerspec spec{};
  // 1'500'000'000 ns becomes 1 s and 500'000'000 ns.
  spec.it_value.tv_sec = static_cast<time_t>(duration.count() / 1'000'000'000);
  spec.it_value.tv_nsec = static_cast<long>(duration.count() % 1'000'000'000);
  ::timerfd_settime(timer, 0, &spec, nullptr);
  bool completed = false;
  {
    // If stop was already requested, the callback runs at once. It is unregistered when the block
    // ends, before the descriptors close.
    std::stop_callback onStop(stop, [wake] {
      const std::uint64_t one = 1;
      [[maybe_unused]] auto ignored = ::write(wake, &one, sizeof one);
    });
    pollfd fds[2] = {{timer, POLLIN, 0}, {wake, POLLIN, 0}};
    for (;;) {
      const int rc = ::poll(fds, 2, -1);
      // A signal only restarts the wait.
      if (rc < 0 && errno == EINTR) continue;
      // The stop descriptor is checked before the timer, so when both are ready the sleep counts
      // as stopped.
      if (rc < 0 || (fds[1].revents & POLLIN) != 0) break;
      if ((fds[0].revents & POLLIN) != 0) {
        completed = true;
        break;
      }
    }
  }
  ::close(timer);
  ::close(wake);
  // A stop requested just as the timer fired still gives false.
  return completed && !stop.stop_requested();
}

}  // namespace morvantide::platform
