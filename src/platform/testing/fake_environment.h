#pragma once

#include <functional>
#include <mutex>

#include "platform/environment.h"

namespace morvantide::platform::testing {

// An environment whose folders and clocks a test sets. Sleeping advances every clock at once
// by the requested duration (or returns false without advancing when stop is requested).
class FakeEnvironment final : public Environment {
 public:
  // Home is `home`; the XDG folders default to home/.local/share, home/.config, home/.cache and
  // home/.local/state; there is no runtime folder.
  explicit FakeEnvironment(std::filesystem::path home);

  std::filesystem::path homeDirectory() const override { return home_; }
  std::optional<std::string> temporaryDirectory() const override { return temporary_; }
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
  std::uint32_t userId() const override { return userId_; }
  SystemTime now() const override;
  MonotonicTime monotonicNow() const override;
  BootTime bootTimeNow() const override;
  bool sleepFor(std::chrono::nanoseconds duration, std::stop_token stop) const override;

  // The private temporary folder; give it with its trailing "/" or none.
  void setTemporaryDirectory(std::optional<std::string> folder) { temporary_ = std::move(folder); }
  void setDataHome(std::filesystem::path folder) { dataHome_ = std::move(folder); }
  void setConfigHome(std::filesystem::path folder) { configHome_ = std::move(folder); }
  void setCacheHome(std::filesystem::path folder) { cacheHome_ = std::move(folder); }
  void setStateHome(std::filesystem::path folder) { stateHome_ = std::move(folder); }
  void setRuntimeDirectory(std::optional<std::filesystem::path> folder) { runtimeDirectory_ = std::move(folder); }
  // The system's folders and the session's facts: none until a test sets them, so that nothing
  // of the machine is read.
  void setDataDirectories(std::vector<std::filesystem::path> folders) { dataDirectories_ = std::move(folders); }
  void setConfigDirectories(std::vector<std::filesystem::path> folders) { configDirectories_ = std::move(folders); }
  void setSearchPath(std::vector<std::filesystem::path> folders) { searchPath_ = std::move(folders); }
  void setCurrentDesktops(std::vector<std::string> desktops) { currentDesktops_ = std::move(desktops); }
  void setMessagesLocale(std::string locale) { messagesLocale_ = std::move(locale); }
  void setArguments(std::vector<std::string> arguments) { arguments_ = std::move(arguments); }
  void setUserId(std::uint32_t uid) { userId_ = uid; }
  void setCollationLocale(std::string locale) { collationLocale_ = std::move(locale); }
  void setNow(SystemTime time);
  // Moves every clock forward.
  void advance(std::chrono::nanoseconds duration) const;
  // The machine sleeps for `duration`: the wall clock and the boot-time clock move on, the
  // monotonic clock stands still.
  void suspend(std::chrono::nanoseconds duration) const;
  // Runs at the start of every sleep, before the sleep looks at its stop token: lets a test
  // cancel a loop while it sleeps.
  void setOnSleep(std::function<void()> hook) { onSleep_ = std::move(hook); }
  // Every duration passed to sleepFor, in order.
  std::vector<std::chrono::nanoseconds> sleeps() const;

 private:
  std::filesystem::path home_;
  std::optional<std::string> temporary_;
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
  std::vector<std::string> arguments_{"morvantide"};
  std::uint32_t userId_ = 0;
  std::string collationLocale_ = "C";
  std::function<void()> onSleep_;
  mutable std::mutex mutex_;
  mutable SystemTime now_;
  mutable MonotonicTime monotonic_{};
  mutable BootTime bootTime_{};
  mutable std::vector<std::chrono::nanoseconds> sleeps_;
};

}  // namespace morvantide::platform::testing
