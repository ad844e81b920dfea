#pragma once

#include <filesystem>

namespace morvantide::platform {

// Whether the process may read the user's protected data; asked afresh on every call.
class FullDiskAccessProbe {
 public:
  virtual ~FullDiskAccessProbe() = default;
  virtual bool isGranted() const = 0;
};

// The protected file whose readability stands for the permission:
// home/Library/Safari/Bookmarks.plist. It normally does not exist on Linux, so the permission
// counts as not granted and system-wide cleaning stays off.
std::filesystem::path fullDiskAccessProbeFile(const std::filesystem::path& home);

}  // namespace morvantide::platform
