#pragma once

#include <filesystem>
#include <optional>

#include "platform/environment.h"
#include "platform/machine_facts.h"
#include "services/health/linux/kernel_files.h"
#include "services/health/system_health_source.h"

namespace morvantide::services {

// The health figures of a Linux machine: the home folder's volume (statvfs), /proc/meminfo
// (used = MemTotal - MemAvailable), the summary line of /proc/stat, and the machine's own battery
// under /sys/class/power_supply.
class LinuxSystemHealthSource final : public SystemHealthSource {
 public:
  LinuxSystemHealthSource(const platform::Environment& env, const platform::MachineFacts& facts, KernelFiles files)
      : env_(env), facts_(facts), files_(std::move(files)) {}

  StorageUsage readStorageUsage() const override;
  double readMemoryUsage() const override;
  std::optional<CpuLoadTicks> readCpuTicks() const override;
  std::optional<BatteryReading> readBattery() const override;

 private:
  const platform::Environment& env_;
  const platform::MachineFacts& facts_;
  KernelFiles files_;
};

// The folder (relative to the root) of the machine's own battery: the first entry of
// /sys/class/power_supply, in name order, of type "Battery" whose scope is not "Device" (the
// batteries of mice, keyboards and other devices say "Device").
std::optional<std::filesystem::path> systemBatteryFolder(const KernelFiles& files);

// A battery folder as a power-source description: "Current Capacity" and "Max Capacity" from
// capacity (a percentage, over 100), else energy_now over energy_full, else charge_now over
// charge_full; "Is Charging" when status is "Charging".
PowerSourceDescription powerSourceDescription(const KernelFiles& files, const std::filesystem::path& battery);

}  // namespace morvantide::services
