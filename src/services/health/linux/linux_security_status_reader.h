#pragma once

#include "services/health/linux/kernel_files.h"
#include "services/health/security_status_reader.h"

namespace morvantide::services {

// The Linux reader. App verification has no Linux counterpart: the status says the system has none. Disk
// encryption is on when the root file system sits on a dm-crypt device (directly or under LVM),
// off when it sits on a block device that is not encrypted, absent when "/" is on no block device.
// The firewall is on when ufw's configuration enables it; otherwise it is absent, since another
// firewall may be running and its rules cannot be read without privileges.
class LinuxSecurityStatusReader final : public SecurityStatusReader {
 public:
  explicit LinuxSecurityStatusReader(KernelFiles files) : files_(std::move(files)) {}

  Status read() const override;

 private:
  KernelFiles files_;
};

}  // namespace morvantide::services
