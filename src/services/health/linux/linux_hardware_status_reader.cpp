/*
 * Fills the shared battery and disk readings on Linux from kernel files, the machine's volume
 * facts and the drives' SMART data. The battery comes from the folder that systemBatteryFolder
 * finds. The disk path goes from the root mount's device number to its label, then its /sys
 * folder, its solid-state flag and the SMART data of the devices under it. It stops with what it
 * has at the first step that fails.
 */
#include "services/health/linux/linux_hardware_status_reader.h"

#include "services/health/linux/linux_block_devices.h"
#include "services/health/linux/linux_system_health_source.h"
#include "services/health/system_health_source.h"

namespace morvantide::services {
namespace {

// A count or capacity below 0 is not a reading.
std::optional<std::int64_t> notNegative(std::optional<std::int64_t> value) {
  return value && *value >= 0 ? value : std::nullopt;
}

}  // namespace

HardwareStatusReader::BatteryDetail LinuxHardwareStatusReader::readBattery() const {
  BatteryDetail detail;
  const auto battery = systemBatteryFolder(files_);
  if (!battery) return detail;
  // A battery reports either energy (µWh) or charge (µAh); the three capacities use one of them.
  const std::string unit =
      files_.exists(*battery / "energy_full") || files_.exists(*battery / "energy_now") ? "energy" : "charge";
  detail.cycleCount = notNegative(files_.integer(*battery / "cycle_count"));
  detail.designCapacity = notNegative(files_.integer(*battery / (unit + "_full_design")));
  detail.maxCapacity = notNegative(files_.integer(*battery / (unit + "_full")));
  detail.currentCapacity = notNegative(files_.integer(*battery / (unit + "_now")));
  if (const auto tenths = files_.integer(*battery / "temp")) {
    // Example: 305 tenths gives 30.5 °C.
    detail.temperatureCelsius = static_cast<double>(*tenths) / 10.0;
  }
  return detail;
}

HardwareStatusReader::DiskHealth LinuxHardwareStatusReader::readDisk() const {
  DiskHealth health;
  // Capacities are read first, so they are reported even when the device cannot be found.
  if (const auto capacity = facts_.volumeCapacity("/")) {
    health.totalBytes = userCapacity(*capacity);
    health.freeBytes = capacity->availableBytes;
  }
  const auto device = linux_block_devices::rootDeviceNumber(files_);
  if (!device) return health;
  health.volumeName = linux_block_devices::volumeLabel(files_, *device);
  const auto folder = linux_block_devices::deviceFolder(files_, *device);
  if (!folder) return health;
  health.isSolidState = linux_block_devices::isSolidState(files_, *folder);
  // The first drive that has SMART data speaks for the volume, unless a later one is failing.
  std::optional<platform::DriveSmart> smart;
  for (const auto& below : linux_block_devices::devicesBelow(files_, *folder)) {
    const auto drive = drives_.smartOfBlockDevice(below.major, below.minor);
    // Example: a first drive that is fine and a second that is failing give the second; two
    // failing drives keep the first.
    if (drive && (!smart || (drive->failing && !smart->failing))) smart = drive;
  }
  if (smart) {
    health.smartStatus = std::string(smart->failing ? failingStatus : verifiedStatus);
    health.temperatureCelsius = smart->temperatureCelsius;
    health.powerOnSeconds = smart->powerOnSeconds;
  }
  return health;
}

}  // namespace morvantide::services
