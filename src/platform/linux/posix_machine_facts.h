/*
 * Declares the Linux MachineFacts; in the implementation, every query but pageSize gives
 * std::nullopt when its system call fails, and pageSize always gives a number.
 */
#pragma once

#include "platform/machine_facts.h"

namespace morvantide::platform {

// MachineFacts from statvfs, clock_gettime(CLOCK_BOOTTIME), uname and sysconf.
class PosixMachineFacts final : public MachineFacts {
 public:
  std::optional<VolumeCapacity> volumeCapacity(const std::filesystem::path& path) const override;
  std::optional<bool> recordsAccessTimes(const std::filesystem::path& path) const override;
  std::optional<std::chrono::duration<double>> uptime() const override;
  std::optional<std::string> hostName() const override;
  std::int64_t pageSize() const override;
};

}  // namespace morvantide::platform
