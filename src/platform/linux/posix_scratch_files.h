#pragma once

#include "platform/scratch_file.h"

namespace morvantide::platform {

// Scratch files opened with O_CREAT | O_EXCL | O_NOFOLLOW, mode 0600; flushed with fdatasync and
// dropped from the page cache with posix_fadvise(POSIX_FADV_DONTNEED).
class PosixScratchFiles final : public ScratchFiles {
 public:
  Result<std::unique_ptr<ScratchFile>> createNew(const std::filesystem::path& path) const override;
};

}  // namespace morvantide::platform
