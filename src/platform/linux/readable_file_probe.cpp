/*
 * Tests the probe file with access(2), which judges by real user and group IDs.
 */
#include "platform/linux/readable_file_probe.h"

#include <unistd.h>

namespace morvantide::platform {

bool ReadableFileProbe::isGranted() const {
  return ::access(fullDiskAccessProbeFile(env_.homeDirectory()).c_str(), R_OK) == 0;
}

}  // namespace morvantide::platform
