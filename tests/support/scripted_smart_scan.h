#pragma once

#include <condition_variable>
#include <mutex>
#include <utility>
#include <vector>

#include "app/smart_scan_orchestrator.h"
#include "app/smart_scan_result.h"

namespace morvantide::testing {

// A smart scan that reports the Mail phase, then waits while held and returns the result a test
// set; it notes the flags of every call.
class ScriptedSmartScan {
 public:
  app::SmartScanResult run(bool includeSystemWide, bool safeMode,
                           const app::SmartScanOrchestrator::PhaseCallback& onPhase) {
    {
      std::lock_guard lock(mutex_);
      calls_.push_back({includeSystemWide, safeMode});
    }
    onPhase(app::SmartScanPhase::mail);
    std::unique_lock lock(mutex_);
    released_.wait(lock, [this] { return !held_; });
    return result_;
  }
  void hold(bool held) {
    {
      std::lock_guard lock(mutex_);
      held_ = held;
    }
    released_.notify_all();
  }
  void setResult(app::SmartScanResult result) {
    std::lock_guard lock(mutex_);
    result_ = std::move(result);
  }
  std::vector<std::pair<bool, bool>> calls() const {
    std::lock_guard lock(mutex_);
    return calls_;
  }

 private:
  mutable std::mutex mutex_;
  std::condition_variable released_;
  bool held_ = false;
  app::SmartScanResult result_;
  std::vector<std::pair<bool, bool>> calls_;
};

}  // namespace morvantide::testing
