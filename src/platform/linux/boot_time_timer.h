#pragma once

#include <functional>
#include <memory>

#include "platform/continuous_timer.h"

class QSocketNotifier;

namespace morvantide::platform {

// The continuous timer of Linux: a timerfd on CLOCK_BOOTTIME, which counts suspended time,
// watched by the event loop of the thread that made it. Where the kernel offers no such timer it
// falls back to CLOCK_MONOTONIC (suspended time is then not counted).
class BootTimeTimer final : public ContinuousTimer {
 public:
  BootTimeTimer();
  ~BootTimeTimer() override;
  BootTimeTimer(const BootTimeTimer&) = delete;
  BootTimeTimer& operator=(const BootTimeTimer&) = delete;

  void start(std::chrono::nanoseconds delay, std::function<void()> onTimeout) override;
  void stop() override;
  bool isActive() const override { return active_; }

 private:
  void expired();

  int fd_ = -1;
  std::unique_ptr<QSocketNotifier> notifier_;
  std::function<void()> onTimeout_;
  bool active_ = false;
};

}  // namespace morvantide::platform
