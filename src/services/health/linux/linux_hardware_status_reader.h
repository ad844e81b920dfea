#pragma once

#include "platform/drive_health.h"
#include "platform/machine_facts.h"
#include "services/health/hardware_status_reader.h"
#include "services/health/linux/kernel_files.h"

namespace morvantide::services {

// The Linux reader. The battery is the machine's own one under /sys/class/power_supply (cycle
// count; design, full and present capacity in the battery's own unit, energy or charge;
// temperature in tenths of a degree). The disk: the capacities of "/" (statvfs), whether the disk
// under "/" is solid state (its queue/rotational), the volume label udev recorded, and the SMART
// state of the drive under "/" from the disk service: through the mapped devices (encryption,
// LVM, RAID) down to the partitions they rest on, "Failing" when any of those drives reports so.
// Without a service that answers, or SMART on the drive, the status stays absent.
class LinuxHardwareStatusReader final : public HardwareStatusReader {
 public:
  LinuxHardwareStatusReader(KernelFiles files, const platform::MachineFacts& facts,
                            const platform::DriveHealthSource& drives)
      : files_(std::move(files)), facts_(facts), drives_(drives) {}

  BatteryDetail readBattery() const override;
  DiskHealth readDisk() const override;

 private:
  KernelFiles files_;
  const platform::MachineFacts& facts_;
  const platform::DriveHealthSource& drives_;
};

}  // namespace morvantide::services
