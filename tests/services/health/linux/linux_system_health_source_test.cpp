/*
 * Tests LinuxSystemHealthSource's readings of storage, memory, processor ticks and battery, from
 * trees written under a temporary folder, with a fake environment and fake machine facts. The test
 * class builds one source over root_, so files written later in a test are seen by the next read.
 * The battery test builds a new source for each case over that case's own tree.
 */
#include "services/health/linux/linux_system_health_source.h"

#include <gtest/gtest.h>

#include <map>

#include "platform/testing/fake_environment.h"
#include "platform/testing/fake_machine_facts.h"
#include "support/temp_dir.h"

namespace morvantide::services {
namespace {

using morvantide::testing::writeFile;
using Files = std::map<std::string, std::string>;

class LinuxSystemHealthSourceTest : public ::testing::Test {
 protected:
  void write(const Files& files) {
    for (const auto& [path, contents] : files) writeFile(root_ / path, contents);
  }

  morvantide::testing::TempDir root_;
  // The home folder sits inside the temporary tree, and storage is asked about this path.
  platform::testing::FakeEnvironment env_{root_ / "home/ann"};
  platform::testing::FakeMachineFacts facts_;
  // Members are initialized in declaration order, so root_, env_ and facts_ already exist when
  // source_ is built from them.
  LinuxSystemHealthSource source_{env_, facts_, KernelFiles(platform::systemFileSystem(), root_.path())};
};

TEST_F(LinuxSystemHealthSourceTest, StorageIsTheHomeFoldersVolume) {
  // With no volume facts the usage is zero.
  EXPECT_EQ(source_.readStorageUsage(), (StorageUsage{0, 0}));
  facts_.volume = platform::VolumeCapacity{1000, 400, 450};
  // 450 − 400 = 50 reserved bytes are left out of the total. That leaves 950, of which 950 − 400 =
  // 550 are in use, and 400 are free.
  EXPECT_EQ(source_.readStorageUsage(), (StorageUsage{550.0 / 950.0, 400}));
  EXPECT_EQ(facts_.askedVolumes().back(), env_.homeDirectory());
}

TEST_F(LinuxSystemHealthSourceTest, MemoryInUseIsTotalLessAvailable) {
  EXPECT_EQ(source_.readMemoryUsage(), 0);
  write({{"proc/meminfo", "MemTotal:       16000000 kB\nMemFree:         1000000 kB\n"
                          "MemAvailable:    4000000 kB\nBuffers:           17440 kB\n"}});
  // (16000000 − 4000000) / 16000000 = 0.75.
  EXPECT_DOUBLE_EQ(source_.readMemoryUsage(), 0.75);
  // A kernel too old to estimate available memory cannot tell.
  write({{"proc/meminfo", "MemTotal:       16000000 kB\nMemFree:         1000000 kB\n"}});
  EXPECT_EQ(source_.readMemoryUsage(), 0);
}

TEST_F(LinuxSystemHealthSourceTest, ProcessorTicksFoldTheKernelsCountersIntoFour) {
  EXPECT_FALSE(source_.readCpuTicks());
  // Only the aggregate cpu line is folded: 30 + 6 + 7 + 8 = 51 and 400 + 50 = 450.
  write({{"proc/stat", "cpu  100 20 30 400 50 6 7 8 9 1\ncpu0 50 10 15 200 25 3 3 4 4 0\n"
                       "cpu1 50 10 15 200 25 3 4 4 5 1\nintr 12345\n"}});
  // user; system + irq + softirq + steal; idle + iowait; nice. Guest time is inside user already.
  EXPECT_EQ(source_.readCpuTicks(), (CpuLoadTicks{100, 51, 450, 20, 64}));
  // A later cpu line with only four counters yields no ticks.
  write({{"proc/stat", "intr 12345\ncpu  100 20 30 400\n"}});
  EXPECT_FALSE(source_.readCpuTicks());
}

TEST_F(LinuxSystemHealthSourceTest, BatteryIsTheMachinesOwnFirstBattery) {
  const Files mains = {{"sys/class/power_supply/AC/type", "Mains\n"}, {"sys/class/power_supply/AC/online", "1\n"}};
  // A scope of Device marks a battery that is not the machine's own.
  const Files mouse = {{"sys/class/power_supply/hid-00:1f:20:aa:bb:cc-battery/type", "Battery\n"},
                       {"sys/class/power_supply/hid-00:1f:20:aa:bb:cc-battery/scope", "Device\n"},
                       {"sys/class/power_supply/hid-00:1f:20:aa:bb:cc-battery/capacity", "15\n"},
                       {"sys/class/power_supply/hid-00:1f:20:aa:bb:cc-battery/status", "Discharging\n"}};
  const Files percent = {{"sys/class/power_supply/macsmc-battery/type", "Battery\n"},
                         {"sys/class/power_supply/macsmc-battery/capacity", "80\n"},
                         {"sys/class/power_supply/macsmc-battery/status", "Charging\n"}};
  // 30000000 / 40000000 = 0.75. The status is Full, not Charging, so the second field is false.
  const Files energy = {{"sys/class/power_supply/BAT0/type", "Battery\n"},
                        {"sys/class/power_supply/BAT0/scope", "System\n"},
                        {"sys/class/power_supply/BAT0/energy_now", "30000000\n"},
                        {"sys/class/power_supply/BAT0/energy_full", "40000000\n"},
                        {"sys/class/power_supply/BAT0/status", "Full\n"}};
  const Files charge = {{"sys/class/power_supply/BAT1/type", "Battery\n"},
                        {"sys/class/power_supply/BAT1/charge_now", "1000000\n"},
                        {"sys/class/power_supply/BAT1/charge_full", "4000000\n"},
                        {"sys/class/power_supply/BAT1/status", "Charging\n"}};
  // This battery has a type but no level. The case expecting it shows the first machine battery
  // decides alone, so BAT1 after it is never used.
  const Files silent = {{"sys/class/power_supply/BAT0/type", "Battery\n"}};

  struct Case {
    const char* name;
    std::vector<Files> trees;
    // A level from 0 to 1, and true when the status is Charging.
    std::optional<BatteryReading> reading;
  };
  const Case cases[] = {
      {"a mouse's battery listed first is passed over", {mains, mouse, percent}, BatteryReading{0.8, true}},
      {"energy now over full", {mains, energy}, BatteryReading{0.75, false}},
      {"charge now over full", {charge}, BatteryReading{0.25, true}},
      {"only the mains adapter", {mains}, std::nullopt},
      {"only a mouse", {mouse}, std::nullopt},
      {"a battery that tells no level", {silent, charge}, std::nullopt},
      {"no power supplies at all", {}, std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    morvantide::testing::TempDir root;
    for (const auto& tree : c.trees) {
      for (const auto& [path, contents] : tree) writeFile(root / path, contents);
    }
    // A new source per case over that case's tree, reusing the test class's environment and facts.
    LinuxSystemHealthSource source(env_, facts_, KernelFiles(platform::systemFileSystem(), root.path()));
    EXPECT_EQ(source.readBattery(), c.reading);
  }
}

}  // namespace
}  // namespace morvantide::services
