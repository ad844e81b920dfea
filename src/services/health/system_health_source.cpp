/*
 * Pure conversions of raw platform figures into the health monitor's numbers. A volume's capacity
 * becomes a df-style used share and free bytes, Mach page counts become a memory share, two tick
 * samples become a processor share, and a power-source description becomes a battery reading. No
 * function keeps state, and each guards its denominator so that zero or missing input gives 0 or
 * none instead of a division by zero.
 */
#include "services/health/system_health_source.h"

#include <algorithm>

namespace morvantide::services {

namespace {

// What an ordinary user may still write, within the total.
std::int64_t availableOf(const platform::VolumeCapacity& capacity) {
  // A negative figure becomes 0 and one above the total becomes the total.
  return std::clamp<std::int64_t>(capacity.availableBytes, 0, capacity.totalBytes);
}

}  // namespace

std::int64_t userCapacity(const platform::VolumeCapacity& capacity) {
  if (capacity.totalBytes < 1) return 0;
  const auto available = availableOf(capacity);
  const auto free = std::clamp(capacity.freeBytes, available, capacity.totalBytes);
  // Free is clamped to at least available, so the root reserve (free minus available) is never
  // negative. Example: total 100, free 30, available 20 gives 100 - 30 + 20 = 90, and storageUsage
  // then reports (90 - 20) / 90, about 0.78.
  return capacity.totalBytes - free + available;
}

StorageUsage storageUsage(const std::optional<platform::VolumeCapacity>& capacity) {
  if (!capacity || capacity->totalBytes < 1) return {};
  const auto available = availableOf(*capacity);
  const auto has = userCapacity(*capacity);
  // A volume whose every block is reserved has nothing the user may use or has used.
  if (has == 0) return {0, available};
  return {static_cast<double>(has - available) / static_cast<double>(has), available};
}

double memoryUsedFraction(const VmStatistics& statistics) {
  const double page = static_cast<double>(statistics.pageSize);
  // The page size is a double, so every product is formed in floating point, and large page counts
  // cannot overflow an integer.
  const double used = page * statistics.activeCount + page * statistics.wireCount +
                      page * statistics.compressorPageCount;
  const double total = used + page * statistics.freeCount;
  return total > 0 ? used / total : 0;
}

double cpuUsageFraction(const CpuLoadTicks& previous, const CpuLoadTicks& current) {
  // The 64-bit case is separate because shifting by 64 is undefined. With 32 bits, before
  // 0xFFFFFFF0 and after 0x10 give (0x10 - 0xFFFFFFF0) & 0xFFFFFFFF = 0x20, that is 32 ticks.
  const std::uint64_t mask = current.counterBits >= 64 ? ~std::uint64_t{0}
                                                       : (std::uint64_t{1} << current.counterBits) - 1;
  const auto delta = [mask](std::uint64_t before, std::uint64_t after) {
    return static_cast<double>((after - before) & mask);
  };
  const double user = delta(previous.user, current.user);
  const double system = delta(previous.system, current.system);
  const double idle = delta(previous.idle, current.idle);
  const double nice = delta(previous.nice, current.nice);
  const double total = user + system + idle + nice;
  return total > 0 ? (user + system + nice) / total : 0;
}

std::optional<BatteryReading> batteryReading(const PowerSourceDescription& description) {
  const auto integer = [&](std::string_view key) -> std::optional<std::int64_t> {
    const auto found = description.find(key);
    if (found == description.end() || !std::holds_alternative<std::int64_t>(found->second)) return std::nullopt;
    return std::get<std::int64_t>(found->second);
  };
  const auto current = integer("Current Capacity");
  const auto maximum = integer("Max Capacity");
  // A maximum below 1 is refused, which keeps the division below finite and non-negative.
  if (!current || !maximum || *maximum < 1) return std::nullopt;
  const auto charging = description.find("Is Charging");
  const bool isCharging = charging != description.end() && std::holds_alternative<bool>(charging->second) &&
                          std::get<bool>(charging->second);
  return BatteryReading{static_cast<double>(*current) / static_cast<double>(*maximum), isCharging};
}

}  // namespace morvantide::services
