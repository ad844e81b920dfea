#pragma once

#include <mutex>
#include <vector>

#include "platform/machine_facts.h"

namespace morvantide::platform::testing {

// Machine facts a test sets: one volume answered for every path, which paths were asked for, a
// file system that records access times until told otherwise, and an uptime and host name that
// are unknown until set.
class FakeMachineFacts final : public MachineFacts {
 public:
  std::optional<VolumeCapacity> volumeCapacity(const std::filesystem::path& path) const override {
    std::lock_guard lock(mutex_);
    askedVolumes_.push_back(path);
    return volume;
  }
  std::optional<bool> recordsAccessTimes(const std::filesystem::path&) const override { return accessTimes; }
  std::optional<std::chrono::duration<double>> uptime() const override { return uptimeValue; }
  std::optional<std::string> hostName() const override { return hostNameValue; }
  std::int64_t pageSize() const override { return pageSizeValue; }

  // Every path whose volume was asked for, in order.
  std::vector<std::filesystem::path> askedVolumes() const {
    std::lock_guard lock(mutex_);
    return askedVolumes_;
  }

  std::optional<VolumeCapacity> volume;
  std::optional<bool> accessTimes = true;
  std::optional<std::chrono::duration<double>> uptimeValue;
  std::optional<std::string> hostNameValue;
  std::int64_t pageSizeValue = 4096;

 private:
  mutable std::mutex mutex_;
  mutable std::vector<std::filesystem::path> askedVolumes_;
};

}  // namespace morvantide::platform::testing
