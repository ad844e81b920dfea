#pragma once

#include <map>
#include <mutex>
#include <utility>
#include <vector>

#include "platform/drive_health.h"

namespace morvantide::platform::testing {

// SMART states a test gives by device number; records which devices were asked for.
class FakeDriveHealth final : public DriveHealthSource {
 public:
  void set(unsigned major, unsigned minor, DriveSmart smart) {
    std::lock_guard lock(mutex_);
    drives_[{major, minor}] = smart;
  }

  std::optional<DriveSmart> smartOfBlockDevice(unsigned major, unsigned minor) const override {
    std::lock_guard lock(mutex_);
    asked_.emplace_back(major, minor);
    const auto found = drives_.find({major, minor});
    if (found == drives_.end()) return std::nullopt;
    return found->second;
  }

  // Every device asked for, in order.
  std::vector<std::pair<unsigned, unsigned>> asked() const {
    std::lock_guard lock(mutex_);
    return asked_;
  }

 private:
  mutable std::mutex mutex_;
  std::map<std::pair<unsigned, unsigned>, DriveSmart> drives_;
  mutable std::vector<std::pair<unsigned, unsigned>> asked_;
};

}  // namespace morvantide::platform::testing
