#pragma once

#include <cstdint>
#include <optional>

namespace morvantide::services {

// One coherent set of live figures about the machine, as the health monitor publishes it.
struct SystemHealthSnapshot {
  // Used share of the home folder's volume as df shows it, used / (used + available); 0 when
  // unreadable.
  double storageUsedFraction = 0;
  // Bytes available on that volume; 0 when unreadable.
  std::int64_t storageFreeBytes = 0;
  // Share of physical memory in use, 0 to 1.
  double memoryUsedFraction = 0;
  // Busy share of all processor ticks since the previous reading, 0 to 1.
  double cpuUsageFraction = 0;
  // Current over maximum capacity of the battery, not clamped; none without a usable battery.
  std::optional<double> batteryFraction;
  // The battery reports that it is charging; false without a battery reading.
  bool isCharging = false;
  // Sum of the sizes of the junk items the scan coordinator returns, held at the 64-bit limit.
  std::int64_t junkFilesBytes = 0;

  // Every number 0, no battery, not charging.
  static SystemHealthSnapshot zero() { return {}; }

  // The plain mean of the free shares of storage, memory and processor; battery and junk do not
  // enter it, and it is not clamped.
  double healthScore() const {
    return ((1 - storageUsedFraction) + (1 - memoryUsedFraction) + (1 - cpuUsageFraction)) / 3;
  }

  bool operator==(const SystemHealthSnapshot&) const = default;
};

}  // namespace morvantide::services
