/*
 * Builds the Linux security status from the block device under "/" and from ufw's configuration
 * file, with app verification always reported false.
 */
#include "services/health/linux/linux_security_status_reader.h"

#include "services/health/linux/linux_block_devices.h"

namespace morvantide::services {

SecurityStatusReader::Status LinuxSecurityStatusReader::read() const {
  Status status;
  status.hasAppVerification = false;
  if (const auto device = linux_block_devices::rootDeviceNumber(files_)) {
    if (const auto folder = linux_block_devices::deviceFolder(files_, *device)) {
      // Left absent when the root device number or its sysfs folder cannot be found.
      status.fileVaultEnabled = linux_block_devices::isOnDmCrypt(files_, *folder);
    }
  }
  if (const auto ufw = files_.read("etc/ufw/ufw.conf"); ufw && kernel_text::ufwEnabled(*ufw)) {
    status.firewallEnabled = true;
  }
  return status;
}

}  // namespace morvantide::services
