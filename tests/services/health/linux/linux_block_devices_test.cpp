/*
 * Tests the walk from the root mount to its block device in linux_block_devices, using /proc and
 * /sys trees written into a temporary folder. Each case lays out a tree, builds KernelFiles over
 * that folder, and asks in turn for the root's device number, its volume label and its device
 * folder. With the folder it then asks whether the disk is solid state and whether dm-crypt lies
 * underneath. Each later question is asked only when the earlier answer exists, so cases with no
 * device or no folder stop early. A second test checks that a mapping naming itself below does not
 * make the walk run on.
 */
#include "services/health/linux/linux_block_devices.h"

#include <gtest/gtest.h>

#include <functional>

#include "block_device_fixtures.h"

namespace morvantide::services {
namespace {

namespace layouts = testing::block_devices;
using Path = std::filesystem::path;

TEST(LinuxBlockDevices, TheRootDeviceIsFollowedThroughMappingsAndPartitionsToItsDisk) {
  struct Case {
    const char* name;
    std::function<void(const Path&)> layout;
    // Empty only when there is no mountinfo to read; an overlay still has a number, 0:33, but no
    // folder under /sys/devices.
    std::optional<kernel_text::DeviceNumber> device;
    bool hasFolder;
    std::optional<bool> solidState;
    bool encrypted;
    std::optional<std::string> label;
  };
  const Case cases[] = {
      {"a partition of a spinning disk", [](const Path& root) { layouts::rootOnSataPartition(root, "1"); },
       kernel_text::DeviceNumber{8, 2}, true, false, false, "Debian Root"},
      {"a partition of a solid-state disk", [](const Path& root) { layouts::rootOnSataPartition(root, "0"); },
       kernel_text::DeviceNumber{8, 2}, true, true, false, "Debian Root"},
      {"a disk that does not say", [](const Path& root) { layouts::rootOnSataPartition(root, ""); },
       kernel_text::DeviceNumber{8, 2}, true, std::nullopt, false, "Debian Root"},
      // The mapped devices call themselves rotational; the disk under them decides.
      {"LVM on LUKS on NVMe", layouts::rootOnLvmOnLuks, kernel_text::DeviceNumber{253, 1}, true, true, true, "root"},
      {"an overlay", layouts::rootOnOverlay, kernel_text::DeviceNumber{0, 33}, false, std::nullopt, false,
       std::nullopt},
      {"no mountinfo", [](const Path&) {}, std::nullopt, false, std::nullopt, false, std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    morvantide::testing::TempDir root;
    c.layout(root.path());
    const KernelFiles files(platform::systemFileSystem(), root.path());

    const auto device = linux_block_devices::rootDeviceNumber(files);
    EXPECT_EQ(device, c.device);
    // Nothing further can be asked without a device number, so the label and folder checks are
    // skipped for that case.
    if (!device) continue;
    EXPECT_EQ(linux_block_devices::volumeLabel(files, *device), c.label);
    const auto folder = linux_block_devices::deviceFolder(files, *device);
    EXPECT_EQ(folder.has_value(), c.hasFolder);
    if (!folder) continue;
    // For the SATA cases the disk's queue/rotational decides: "1" gives false, "0" gives true, and
    // a missing file gives no answer.
    EXPECT_EQ(linux_block_devices::isSolidState(files, *folder), c.solidState);
    EXPECT_EQ(linux_block_devices::isOnDmCrypt(files, *folder), c.encrypted);
  }
}

TEST(LinuxBlockDevices, AMappingThatLoopsEndsWithoutAnAnswer) {
  morvantide::testing::TempDir root;
  layouts::mountRootOn(root.path(), "253:0", "ext4", "/dev/mapper/loop");
  // dm-0 lists itself in its own slaves folder, so following the devices below it leads back to
  // the same folder. The reader still finds a folder, but reaches no disk to decide the
  // solid-state answer. "LVM-abc" has no CRYPT prefix, so dm-crypt is not found either.
  layouts::mappedDevice(root.path(), "253:0", "dm-0", "LVM-abc", "dm-0");
  const KernelFiles files(platform::systemFileSystem(), root.path());
  const auto folder = linux_block_devices::deviceFolder(files, {253, 0});
  ASSERT_TRUE(folder);
  EXPECT_EQ(linux_block_devices::isSolidState(files, *folder), std::nullopt);
  EXPECT_FALSE(linux_block_devices::isOnDmCrypt(files, *folder));
}

}  // namespace
}  // namespace morvantide::services
