#pragma once

#include <cstdint>
#include <optional>

namespace morvantide::platform {

// What a drive's own monitoring (SMART) last reported about it.
struct DriveSmart {
  // The drive reports that it is failing, or is about to.
  bool failing = false;
  std::optional<double> temperatureCelsius;
  // How long the drive has been powered on over its life.
  std::optional<std::int64_t> powerOnSeconds;

  bool operator==(const DriveSmart&) const = default;
};

// The SMART state of the machine's drives, as the system's disk service tells any user. Each call
// asks afresh and may wait for the service, so it is made from worker threads.
class DriveHealthSource {
 public:
  virtual ~DriveHealthSource() = default;

  // The SMART state of the drive that holds the block device numbered major:minor (a whole disk
  // or one of its partitions); none when no service answers, the device is on no drive, or the
  // drive has no SMART data to give (it has none, it is switched off, or it was never read).
  virtual std::optional<DriveSmart> smartOfBlockDevice(unsigned major, unsigned minor) const = 0;
};

}  // namespace morvantide::platform
