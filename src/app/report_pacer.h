#pragma once

#include <chrono>

namespace morvantide::app {

// Lets a job's progress reports through at most once per interval (the first one always): a job
// that reports thousands of times would otherwise fill the GUI thread's queue with reports that
// a bar cannot show apart, and each round of the event loop would work through all of them.
class ReportPacer {
 public:
  explicit ReportPacer(std::chrono::milliseconds interval) : interval_(interval) {}

  // Whether a report made now goes through; one marked `always` (a new phase, the last report)
  // does whatever the time.
  bool due(bool always = false) {
    const auto now = std::chrono::steady_clock::now();
    if (!always && started_ && now - last_ < interval_) return false;
    started_ = true;
    last_ = now;
    return true;
  }

 private:
  std::chrono::milliseconds interval_;
  std::chrono::steady_clock::time_point last_;
  bool started_ = false;
};

}  // namespace morvantide::app
