/*
 * Tests for the pure formulas behind the health source (storage, memory, processor share and
 * battery) and for the snapshot's health score.
 */
#include "services/health/system_health_source.h"

#include <gtest/gtest.h>

#include "services/health/system_health_snapshot.h"

namespace morvantide::services {
namespace {

TEST(SystemHealthFormulas, StorageIsZeroUnlessTheVolumeAnswersWithATotal) {
  EXPECT_EQ(storageUsage(std::nullopt), (StorageUsage{0, 0}));
  EXPECT_EQ(storageUsage(platform::VolumeCapacity{0, 0, 0}), (StorageUsage{0, 0}));
}

// The used share is df's: blocks reserved for root were counted as used, so a volume df showed
// 24% used read 71%.
TEST(SystemHealthFormulas, StorageUsedLeavesTheReservedBlocksOutAsDfDoes) {
  // Each capacity is total, available and free. Used is total minus free, divided by that plus
  // available. For example, 1000, 250, 300 gives 700 / 950, and the df figures give 24,054,552 /
  // 100,337,188. Free bytes are the available count. With nothing used and nothing available, the
  // share is 0 rather than a division by zero.
  struct Case {
    const char* name;
    platform::VolumeCapacity capacity;
    StorageUsage usage;
  };
  const Case cases[] = {
      {"nothing reserved", {1000, 250, 250}, {0.75, 250}},
      {"a twentieth reserved", {1000, 250, 300}, {700.0 / 950.0, 250}},
      // df / on a machine here: 264,212,084 KiB, 24,054,552 used, 76,282,636 available.
      {"most of it reserved", {264'212'084, 76'282'636, 240'157'532}, {24'054'552.0 / 100'337'188.0, 76'282'636}},
      {"all of it reserved and free", {1000, 0, 1000}, {0, 0}},
      {"full", {1000, 0, 0}, {1, 0}},
      // A reading with fewer free blocks than available ones is taken as having none reserved.
      {"free below available", {1000, 250, 0}, {0.75, 250}},
  };
  for (const auto& c : cases) {
    const auto usage = storageUsage(c.capacity);
    EXPECT_DOUBLE_EQ(usage.usedFraction, c.usage.usedFraction) << c.name;
    EXPECT_EQ(usage.freeBytes, c.usage.freeBytes) << c.name;
  }
}

// Used is the first three counts after the page size over those plus the last count. So 300 + 100
// + 100 = 500 of 1000 gives 0.5, and all zero gives 0 rather than a division by zero. The page
// size does not change the share.
TEST(SystemHealthFormulas, MemoryCountsActiveWiredAndCompressedPagesAgainstThoseAndTheFreeOnes) {
  // Inactive and purgeable pages are not in the record at all; 4 KiB pages.
  EXPECT_DOUBLE_EQ(memoryUsedFraction({4096, 300, 100, 100, 500}), 0.5);
  EXPECT_DOUBLE_EQ(memoryUsedFraction({16384, 0, 0, 0, 0}), 0.0);
  // Counts near the top of 32 bits are not summed in 32 bits.
  EXPECT_DOUBLE_EQ(memoryUsedFraction({4096, 0xFFFFFFFFu, 0xFFFFFFFFu, 0, 0xFFFFFFFFu}), 2.0 / 3.0);
}

TEST(SystemHealthFormulas, ProcessorShareIsTheBusyTicksOfTheIntervalAndSurvivesAWrap) {
  struct Case {
    const char* name;
    CpuLoadTicks previous;
    CpuLoadTicks current;
    double share;
  };
  // Busy ticks are user, system and nice. In the first case they rise 10, 10 and 20 while idle
  // rises 60, so 40 of 100 are busy. Deltas are taken modulo the width in the last field, so a
  // counter that passes its top still yields the 40 ticks it moved.
  const Case cases[] = {
      {"user, system and nice are busy", {100, 100, 100, 100, 32}, {110, 110, 160, 120, 32}, 0.4},
      {"no tick passed", {5, 5, 5, 5, 32}, {5, 5, 5, 5, 32}, 0.0},
      // user went from 2^32 - 10 past its top to 30: 40 ticks, against 40 idle ones.
      {"32-bit wrap", {0xFFFFFFF6u, 0, 0, 0, 32}, {30, 0, 40, 0, 32}, 0.5},
      {"64-bit wrap", {~std::uint64_t{0} - 9, 0, 0, 0, 64}, {30, 0, 40, 0, 64}, 0.5},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_DOUBLE_EQ(cpuUsageFraction(c.previous, c.current), c.share);
  }
}

TEST(SystemHealthFormulas, BatteryNeedsIntegerCapacitiesAndAMaximumOfAtLeastOne) {
  struct Case {
    const char* name;
    PowerSourceDescription description;
    std::optional<BatteryReading> reading;
  };
  // Both capacities must be integers and the maximum at least one. The fraction is current over
  // maximum and is not clamped, so 110 of 100 gives 1.1. Charging holds only for a Boolean true,
  // so the integer 1 reads as not charging.
  const Case cases[] = {
      {"charging", {{"Current Capacity", std::int64_t{40}}, {"Max Capacity", std::int64_t{80}}, {"Is Charging", true}},
       BatteryReading{0.5, true}},
      {"no charging key", {{"Current Capacity", std::int64_t{80}}, {"Max Capacity", std::int64_t{80}}},
       BatteryReading{1.0, false}},
      {"charging not a Boolean",
       {{"Current Capacity", std::int64_t{80}}, {"Max Capacity", std::int64_t{80}}, {"Is Charging", std::int64_t{1}}},
       BatteryReading{1.0, false}},
      {"above its maximum", {{"Current Capacity", std::int64_t{110}}, {"Max Capacity", std::int64_t{100}}},
       BatteryReading{1.1, false}},
      {"maximum 0", {{"Current Capacity", std::int64_t{10}}, {"Max Capacity", std::int64_t{0}}}, std::nullopt},
      {"no current capacity", {{"Max Capacity", std::int64_t{100}}, {"Is Charging", true}}, std::nullopt},
      {"current capacity not an integer", {{"Current Capacity", 50.0}, {"Max Capacity", std::int64_t{100}}},
       std::nullopt},
      {"no power source", {}, std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(batteryReading(c.description), c.reading);
  }
}

TEST(SystemHealthSnapshot, ScoreIsTheMeanOfTheThreeFreeSharesAndOneForZero) {
  EXPECT_DOUBLE_EQ(SystemHealthSnapshot::zero().healthScore(), 1.0);
  // The free shares are 1 − 0.5, 1 − 0.25 and 1 − 0.75, that is 0.5, 0.75 and 0.25, whose mean is
  // 0.5. Free bytes, battery and junk play no part in the score.
  SystemHealthSnapshot busy{0.5, 10, 0.25, 0.75, 0.1, true, 999};
  EXPECT_DOUBLE_EQ(busy.healthScore(), 0.5);
  EXPECT_FALSE(SystemHealthSnapshot::zero().batteryFraction);
  EXPECT_FALSE(SystemHealthSnapshot::zero().isCharging);
}

}  // namespace
}  // namespace morvantide::services
