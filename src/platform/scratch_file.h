#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <span>

#include "core/result.h"

namespace morvantide::platform {

// A file made to measure the disk: written, pushed to the device, and read back from the device
// rather than from memory. Closed (errors ignored) when the object goes away; removing it is the
// caller's job.
class ScratchFile {
 public:
  virtual ~ScratchFile() = default;

  // Writes all of `bytes` at the current end.
  virtual Status write(std::span<const std::byte> bytes) = 0;
  // Waits until the written data is on the device (fdatasync), then asks the system to drop the
  // file's cached pages, so that reading it back measures the device.
  virtual Status flushToDevice() = 0;
  // Reads up to buffer.size() bytes at `offset`; 0 at the end.
  virtual Result<std::size_t> readAt(std::int64_t offset, std::span<std::byte> buffer) = 0;
};

// Creates scratch files.
class ScratchFiles {
 public:
  virtual ~ScratchFiles() = default;

  // Creates a new file for reading and writing, mode 0600; fails when the name is taken (even by
  // a link, which is never followed) or the folder cannot be written.
  virtual Result<std::unique_ptr<ScratchFile>> createNew(const std::filesystem::path& path) const = 0;
};

// Scratch files on this machine's file systems.
const ScratchFiles& systemScratchFiles();

}  // namespace morvantide::platform
