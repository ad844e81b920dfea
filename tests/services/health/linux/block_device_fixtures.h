#pragma once

#include <filesystem>
#include <string>

#include "support/temp_dir.h"

// Fixture trees of /proc and /sys for a root file system on different kinds of block device,
// laid out as the kernel lays them out: /sys/dev/block and /sys/class/block hold links into
// /sys/devices, a partition sits in its disk's folder, and a mapped device names the devices
// under it in "slaves".
namespace morvantide::services::testing::block_devices {

inline void mountRootOn(const std::filesystem::path& root, const std::string& number, const std::string& type,
                        const std::string& source) {
  morvantide::testing::writeFile(root / "proc/self/mountinfo",
                                 "22 28 0:21 / /proc rw,relatime - proc proc rw\n"
                                 "28 1 " + number + " / / rw,relatime - " + type + " " + source + " rw\n"
                                 "30 28 0:27 / /dev/pts rw,relatime - devpts devpts rw\n");
}

// Links /sys/dev/block/NUMBER and /sys/class/block/NAME to the device's folder below /sys/devices,
// which tells its number in "dev".
inline void linkDevice(const std::filesystem::path& root, const std::string& number, const std::string& name,
                       const std::string& devicePath) {
  morvantide::testing::writeFile(root / "sys/devices" / devicePath / "dev", number + "\n");
  morvantide::testing::makeDirectory(root / "sys/dev/block");
  morvantide::testing::makeDirectory(root / "sys/class/block");
  morvantide::testing::makeSymlink("../../devices/" + devicePath, root / "sys/dev/block" / number);
  morvantide::testing::makeSymlink("../../devices/" + devicePath, root / "sys/class/block" / name);
}

// A disk with one partition; `rotational` is the disk's flag ("" for none).
inline void diskWithPartition(const std::filesystem::path& root, const std::string& disk, const std::string& diskPath,
                              const std::string& partitionNumber, const std::string& rotational) {
  const auto partition = disk + (disk.starts_with("nvme") ? "p2" : "2");
  linkDevice(root, partitionNumber, partition, diskPath + "/" + partition);
  morvantide::testing::writeFile(root / "sys/devices" / diskPath / partition / "partition", "2\n");
  if (!rotational.empty()) {
    morvantide::testing::writeFile(root / "sys/devices" / diskPath / "queue/rotational", rotational + "\n");
  }
}

// A device-mapper device with its UUID, mapped onto `below`.
inline void mappedDevice(const std::filesystem::path& root, const std::string& number, const std::string& name,
                         const std::string& uuid, const std::string& below) {
  const std::string path = "virtual/block/" + name;
  linkDevice(root, number, name, path);
  morvantide::testing::writeFile(root / "sys/devices" / path / "dm/uuid", uuid + "\n");
  morvantide::testing::writeFile(root / "sys/devices" / path / "queue/rotational", "1\n");
  morvantide::testing::writeFile(root / "sys/devices" / path / "slaves" / below, "");
}

// ext4 on the second partition of a SATA disk.
inline void rootOnSataPartition(const std::filesystem::path& root, const std::string& rotational) {
  mountRootOn(root, "8:2", "ext4", "/dev/sda2");
  diskWithPartition(root, "sda", "pci0000:00/0000:00:17.0/ata1/host0/target0:0:0/0:0:0:0/block/sda", "8:2",
                    rotational);
  morvantide::testing::writeFile(root / "run/udev/data/b8:2",
                                 "S:disk/by-label/Debian\\x20Root\nE:ID_FS_LABEL=Debian_Root\n"
                                 "E:ID_FS_LABEL_ENC=Debian\\x20Root\nE:ID_FS_TYPE=ext4\n");
}

// ext4 on LVM on LUKS on an NVMe partition: dm-1 (LVM) -> dm-0 (dm-crypt) -> nvme0n1p2.
inline void rootOnLvmOnLuks(const std::filesystem::path& root) {
  mountRootOn(root, "253:1", "ext4", "/dev/mapper/vg-root");
  diskWithPartition(root, "nvme0n1", "pci0000:00/0000:00:1d.0/0000:3d:00.0/nvme/nvme0/nvme0n1", "259:2", "0");
  mappedDevice(root, "253:0", "dm-0", "CRYPT-LUKS2-6f1a7e2c9b0d4e51a3c2b1d0e9f8a7b6-luks", "nvme0n1p2");
  mappedDevice(root, "253:1", "dm-1", "LVM-Xk2lQe7rJ1pZ9sT4uV6wY8aB0cD2eF4gH6iJ8kL0mN2oP4qR6sT8uV0wX2yZ4aB6", "dm-0");
  morvantide::testing::writeFile(root / "run/udev/data/b253:1", "E:ID_FS_LABEL=root\nE:ID_FS_TYPE=ext4\n");
}

// The root of a container: an overlay, on no block device.
inline void rootOnOverlay(const std::filesystem::path& root) { mountRootOn(root, "0:33", "overlay", "overlay"); }

}  // namespace morvantide::services::testing::block_devices
