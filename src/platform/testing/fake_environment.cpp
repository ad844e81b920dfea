/*
 * A test environment whose clocks move only when told. advance moves the wall, monotonic and boot
 * clocks together; suspend moves the wall and boot clocks but leaves the monotonic one, as a
 * machine's sleep does. sleepFor records each sleep, runs the test's hook, then advances unless
 * stopped.
 */
#include "platform/testing/fake_environment.h"

#include "platform/paths.h"

namespace morvantide::platform::testing {

FakeEnvironment::FakeEnvironment(std::filesystem::path home)
    : home_(standardPath(home)),
      dataHome_(home_ / ".local/share"),
      configHome_(home_ / ".config"),
      cacheHome_(home_ / ".cache"),
      stateHome_(home_ / ".local/state"),
      // A fixed, readable starting point: 2026-03-01 12:00:00 UTC.
      now_(std::chrono::system_clock::from_time_t(1772366400)) {}

SystemTime FakeEnvironment::now() const {
  std::lock_guard lock(mutex_);
  return now_;
}

MonotonicTime FakeEnvironment::monotonicNow() const {
  std::lock_guard lock(mutex_);
  return monotonic_;
}

BootTime FakeEnvironment::bootTimeNow() const {
  std::lock_guard lock(mutex_);
  return bootTime_;
}

void FakeEnvironment::setNow(SystemTime time) {
  std::lock_guard lock(mutex_);
  now_ = time;
}

void FakeEnvironment::advance(std::chrono::nanoseconds duration) const {
  std::lock_guard lock(mutex_);
  now_ += std::chrono::duration_cast<SystemTime::duration>(duration);
  monotonic_ += std::chrono::duration_cast<MonotonicTime::duration>(duration);
  bootTime_ += duration;
}

void FakeEnvironment::suspend(std::chrono::nanoseconds duration) const {
  std::lock_guard lock(mutex_);
  now_ += std::chrono::duration_cast<SystemTime::duration>(duration);
  bootTime_ += duration;
}

bool FakeEnvironment::sleepFor(std::chrono::nanoseconds duration, std::stop_token stop) const {
  {
    std::lock_guard lock(mutex_);
    sleeps_.push_back(duration);
  }
  if (onSleep_) onSleep_();
  // A stop requested before or during the hook ends the sleep with no time passed; the sleep is
  // still recorded.
  if (stop.stop_requested()) return false;
  advance(duration);
  return true;
}

std::vector<std::chrono::nanoseconds> FakeEnvironment::sleeps() const {
  std::lock_guard lock(mutex_);
  return sleeps_;
}

}  // namespace morvantide::platform::testing
