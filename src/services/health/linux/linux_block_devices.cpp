/*
 * Walks the /sys tree of a block device to answer questions about the storage under the root file
 * system: whether it is solid state, which devices hold its data, and whether it sits on dm-crypt.
 * Each answer comes from a depth-limited recursion through the "slaves" folders of mapped devices,
 * which starts again at sys/class/block/NAME for each device below. The public functions start
 * that recursion at depth 0 from a folder that deviceFolder gives.
 */
#include "services/health/linux/linux_block_devices.h"

#include <string>

namespace morvantide::services::linux_block_devices {
namespace {

// Stacks of mapped devices are shallow; the limit keeps a looping tree from recursing forever.
constexpr int maximumDepth = 8;

std::string numberText(kernel_text::DeviceNumber device) {
  return std::to_string(device.major) + ":" + std::to_string(device.minor);
}

std::optional<bool> solidStateAt(const KernelFiles& files, const std::filesystem::path& folder, int depth) {
  if (depth > maximumDepth) return std::nullopt;
  const auto below = files.list(folder / "slaves");
  // A mapped device takes its answer from the devices under it. Any rotating device makes it
  // false, any unknown one makes it none, and only all solid gives true.
  if (!below.empty()) {
    bool unknown = false;
    for (const auto& name : below) {
      const auto solid = solidStateAt(files, std::filesystem::path("sys/class/block") / name, depth + 1);
      if (solid == false) return false;
      unknown = unknown || !solid;
    }
    if (unknown) return std::nullopt;
    return true;
  }
  // A partition has no queue of its own; its disk is the folder above it.
  const auto disk = files.exists(folder / "partition") ? folder / ".." : folder;
  const auto rotational = files.value(disk / "queue/rotational");
  if (rotational == "0") return true;
  if (rotational == "1") return false;
  return std::nullopt;
}

void collectBelow(const KernelFiles& files, const std::filesystem::path& folder, int depth,
                  std::vector<kernel_text::DeviceNumber>& found) {
  if (depth > maximumDepth) return;
  const auto below = files.list(folder / "slaves");
  for (const auto& name : below) collectBelow(files, std::filesystem::path("sys/class/block") / name, depth + 1, found);
  // Only leaves are collected: a mapped device adds the devices under it, never its own number.
  if (!below.empty()) return;
  const auto number = files.value(folder / "dev");
  if (const auto device = number ? kernel_text::parseDeviceNumber(*number) : std::nullopt) found.push_back(*device);
}

bool onDmCryptAt(const KernelFiles& files, const std::filesystem::path& folder, int depth) {
  if (depth > maximumDepth) return false;
  // The device's own UUID is checked before those under it, so an encrypted layer anywhere in the
  // stack is found.
  if (const auto uuid = files.value(folder / "dm/uuid"); uuid && uuid->starts_with("CRYPT-")) return true;
  for (const auto& name : files.list(folder / "slaves")) {
    if (onDmCryptAt(files, std::filesystem::path("sys/class/block") / name, depth + 1)) return true;
  }
  return false;
}

}  // namespace

std::optional<kernel_text::DeviceNumber> rootDeviceNumber(const KernelFiles& files) {
  const auto mountinfo = files.read("proc/self/mountinfo");
  return mountinfo ? kernel_text::rootDeviceNumber(*mountinfo) : std::nullopt;
}

std::optional<std::filesystem::path> deviceFolder(const KernelFiles& files, kernel_text::DeviceNumber device) {
  auto folder = std::filesystem::path("sys/dev/block") / numberText(device);
  if (!files.exists(folder)) return std::nullopt;
  return folder;
}

std::optional<bool> isSolidState(const KernelFiles& files, const std::filesystem::path& deviceFolder) {
  return solidStateAt(files, deviceFolder, 0);
}

std::vector<kernel_text::DeviceNumber> devicesBelow(const KernelFiles& files,
                                                     const std::filesystem::path& deviceFolder) {
  std::vector<kernel_text::DeviceNumber> found;
  collectBelow(files, deviceFolder, 0, found);
  return found;
}

bool isOnDmCrypt(const KernelFiles& files, const std::filesystem::path& deviceFolder) {
  return onDmCryptAt(files, deviceFolder, 0);
}

std::optional<std::string> volumeLabel(const KernelFiles& files, kernel_text::DeviceNumber device) {
  // udev keeps each block device under "b" followed by its number, for example run/udev/data/b8:1.
  const auto data = files.read(std::filesystem::path("run/udev/data") / ("b" + numberText(device)));
  return data ? kernel_text::udevFilesystemLabel(*data) : std::nullopt;
}

}  // namespace morvantide::services::linux_block_devices
