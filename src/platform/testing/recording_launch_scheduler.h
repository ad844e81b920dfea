#pragma once

#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "platform/launch_scheduler.h"

namespace morvantide::platform::testing {

// Keeps schedules in memory: a schedule is in place from its `schedule` call to its
// `unschedule` call. Every call is recorded in order.
class RecordingLaunchScheduler final : public LaunchScheduler {
 public:
  bool isScheduled(std::string_view name) const override {
    std::lock_guard lock(mutex_);
    return scheduled_.contains(std::string(name));
  }
  Status schedule(const RecurringLaunch& launch) const override {
    std::lock_guard lock(mutex_);
    scheduled_.insert_or_assign(launch.name, launch);
    calls_.push_back("schedule " + launch.name);
    return {};
  }
  Status unschedule(std::string_view name) const override {
    std::lock_guard lock(mutex_);
    scheduled_.erase(std::string(name));
    calls_.push_back("unschedule " + std::string(name));
    return {};
  }

  // The schedules in place, by name.
  std::map<std::string, RecurringLaunch> scheduled() const {
    std::lock_guard lock(mutex_);
    return scheduled_;
  }
  // "schedule NAME" and "unschedule NAME", in the order of the calls.
  std::vector<std::string> calls() const {
    std::lock_guard lock(mutex_);
    return calls_;
  }

 private:
  mutable std::mutex mutex_;
  mutable std::map<std::string, RecurringLaunch> scheduled_;
  mutable std::vector<std::string> calls_;
};

}  // namespace morvantide::platform::testing
