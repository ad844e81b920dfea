/*
 * Checks how the hardware status reader turns tool output into battery and disk details, and how
 * the Mac reader drives its tools. The parsers take text directly. Battery properties need blanks
 * round "=", the first occurrence of a key wins, and negative or overflowing values are dropped.
 * Disk lines match by prefix, and the last matching line wins. The Mac reader runs over a scripted
 * command runner and fake machine facts, which checks the exact command lines and when volume
 * capacities are looked up.
 */
#include "services/health/hardware_status_reader.h"

#include <gtest/gtest.h>

#include "platform/testing/fake_machine_facts.h"
#include "platform/testing/scripted_command_runner.h"

namespace morvantide::services {
namespace {

using BatteryDetail = HardwareStatusReader::BatteryDetail;
using DiskHealth = HardwareStatusReader::DiskHealth;
using platform::ProcessOutcome;

// The nested "BatteryData" entry repeats CycleCount and DesignCapacity without blanks round "=",
// so it cannot match; the outer values are the ones read.
constexpr std::string_view kBatteryRegistry = R"(+-o AppleSmartBattery  <class AppleSmartBattery, id 0x100000254, registered, matched, active, busy 0 (0 ms), retain 7>
    {
      "TimeRemaining" = 0
      "AvgTimeToEmpty" = 65535
      "DesignCapacity" = 4000
      "MaxCapacity" = 4200
      "CurrentCapacity" = 3990
      "CycleCount" = 1234
      "Temperature" = 3055
      "BatteryData" = {"CycleCount"=1234,"DesignCapacity"=4000}
    }
)";

TEST(HardwareStatusReader, BatteryPropertiesAreReadFromTheRegistryText) {
  struct Case {
    const char* name;
    std::string text;
    BatteryDetail detail;
  };
  const Case cases[] = {
      {"a whole battery", std::string(kBatteryRegistry), {1234, 4000, 4200, 3990, 30.55}},
      {"without the blanks round = a property does not match", R"("CycleCount"=1234 "Temperature"=3055)", {}},
      {"a key present twice takes the first", R"("CycleCount" = 7 "CycleCount" = 9)", {7, {}, {}, {}, {}}},
      {"a negative value is absent", R"("Temperature" = -150 "CycleCount" = 12)", {12, {}, {}, {}, {}}},
      {"a value beyond 64 bits is absent", R"("CycleCount" = 99999999999999999999)", {}},
      {"digits end at the first other character", R"("MaxCapacity" = 42abc)", {{}, {}, 42, {}, {}}},
      {"a machine without a battery", "+-o Root  <class IORegistryEntry>\n", {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(HardwareStatusReader::parseBattery(c.text), c.detail);
  }
}

TEST(HardwareStatusReader, HealthIsFullOverDesignCapacityUnclamped) {
  // 4200 / 4000 = 1.05: a battery above its design capacity reports more than 1 rather than being
  // capped.
  EXPECT_DOUBLE_EQ(*BatteryDetail({{}, 4000, 4200, {}, {}}).healthFraction(), 1.05);
  // A zero design capacity gives no fraction instead of a division by zero.
  EXPECT_FALSE(BatteryDetail({{}, 0, 4200, {}, {}}).healthFraction());
  EXPECT_FALSE(BatteryDetail({{}, 4000, {}, {}, {}}).healthFraction());
}

TEST(HardwareStatusReader, DiskLinesAreMatchedByPrefixAndALaterLineWins) {
  struct Case {
    const char* name;
    std::string text;
    DiskHealth health;
  };
  const Case cases[] = {
      {"a startup disk",
       "   Device Identifier:         disk3s1s1\n   Volume Name:               Macintosh HD\n"
       "   Solid State:               Yes\n   SMART Status:              Verified\n",
       {"Verified", "Macintosh HD", {}, {}, true}},
      {"odd blanks and tabs round the SMART status", " \t SMART Status: \t  Verified \t\n", {"Verified", {}, {}, {}, {}}},
      {"the last Solid State line decides", "Solid State: Yes\nSolid State: No\n", {{}, {}, {}, {}, false}},
      {"a prefix elsewhere in a line does not count", "Device Solid State: Yes\n", {}},
      {"empty output", "", {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(HardwareStatusReader::parseDiskInfo(c.text), c.health);
  }
}

TEST(MacHardwareStatusReader, RunsTheToolsAndFillsCapacitiesOnlyWhenTheDiskToolRan) {
  platform::testing::ScriptedCommandRunner runner;
  platform::testing::FakeMachineFacts facts;
  facts.volume = platform::VolumeCapacity{500, 100, 100};
  const MacHardwareStatusReader reader(runner, facts);

  runner.script(MacHardwareStatusReader::batteryCommand, ProcessOutcome{0, std::string(kBatteryRegistry)});
  // Exit status 1 with empty output still counts as the tool having run, so the disk fields stay
  // empty but the capacities are filled from the facts.
  runner.script(MacHardwareStatusReader::diskCommand, ProcessOutcome{1, ""});
  EXPECT_EQ(reader.readBattery().cycleCount, 1234);
  EXPECT_EQ(reader.readDisk(), (DiskHealth{{}, {}, 500, 100, {}}));
  EXPECT_EQ(facts.askedVolumes(), std::vector<std::filesystem::path>{"/"});
  EXPECT_EQ(runner.commandLines(),
            (std::vector<std::vector<std::string>>{{"/usr/sbin/ioreg", "-r", "-c", "AppleSmartBattery"},
                                                   {"/usr/sbin/diskutil", "info", "/"}}));

  // nullopt, both as the default and for each scripted command, is a tool that could not be run.
  runner.setDefaultOutcome(std::nullopt);
  runner.script(MacHardwareStatusReader::batteryCommand, std::nullopt);
  runner.script(MacHardwareStatusReader::diskCommand, std::nullopt);
  EXPECT_EQ(reader.readBattery(), BatteryDetail{});
  EXPECT_EQ(reader.readDisk(), DiskHealth{});
  // The count is still 1 from the first readDisk; the failed run adds no lookup.
  EXPECT_EQ(facts.askedVolumes().size(), 1u) << "no capacities are looked up when the tool cannot run";
}

}  // namespace
}  // namespace morvantide::services
