/*
 * Joins home with the fixed relative path of the probe file.
 */
#include "platform/full_disk_access_probe.h"

namespace morvantide::platform {

std::filesystem::path fullDiskAccessProbeFile(const std::filesystem::path& home) {
  return home / "Library/Safari/Bookmarks.plist";
}

}  // namespace morvantide::platform
