#pragma once

#include "platform/machine_facts.h"
#include "services/system/hardware_status_reader.h"
#include "services/system/kernel_files.h"

namespace morvantide::services {

// The Linux reader. The battery is the machine's own one under /sys/class/power_supply (cycle
// count; design, full and present capacity in the battery's own unit, energy or charge;
// temperature in tenths of a degree). The disk: the capacities of "/" (statvfs), whether the disk
// under "/" is solid state (its queue/rotational), and the volume label udev recorded. Linux
// gives no SMART status without privileges, so it stays absent.
class LinuxHardwareStatusReader final : public HardwareStatusReader {
 public:
  LinuxHardwareStatusReader(KernelFiles files, const platform::MachineFacts& facts)
      : files_(std::move(files)), facts_(facts) {}

  BatteryDetail readBattery() const override;
  DiskHealth readDisk() const override;

 private:
  KernelFiles files_;
  const platform::MachineFacts& facts_;
};

}  // namespace morvantide::services
