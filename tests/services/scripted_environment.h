#pragma once

#include <functional>

#include "platform/testing/fake_environment.h"

namespace morvantide::services::testing {

// The fake environment with two hooks for the readers that sample twice and the benchmarks: a
// sleep that first runs the test's action (to change a fixture between two readings), and a
// monotonic clock that moves on by a fixed step each time it is read, or is the real one.
class ScriptedEnvironment final : public platform::Environment {
 public:
  explicit ScriptedEnvironment(std::filesystem::path home) : fake_(std::move(home)) {}

  std::filesystem::path homeDirectory() const override { return fake_.homeDirectory(); }
  std::optional<std::string> temporaryDirectory() const override { return fake_.temporaryDirectory(); }
  std::filesystem::path dataHome() const override { return fake_.dataHome(); }
  std::filesystem::path configHome() const override { return fake_.configHome(); }
  std::filesystem::path cacheHome() const override { return fake_.cacheHome(); }
  std::filesystem::path stateHome() const override { return fake_.stateHome(); }
  std::optional<std::filesystem::path> runtimeDirectory() const override { return fake_.runtimeDirectory(); }
  std::vector<std::string> arguments() const override { return fake_.arguments(); }
  std::string collationLocale() const override { return fake_.collationLocale(); }
  std::uint32_t userId() const override { return fake_.userId(); }
  platform::SystemTime now() const override { return fake_.now(); }

  platform::MonotonicTime monotonicNow() const override {
    if (realClock) return std::chrono::steady_clock::now();
    const auto now = fake_.monotonicNow();
    fake_.advance(clockStep);
    return now;
  }

  platform::BootTime bootTimeNow() const override { return fake_.bootTimeNow(); }

  bool sleepFor(std::chrono::nanoseconds duration, std::stop_token stop) const override {
    if (onSleep) onSleep();
    return fake_.sleepFor(duration, stop);
  }

  // Every duration slept, in order.
  std::vector<std::chrono::nanoseconds> sleeps() const { return fake_.sleeps(); }

  std::function<void()> onSleep;
  std::chrono::nanoseconds clockStep{0};
  bool realClock = false;

 private:
  platform::testing::FakeEnvironment fake_;
};

}  // namespace morvantide::services::testing
