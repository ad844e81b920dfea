/*
 * Reads the Linux health figures through KernelFiles and MachineFacts. Locating and reading the
 * battery is done by two free functions, so that other readers can reuse them. systemBatteryFolder
 * picks the battery, and powerSourceDescription turns its files into the keyed description that
 * batteryReading converts.
 */
#include "services/health/linux/linux_system_health_source.h"

#include "services/health/linux/kernel_text.h"

namespace morvantide::services {

StorageUsage LinuxSystemHealthSource::readStorageUsage() const {
  return storageUsage(facts_.volumeCapacity(env_.homeDirectory()));
}

double LinuxSystemHealthSource::readMemoryUsage() const {
  const auto text = files_.read("proc/meminfo");
  // An unreadable meminfo reports 0 rather than failing.
  return text ? kernel_text::memoryUsedFraction(kernel_text::parseMeminfo(*text)) : 0;
}

std::optional<CpuLoadTicks> LinuxSystemHealthSource::readCpuTicks() const {
  const auto text = files_.read("proc/stat");
  if (!text) return std::nullopt;
  const auto stat = kernel_text::parseProcStat(*text);
  // A stat file without a parsable summary line gives no ticks rather than zeros.
  if (!stat) return std::nullopt;
  return stat->load;
}

std::optional<BatteryReading> LinuxSystemHealthSource::readBattery() const {
  const auto battery = systemBatteryFolder(files_);
  if (!battery) return std::nullopt;
  return batteryReading(powerSourceDescription(files_, *battery));
}

std::optional<std::filesystem::path> systemBatteryFolder(const KernelFiles& files) {
  const std::filesystem::path supplies = "sys/class/power_supply";
  for (const auto& name : files.list(supplies)) {
    const auto folder = supplies / name;
    // A supply without a type file does not equal "Battery" and is skipped; one without a scope
    // file is kept.
    if (files.value(folder / "type") != "Battery") continue;
    if (files.value(folder / "scope") == "Device") continue;
    return folder;
  }
  return std::nullopt;
}

PowerSourceDescription powerSourceDescription(const KernelFiles& files, const std::filesystem::path& battery) {
  PowerSourceDescription description;
  // Writes both keys only when both values exist, and reports whether it did, so each fallback
  // below runs only when the source before it was incomplete.
  const auto fill = [&](std::optional<std::int64_t> current, std::optional<std::int64_t> maximum) {
    if (!current || !maximum) return false;
    description["Current Capacity"] = *current;
    description["Max Capacity"] = *maximum;
    return true;
  };
  // Example: with capacity 57 the result is 57 over 100; with no capacity file, energy_now 30000
  // and energy_full 60000 give 30000 over 60000.
  if (!fill(files.integer(battery / "capacity"), 100) &&
      !fill(files.integer(battery / "energy_now"), files.integer(battery / "energy_full"))) {
    fill(files.integer(battery / "charge_now"), files.integer(battery / "charge_full"));
  }
  // Any other status, such as "Full", records false; without a status file the key is left out.
  if (const auto status = files.value(battery / "status")) description["Is Charging"] = *status == "Charging";
  return description;
}

}  // namespace morvantide::services
