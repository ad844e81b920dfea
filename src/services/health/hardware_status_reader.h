#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/command_runner.h"
#include "platform/machine_facts.h"

namespace morvantide::services {

// The battery's cycle count, capacities and temperature for the Battery screen, and the startup
// disk's SMART status, name, kind and capacity for the SSD Health screen. No state: each call is a
// fresh reading, and none fails (what cannot be read is absent).
class HardwareStatusReader {
 public:
  // Every field is absent when the battery does not report it.
  struct BatteryDetail {
    std::optional<std::int64_t> cycleCount;
    std::optional<std::int64_t> designCapacity;
    // Current full-charge capacity.
    std::optional<std::int64_t> maxCapacity;
    // Present charge.
    std::optional<std::int64_t> currentCapacity;
    std::optional<double> temperatureCelsius;

    // maxCapacity / designCapacity when both are present and the design capacity is at least 1;
    // not clamped, so a battery above its design capacity gives more than 1.
    std::optional<double> healthFraction() const;

    bool operator==(const BatteryDetail&) const = default;
  };

  // Every field is absent when it cannot be read.
  struct DiskHealth {
    // The SMART status as the tool words it: "Verified" when the drive reports no fault,
    // "Failing" when it reports that it is failing.
    std::optional<std::string> smartStatus;
    std::optional<std::string> volumeName;
    // What an ordinary user has of the volume holding "/" (its blocks reserved for root left out,
    // as df counts it), and what they may still write there.
    std::optional<std::int64_t> totalBytes;
    std::optional<std::int64_t> freeBytes;
    std::optional<bool> isSolidState;
    // The drive's temperature and its hours of use, as its SMART data last gave them.
    std::optional<double> temperatureCelsius = std::nullopt;
    std::optional<std::int64_t> powerOnSeconds = std::nullopt;

    bool operator==(const DiskHealth&) const = default;
  };

  // The status words of a drive's SMART state.
  static constexpr std::string_view verifiedStatus = "Verified";
  static constexpr std::string_view failingStatus = "Failing";

  virtual ~HardwareStatusReader() = default;

  virtual BatteryDetail readBattery() const = 0;
  virtual DiskHealth readDisk() const = 0;

  // The digits that follow the first occurrence of `key` in `text`, as an integer; none when the
  // key is missing, no digit follows (a minus sign is not a digit) or the value does not fit.
  static std::optional<std::int64_t> intValue(std::string_view text, std::string_view key);
  // The battery properties in the battery registry tool's text: each is looked up as
  // "\"Name\" = " (the property without the blanks round "=" does not match); the temperature is
  // in hundredths of a degree.
  static BatteryDetail parseBattery(std::string_view ioregText);
  // The SMART status, volume name and solid-state flag of the disk tool's text (lines trimmed,
  // matched by prefix, a later line winning); the capacities are left absent.
  static DiskHealth parseDiskInfo(std::string_view diskutilText);
};

// The macOS reader: the battery from "ioreg -r -c AppleSmartBattery", the disk from
// "diskutil info /" and the volume capacities of "/".
class MacHardwareStatusReader final : public HardwareStatusReader {
 public:
  inline static const platform::CommandLine batteryCommand{"/usr/sbin/ioreg", {"-r", "-c", "AppleSmartBattery"}};
  inline static const platform::CommandLine diskCommand{"/usr/sbin/diskutil", {"info", "/"}};

  MacHardwareStatusReader(const platform::CommandRunner& runner, const platform::MachineFacts& facts)
      : runner_(runner), facts_(facts) {}

  // Every field absent when the tool gives no text.
  BatteryDetail readBattery() const override;
  // Every field absent when the tool gives no text (the capacities are then not looked up).
  DiskHealth readDisk() const override;

 private:
  const platform::CommandRunner& runner_;
  const platform::MachineFacts& facts_;
};

}  // namespace morvantide::services
