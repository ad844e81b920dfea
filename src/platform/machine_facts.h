#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

namespace morvantide::platform {

// The size of a mounted volume as its file system reports it.
struct VolumeCapacity {
  std::int64_t totalBytes = 0;
  // What an ordinary user may still write (the blocks reserved for root are not counted).
  std::int64_t availableBytes = 0;
  // Every free block, those reserved for root included; never less than `availableBytes` on a
  // real volume (a reading that says less is taken as `availableBytes`).
  std::int64_t freeBytes = 0;

  bool operator==(const VolumeCapacity&) const = default;
};

// Facts of the running machine that no file holds: volume sizes, the time since start-up, the
// host name and the memory page size. Everything else the inspection services read comes from
// /proc and /sys through the file system.
class MachineFacts {
 public:
  virtual ~MachineFacts() = default;

  // The capacity of the volume that holds `path` (statvfs, which follows links); none when the
  // path cannot be asked.
  virtual std::optional<VolumeCapacity> volumeCapacity(const std::filesystem::path& path) const = 0;
  // Whether the file system that holds `path` records when files are read (it is not mounted
  // "noatime"); none when the path cannot be asked.
  virtual std::optional<bool> recordsAccessTimes(const std::filesystem::path& path) const = 0;
  // Time since the machine started, suspended time included (CLOCK_BOOTTIME).
  virtual std::optional<std::chrono::duration<double>> uptime() const = 0;
  // The host name (uname); none when it cannot be read.
  virtual std::optional<std::string> hostName() const = 0;
  // Bytes per memory page.
  virtual std::int64_t pageSize() const = 0;
};

// The facts of this machine.
const MachineFacts& systemMachineFacts();

}  // namespace morvantide::platform
