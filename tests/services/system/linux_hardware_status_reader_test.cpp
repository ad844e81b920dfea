/*
 * Tests LinuxHardwareStatusReader against a sysfs tree written under a temporary root. It checks
 * the battery detail taken from power_supply entries. It also checks the disk status built from
 * block device fixtures and from the volume capacity given by the fake machine facts, which
 * records which volumes were asked about.
 */
#include "services/system/linux_hardware_status_reader.h"

#include <gtest/gtest.h>

#include <map>

#include "block_device_fixtures.h"
#include "platform/testing/fake_machine_facts.h"

namespace morvantide::services {
namespace {

using BatteryDetail = HardwareStatusReader::BatteryDetail;
using DiskHealth = HardwareStatusReader::DiskHealth;
using morvantide::testing::writeFile;

TEST(LinuxHardwareStatusReader, BatteryDetailComesFromTheMachinesOwnBatteryInItsOwnUnit) {
  using Files = std::map<std::string, std::string>;
  // The map sorts the hid mouse battery first; its Device scope makes the reader skip it, so the
  // 412 cycles come from the macsmc entry, not the mouse's 3.
  const Files mouseFirst = {{"hid-00:1f:20:aa:bb:cc-battery/type", "Battery\n"},
                            {"hid-00:1f:20:aa:bb:cc-battery/scope", "Device\n"},
                            {"hid-00:1f:20:aa:bb:cc-battery/cycle_count", "3\n"},
                            {"macsmc-battery/type", "Battery\n"},
                            {"macsmc-battery/cycle_count", "412\n"},
                            {"macsmc-battery/energy_full_design", "52600000\n"},
                            {"macsmc-battery/energy_full", "48000000\n"},
                            {"macsmc-battery/energy_now", "24000000\n"},
                            {"macsmc-battery/temp", "305\n"}};
  // A charge_full above the design value is kept as read. A charge_now of -5 becomes no reading,
  // and temp is in tenths of a degree, so -42 gives -4.2, as 305 gives 30.5 above.
  const Files charge = {{"BAT0/type", "Battery\n"},
                        {"BAT0/charge_full_design", "4000000\n"},
                        {"BAT0/charge_full", "4200000\n"},
                        {"BAT0/charge_now", "-5\n"},
                        {"BAT0/temp", "-42\n"}};
  struct Case {
    const char* name;
    Files files;
    BatteryDetail detail;
  };
  const Case cases[] = {
      {"energy, with a mouse listed first", mouseFirst, {412, 52600000, 48000000, 24000000, 30.5}},
      // A negative capacity is no reading; a temperature below freezing is.
      {"charge, a negative present charge, frost", charge, {{}, 4000000, 4200000, {}, -4.2}},
      {"no battery", {{"AC/type", "Mains\n"}}, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    morvantide::testing::TempDir root;
    // Each case gets its own root, so files from one case never reach the next.
    for (const auto& [path, contents] : c.files) writeFile(root / "sys/class/power_supply" / path, contents);
    platform::testing::FakeMachineFacts facts;
    const LinuxHardwareStatusReader reader(KernelFiles(platform::systemFileSystem(), root.path()), facts);
    EXPECT_EQ(reader.readBattery(), c.detail);
  }
}

TEST(LinuxHardwareStatusReader, DiskHasTheRootVolumesCapacitiesKindAndLabelButNoSmartStatus) {
  morvantide::testing::TempDir root;
  testing::block_devices::rootOnLvmOnLuks(root.path());
  platform::testing::FakeMachineFacts facts;
  // The given capacities pass unchanged into the disk result.
  facts.volume = platform::VolumeCapacity{512'000'000'000, 128'000'000'000};
  const LinuxHardwareStatusReader reader(KernelFiles(platform::systemFileSystem(), root.path()), facts);

  EXPECT_EQ(reader.readDisk(), (DiskHealth{std::nullopt, "root", 512'000'000'000, 128'000'000'000, true}));
  // Only the root volume / is asked about.
  EXPECT_EQ(facts.askedVolumes(), std::vector<std::filesystem::path>{"/"});

  morvantide::testing::TempDir container;
  testing::block_devices::rootOnOverlay(container.path());
  // With no capacity and a root on overlay, as in a container, every field of the result is empty.
  facts.volume.reset();
  const LinuxHardwareStatusReader inContainer(KernelFiles(platform::systemFileSystem(), container.path()), facts);
  EXPECT_EQ(inContainer.readDisk(), DiskHealth{});
}

}  // namespace
}  // namespace morvantide::services
