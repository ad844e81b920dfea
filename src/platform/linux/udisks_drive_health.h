#pragma once

#include <string>
#include <utility>

#include "platform/drive_health.h"

namespace morvantide::platform {

// SMART through UDisks2, the system's disk service, which reads it with the rights it has and
// tells any user over the system bus. One call (ObjectManager.GetManagedObjects) gives every
// block device and drive: the device's Block object names its Drive, whose Drive.Ata interface
// holds an ATA drive's SMART state and whose NVMe.Controller interface an NVMe drive's (UDisks 2.10
// and later; earlier ones have no SMART for NVMe). A drive with SMART unsupported, switched off or
// not read yet gives none, as does a bus or service that does not answer within a few seconds.
class UDisksDriveHealth final : public DriveHealthSource {
 public:
  // `busAddress` is the bus to ask: empty for the system bus, else a D-Bus address (a test's
  // private bus).
  explicit UDisksDriveHealth(std::string busAddress = {}) : busAddress_(std::move(busAddress)) {}

  std::optional<DriveSmart> smartOfBlockDevice(unsigned major, unsigned minor) const override;

 private:
  const std::string busAddress_;
};

}  // namespace morvantide::platform
