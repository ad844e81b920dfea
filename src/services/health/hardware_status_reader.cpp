/*
 * Turns the text of the macOS battery and disk tools into the shared battery and disk readings.
 * The static parsers work on text alone. MacHardwareStatusReader runs a command through its runner
 * and hands the output to a parser; for the disk it also adds the volume capacities of "/" from
 * the machine facts. No state is kept between calls, so each read runs its command again.
 */
#include "services/health/hardware_status_reader.h"

#include "services/health/system_health_source.h"
#include "services/parsers/text_fields.h"

namespace morvantide::services {
namespace {

// Builds the search key with the quotes and the " = " that the registry text puts round a name, so
// a name matches only as a whole property; "CycleCount" gives "\"CycleCount\" = ", which
// "\"DesignCycleCount\" = " does not contain.
std::string propertyKey(std::string_view name) { return "\"" + std::string(name) + "\" = "; }

}  // namespace

std::optional<double> HardwareStatusReader::BatteryDetail::healthFraction() const {
  if (!maxCapacity || !designCapacity || *designCapacity < 1) return std::nullopt;
  // Example: a max capacity of 4500 and a design capacity of 5000 give 0.9. The check above keeps
  // a zero design capacity out of the division.
  return static_cast<double>(*maxCapacity) / static_cast<double>(*designCapacity);
}

std::optional<std::int64_t> HardwareStatusReader::intValue(std::string_view text, std::string_view key) {
  const std::size_t found = text.find(key);
  if (found == std::string_view::npos) return std::nullopt;
  // The value starts right after the key, so a blank or a sign there leaves no digits and gives
  // none.
  const std::string_view rest = text.substr(found + key.size());
  std::size_t digits = 0;
  while (digits < rest.size() && rest[digits] >= '0' && rest[digits] <= '9') ++digits;
  if (digits == 0) return std::nullopt;
  return text::parseInt64(rest.substr(0, digits));
}

HardwareStatusReader::BatteryDetail HardwareStatusReader::parseBattery(std::string_view ioregText) {
  BatteryDetail detail;
  detail.cycleCount = intValue(ioregText, propertyKey("CycleCount"));
  detail.designCapacity = intValue(ioregText, propertyKey("DesignCapacity"));
  detail.maxCapacity = intValue(ioregText, propertyKey("MaxCapacity"));
  detail.currentCapacity = intValue(ioregText, propertyKey("CurrentCapacity"));
  if (const auto hundredths = intValue(ioregText, propertyKey("Temperature"))) {
    // Example: 3050 hundredths gives 30.5 °C.
    detail.temperatureCelsius = static_cast<double>(*hundredths) / 100.0;
  }
  return detail;
}

HardwareStatusReader::DiskHealth HardwareStatusReader::parseDiskInfo(std::string_view diskutilText) {
  DiskHealth health;
  const auto valueAfter = [](std::string_view line, std::string_view prefix) {
    // Removes every occurrence of the prefix, not only the leading one, then trims, so "Volume
    // Name:   Data" gives "Data".
    return std::string(text::trim(text::removingAll(line, prefix)));
  };
  for (const auto rawLine : text::lines(diskutilText)) {
    const auto line = text::trim(rawLine);
    if (line.starts_with("SMART Status:")) {
      health.smartStatus = valueAfter(line, "SMART Status:");
    } else if (line.starts_with("Volume Name:")) {
      health.volumeName = valueAfter(line, "Volume Name:");
    } else if (line.starts_with("Solid State:")) {
      // Any "Yes" on the line counts, so "Solid State: No" still sets the field, to false.
      health.isSolidState = line.find("Yes") != std::string_view::npos;
    }
  }
  return health;
}

HardwareStatusReader::BatteryDetail MacHardwareStatusReader::readBattery() const {
  const auto text = runner_.run(batteryCommand);
  // A failed command gives an all-absent reading rather than an error.
  return text ? parseBattery(*text) : BatteryDetail{};
}

HardwareStatusReader::DiskHealth MacHardwareStatusReader::readDisk() const {
  const auto text = runner_.run(diskCommand);
  if (!text) return {};
  auto health = parseDiskInfo(*text);
  // The capacities come from the machine facts, not from the tool's text. They are added after
  // parsing because parseDiskInfo leaves them absent.
  if (const auto capacity = facts_.volumeCapacity("/")) {
    health.totalBytes = userCapacity(*capacity);
    health.freeBytes = capacity->availableBytes;
  }
  return health;
}

}  // namespace morvantide::services
