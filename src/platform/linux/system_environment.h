#pragma once

#include "platform/environment.h"

namespace morvantide::platform {

// The environment of this process: $HOME (else the password database), $TMPDIR, the XDG
// variables, the locale variables, the real clocks and a suspend-aware sleep (a CLOCK_BOOTTIME timerfd). Every
// variable is read once, when the object is made, so that all its answers come from one reading;
// whether $TMPDIR's folder is private is checked on every call.
class SystemEnvironment final : public Environment {
 public:
  SystemEnvironment(const FileSystem& fs, std::vector<std::string> arguments);

  std::filesystem::path homeDirectory() const override { return home_; }
  std::optional<std::string> temporaryDirectory() const override;
  std::filesystem::path dataHome() const override { return dataHome_; }
  std::filesystem::path configHome() const override { return configHome_; }
  std::filesystem::path cacheHome() const override { return cacheHome_; }
  std::filesystem::path stateHome() const override { return stateHome_; }
  std::optional<std::filesystem::path> runtimeDirectory() const override { return runtimeDirectory_; }
  std::vector<std::filesystem::path> dataDirectories() const override { return dataDirectories_; }
  std::vector<std::filesystem::path> configDirectories() const override { return configDirectories_; }
  std::vector<std::filesystem::path> searchPath() const override { return searchPath_; }
  std::vector<std::string> currentDesktops() const override { return currentDesktops_; }
  std::string messagesLocale() const override { return messagesLocale_; }
  std::vector<std::string> arguments() const override { return arguments_; }
  std::string collationLocale() const override { return collationLocale_; }
  std::uint32_t userId() const override;
  SystemTime now() const override;
  MonotonicTime monotonicNow() const override;
  BootTime bootTimeNow() const override;
  bool sleepFor(std::chrono::nanoseconds duration, std::stop_token stop) const override;

 private:
  const FileSystem& fs_;
  std::vector<std::string> arguments_;
  std::filesystem::path home_;
  std::optional<std::string> tmpdir_;
  std::filesystem::path dataHome_;
  std::filesystem::path configHome_;
  std::filesystem::path cacheHome_;
  std::filesystem::path stateHome_;
  std::optional<std::filesystem::path> runtimeDirectory_;
  std::vector<std::filesystem::path> dataDirectories_;
  std::vector<std::filesystem::path> configDirectories_;
  std::vector<std::filesystem::path> searchPath_;
  std::vector<std::string> currentDesktops_;
  std::string messagesLocale_;
  std::string collationLocale_;
};

// The absolute folders of a colon-separated list such as $XDG_DATA_DIRS or $PATH, in order, in
// standard form; `fallback` when the list names none (the base-directory rules ignore relative
// folders).
std::vector<std::filesystem::path> folderList(const std::optional<std::string>& value,
                                              std::vector<std::filesystem::path> fallback);

// A suspend-aware sleep on CLOCK_BOOTTIME that wakes at once when `stop` is requested.
bool sleepCountingSuspend(std::chrono::nanoseconds duration, const std::stop_token& stop);

}  // namespace morvantide::platform
