#pragma once

#include "platform/environment.h"

namespace morvantide::platform {

// The environment of this process: $HOME (else the password database), $TMPDIR, the XDG
// variables, the real clocks and a suspend-aware sleep (a CLOCK_BOOTTIME timerfd).
class SystemEnvironment final : public Environment {
 public:
  SystemEnvironment(const FileSystem& fs, std::vector<std::string> arguments);

  std::filesystem::path homeDirectory() const override { return home_; }
  std::optional<std::string> temporaryDirectory() const override;
  std::filesystem::path dataHome() const override;
  std::filesystem::path configHome() const override;
  std::filesystem::path cacheHome() const override;
  std::vector<std::string> arguments() const override { return arguments_; }
  std::uint32_t userId() const override;
  SystemTime now() const override;
  MonotonicTime monotonicNow() const override;
  bool sleepFor(std::chrono::nanoseconds duration, std::stop_token stop) const override;

 private:
  std::filesystem::path xdgFolder(const char* variable, const char* fallback) const;

  const FileSystem& fs_;
  std::vector<std::string> arguments_;
  std::filesystem::path home_;
};

// A suspend-aware sleep on CLOCK_BOOTTIME that wakes at once when `stop` is requested.
bool sleepCountingSuspend(std::chrono::nanoseconds duration, const std::stop_token& stop);

}  // namespace morvantide::platform
