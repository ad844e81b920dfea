#pragma once

#include "platform/environment.h"
#include "platform/full_disk_access_probe.h"

namespace morvantide::platform {

// Grants when the probe file under the environment's home folder is readable by this process
// (access(2) with R_OK: the file is neither opened nor read). A missing file is not readable.
class ReadableFileProbe final : public FullDiskAccessProbe {
 public:
  explicit ReadableFileProbe(const Environment& env) : env_(env) {}
  bool isGranted() const override;
  bool isAvailable() const override { return true; }

 private:
  const Environment& env_;
};

}  // namespace morvantide::platform
