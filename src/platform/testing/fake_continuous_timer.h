#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "platform/continuous_timer.h"

namespace morvantide::platform::testing {

// A continuous timer that fires only when a test says so.
class FakeContinuousTimer final : public ContinuousTimer {
 public:
  void start(std::chrono::nanoseconds delay, std::function<void()> onTimeout) override {
    delays_.push_back(delay);
    onTimeout_ = std::move(onTimeout);
  }
  void stop() override { onTimeout_ = nullptr; }
  bool isActive() const override { return onTimeout_ != nullptr; }

  // Runs the pending callback as an expiry would; false when the timer is not armed.
  bool fire() {
    auto callback = std::exchange(onTimeout_, nullptr);
    if (!callback) return false;
    callback();
    return true;
  }
  // Every delay the timer was armed with, in order.
  const std::vector<std::chrono::nanoseconds>& delays() const { return delays_; }

 private:
  std::function<void()> onTimeout_;
  std::vector<std::chrono::nanoseconds> delays_;
};

// Makes fake timers and keeps a view of each, so a test can see which are armed and fire them.
// The timers' owners may destroy them; the factory outlives them.
class FakeContinuousTimers {
 public:
  std::unique_ptr<ContinuousTimer> make() {
    auto timer = std::make_unique<Tracked>(*this);
    live_.push_back(&timer->timer_);
    ++made_;
    return timer;
  }
  // The timers now armed.
  std::vector<FakeContinuousTimer*> active() const {
    std::vector<FakeContinuousTimer*> armed;
    for (auto* timer : live_) {
      if (timer->isActive()) armed.push_back(timer);
    }
    return armed;
  }
  int made() const { return made_; }

 private:
  class Tracked final : public ContinuousTimer {
   public:
    explicit Tracked(FakeContinuousTimers& owner) : owner_(owner) {}
    ~Tracked() override { std::erase(owner_.live_, &timer_); }
    void start(std::chrono::nanoseconds delay, std::function<void()> onTimeout) override {
      timer_.start(delay, std::move(onTimeout));
    }
    void stop() override { timer_.stop(); }
    bool isActive() const override { return timer_.isActive(); }
    FakeContinuousTimer timer_;

   private:
    FakeContinuousTimers& owner_;
  };

  std::vector<FakeContinuousTimer*> live_;
  int made_ = 0;
};

}  // namespace morvantide::platform::testing
