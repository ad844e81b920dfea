/*
 * Tests LinuxHardwareStatusReader on sysfs trees, with fake machine facts and fake drive health.
 * Battery details come from the machine's own battery under /sys/class/power_supply, with the
 * numbers kept in whichever unit its files use. Disk health joins three sources: the root volume's
 * capacities from the facts, the label and solid-state flag from the block-device walk, and the
 * SMART state from the drive fake. The drive fake is keyed by the number of the partition found
 * under any mappings. Both fakes record what they were asked, so the tests also check which volume
 * and which device were queried.
 */
#include "services/health/linux/linux_hardware_status_reader.h"

#include <gtest/gtest.h>

#include <map>

#include "block_device_fixtures.h"
#include "platform/testing/fake_drive_health.h"
#include "platform/testing/fake_machine_facts.h"

namespace morvantide::services {
namespace {

using BatteryDetail = HardwareStatusReader::BatteryDetail;
using DiskHealth = HardwareStatusReader::DiskHealth;
using morvantide::testing::writeFile;

TEST(LinuxHardwareStatusReader, BatteryDetailComesFromTheMachinesOwnBatteryInItsOwnUnit) {
  using Files = std::map<std::string, std::string>;
  // Keys are written in map order, so the mouse's entries come first. Its scope is Device, and its
  // cycle count of 3 must not be taken. macsmc-battery gives no scope and is used: its temp of 305
  // tenths gives 30.5 °C.
  const Files mouseFirst = {{"hid-00:1f:20:aa:bb:cc-battery/type", "Battery\n"},
                            {"hid-00:1f:20:aa:bb:cc-battery/scope", "Device\n"},
                            {"hid-00:1f:20:aa:bb:cc-battery/cycle_count", "3\n"},
                            {"macsmc-battery/type", "Battery\n"},
                            {"macsmc-battery/cycle_count", "412\n"},
                            {"macsmc-battery/energy_full_design", "52600000\n"},
                            {"macsmc-battery/energy_full", "48000000\n"},
                            {"macsmc-battery/energy_now", "24000000\n"},
                            {"macsmc-battery/temp", "305\n"}};
  // charge_full is above charge_full_design and is kept as it is. The negative charge_now is
  // dropped, temp -42 becomes -4.2, and with no cycle_count the cycle count stays empty.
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
  // Each expected detail holds the cycle count, the design capacity, the full capacity, the
  // present capacity and the temperature in degrees.
  const Case cases[] = {
      {"energy, with a mouse listed first", mouseFirst, {412, 52600000, 48000000, 24000000, 30.5}},
      // A negative capacity is no reading; a temperature below freezing is.
      {"charge, a negative present charge, frost", charge, {{}, 4000000, 4200000, {}, -4.2}},
      {"no battery", {{"AC/type", "Mains\n"}}, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    morvantide::testing::TempDir root;
    for (const auto& [path, contents] : c.files) writeFile(root / "sys/class/power_supply" / path, contents);
    platform::testing::FakeMachineFacts facts;
    platform::testing::FakeDriveHealth drives;
    const LinuxHardwareStatusReader reader(KernelFiles(platform::systemFileSystem(), root.path()), facts, drives);
    EXPECT_EQ(reader.readBattery(), c.detail);
  }
}

TEST(LinuxHardwareStatusReader, DiskHasTheRootVolumesCapacitiesKindLabelAndTheSmartStateOfTheDriveUnderIt) {
  morvantide::testing::TempDir root;
  testing::block_devices::rootOnLvmOnLuks(root.path());
  platform::testing::FakeMachineFacts facts;
  // The second and third figures are equal here, so nothing is reserved and the total stays 512
  // GB.
  facts.volume = platform::VolumeCapacity{512'000'000'000, 128'000'000'000, 128'000'000'000};
  platform::testing::FakeDriveHealth drives;
  // Keyed by 259:2, the number of nvme0n1p2. The reader must reach it from dm-1 through dm-0. A
  // first field of false reads as "Verified" and true as "Failing".
  drives.set(259, 2, platform::DriveSmart{false, 38.5, 3600 * 1200});
  const LinuxHardwareStatusReader reader(KernelFiles(platform::systemFileSystem(), root.path()), facts, drives);

  // The mapped devices hold no SMART: the NVMe partition under them is on the drive that does.
  EXPECT_EQ(reader.readDisk(),
            (DiskHealth{"Verified", "root", 512'000'000'000, 128'000'000'000, true, 38.5, 3600 * 1200}));
  EXPECT_EQ(facts.askedVolumes(), std::vector<std::filesystem::path>{"/"});
  // Only the volume "/" and only the one partition are asked about, once each.
  EXPECT_EQ(drives.asked(), (std::vector<std::pair<unsigned, unsigned>>{{259, 2}}));

  // Blocks reserved for root are neither used nor the user's, as df counts them and as the
  // Dashboard's share of storage does: the figures of / here once read 82% used where df said 54%.
  facts.volume = platform::VolumeCapacity{252'000'000'000, 45'000'000'000, 200'000'000'000};
  // 200 GB are free in all and 45 GB are free to the user, so 155 GB are reserved. The total shown
  // is 252 − 155 = 97 GB, and free stays 45 GB.
  const auto reserved = reader.readDisk();
  EXPECT_EQ(reserved.totalBytes, 97'000'000'000);
  EXPECT_EQ(reserved.freeBytes, 45'000'000'000);
  // Restored so the checks below see no reserved blocks.
  facts.volume = platform::VolumeCapacity{512'000'000'000, 128'000'000'000, 128'000'000'000};

  // A drive that reports failing; one without SMART (or without a disk service) leaves the status
  // unknown.
  morvantide::testing::TempDir sata;
  testing::block_devices::rootOnSataPartition(sata.path(), "1");
  const LinuxHardwareStatusReader onSata(KernelFiles(platform::systemFileSystem(), sata.path()), facts, drives);
  // The drive fake has no entry for 8:2 yet, so the SMART status is empty.
  EXPECT_EQ(onSata.readDisk().smartStatus, std::nullopt);
  drives.set(8, 2, platform::DriveSmart{true, std::nullopt, std::nullopt});
  const auto failing = onSata.readDisk();
  EXPECT_EQ(failing.smartStatus, "Failing");
  EXPECT_EQ(failing.temperatureCelsius, std::nullopt);
  // The SATA tree was built with rotational "1", so this disk is not solid state.
  EXPECT_EQ(failing.isSolidState, false);

  morvantide::testing::TempDir container;
  testing::block_devices::rootOnOverlay(container.path());
  // An overlay root has no block device. The volume facts are also cleared, and the fresh drive
  // fake must never be queried.
  facts.volume.reset();
  platform::testing::FakeDriveHealth none;
  const LinuxHardwareStatusReader inContainer(KernelFiles(platform::systemFileSystem(), container.path()), facts,
                                              none);
  EXPECT_EQ(inContainer.readDisk(), DiskHealth{});
  EXPECT_TRUE(none.asked().empty());
}

}  // namespace
}  // namespace morvantide::services
