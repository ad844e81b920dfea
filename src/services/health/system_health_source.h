#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <variant>

#include "platform/machine_facts.h"

namespace morvantide::services {

// The used share and the free bytes of a volume.
struct StorageUsage {
  double usedFraction = 0;
  std::int64_t freeBytes = 0;

  bool operator==(const StorageUsage&) const = default;
};

// The battery's charge level and whether it is charging.
struct BatteryReading {
  double fraction = 0;
  bool isCharging = false;

  bool operator==(const BatteryReading&) const = default;
};

// The processors' tick counters, summed over all processors. `counterBits` is the width at which
// the source's counters wrap (32 for the Mach counters, 64 for Linux's).
struct CpuLoadTicks {
  std::uint64_t user = 0;
  std::uint64_t system = 0;
  std::uint64_t idle = 0;
  std::uint64_t nice = 0;
  int counterBits = 64;

  bool operator==(const CpuLoadTicks&) const = default;
};

// The page counts of the Mach virtual-memory statistics that the memory figure uses.
struct VmStatistics {
  std::int64_t pageSize = 0;
  std::uint32_t activeCount = 0;
  std::uint32_t wireCount = 0;
  std::uint32_t compressorPageCount = 0;
  std::uint32_t freeCount = 0;
};

// One power source's description: keys such as "Current Capacity", "Max Capacity" and
// "Is Charging" with integer, Boolean, real or text values.
using PowerSourceValue = std::variant<std::int64_t, bool, double, std::string>;
using PowerSourceDescription = std::map<std::string, PowerSourceValue, std::less<>>;

// Where the health monitor's four live figures come from. Each call is a fresh reading; none
// fails (a reading that cannot be made is 0, or none for the battery and the processor ticks).
class SystemHealthSource {
 public:
  virtual ~SystemHealthSource() = default;

  // The home folder's volume: used share and free bytes.
  virtual StorageUsage readStorageUsage() const = 0;
  // The share of physical memory in use.
  virtual double readMemoryUsage() const = 0;
  // The processors' tick counters now; none when they cannot be read.
  virtual std::optional<CpuLoadTicks> readCpuTicks() const = 0;
  // The first battery's charge; none when there is no usable battery.
  virtual std::optional<BatteryReading> readBattery() const = 0;
};

// What an ordinary user has of a volume, as df counts its size for them: what is used and what
// they may still write, the blocks reserved for root left out; 0 when it reports a total below 1.
std::int64_t userCapacity(const platform::VolumeCapacity& capacity);

// The storage figures of a volume, as df shows them: the used share is used / (used + available),
// so the blocks reserved for root count neither as used nor as the user's; the free bytes are the
// available ones. (0, 0) when it cannot be read or reports a total below 1.
StorageUsage storageUsage(const std::optional<platform::VolumeCapacity>& capacity);

// The memory figure of the Mach statistics: (active + wired + compressed) pages over those plus
// the free pages; 0 when that total is 0.
double memoryUsedFraction(const VmStatistics& statistics);

// The busy share (user + system + nice over all four) of the ticks between two readings; each
// difference wraps at the counters' width, so a counter that passed its largest value still gives
// its true small difference. 0 when no tick passed.
double cpuUsageFraction(const CpuLoadTicks& previous, const CpuLoadTicks& current);

// The battery reading of a power source's description: "Current Capacity" and "Max Capacity"
// must be integers and the maximum at least 1; "Is Charging" counts only as a Boolean.
std::optional<BatteryReading> batteryReading(const PowerSourceDescription& description);

}  // namespace morvantide::services
