#pragma once

#include <chrono>
#include <functional>

namespace morvantide::platform {

// A one-shot timer on the continuous clock, which keeps counting while the machine is suspended:
// a wait of five minutes that spans a night's sleep is over on waking. It belongs to the thread
// that made it and calls back from that thread's event loop; it is neither copied nor shared.
class ContinuousTimer {
 public:
  virtual ~ContinuousTimer() = default;

  // Arms the timer: `onTimeout` runs once `delay` has passed, unless the timer is stopped, armed
  // again or destroyed first. Arming replaces any earlier delay and callback.
  virtual void start(std::chrono::nanoseconds delay, std::function<void()> onTimeout) = 0;
  // Disarms the timer; the pending callback never runs.
  virtual void stop() = 0;
  // True from start until the callback has run or the timer was stopped.
  virtual bool isActive() const = 0;
};

}  // namespace morvantide::platform
