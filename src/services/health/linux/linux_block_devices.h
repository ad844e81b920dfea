#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "services/health/linux/kernel_files.h"
#include "services/health/linux/kernel_text.h"

// What /sys and the udev database tell about the block device under the root file system.
// Device folders are paths relative to the kernel files' root.
namespace morvantide::services::linux_block_devices {

// The device number of the file system mounted at "/", from /proc/self/mountinfo.
std::optional<kernel_text::DeviceNumber> rootDeviceNumber(const KernelFiles& files);

// The folder of a block device (/sys/dev/block/MAJOR:MINOR); none when the number names no block
// device (the file systems of an overlay, a network share or btrfs have numbers of their own).
std::optional<std::filesystem::path> deviceFolder(const KernelFiles& files, kernel_text::DeviceNumber device);

// Whether the device is solid state: the "rotational" flag of the disk under it, found through the
// devices it is mapped onto (device mapper, RAID) and from a partition to its disk. False when
// any disk under it rotates, none when a disk does not say.
std::optional<bool> isSolidState(const KernelFiles& files, const std::filesystem::path& deviceFolder);

// The devices that hold the data of the device: itself, or for a mapped device (device mapper,
// RAID) the partitions and disks it is mapped onto, each by the number its "dev" file gives, in
// the order the kernel lists them. Empty when no number can be read.
std::vector<kernel_text::DeviceNumber> devicesBelow(const KernelFiles& files,
                                                     const std::filesystem::path& deviceFolder);

// Whether the device is, or is mapped onto, a dm-crypt device (a device-mapper UUID beginning
// with "CRYPT-").
bool isOnDmCrypt(const KernelFiles& files, const std::filesystem::path& deviceFolder);

// The label of the file system on the device as udev recorded it; none when udev has no entry or
// the file system has no label.
std::optional<std::string> volumeLabel(const KernelFiles& files, kernel_text::DeviceNumber device);

}  // namespace morvantide::services::linux_block_devices
