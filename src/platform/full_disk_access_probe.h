#pragma once

#include <filesystem>

namespace morvantide::platform {

// Whether the process may read the user's protected data; asked afresh on every call.
class FullDiskAccessProbe {
 public:
  virtual ~FullDiskAccessProbe() = default;
  virtual bool isGranted() const = 0;
  // Whether the system has such a permission at all, for the user to grant.
  virtual bool isAvailable() const = 0;
};

// Linux has no permission that opens other users' and the system's files to a program: never
// granted, so scanning and cleaning stay in the user's own folders.
class UnavailableFullDiskAccessProbe final : public FullDiskAccessProbe {
 public:
  bool isGranted() const override { return false; }
  bool isAvailable() const override { return false; }
};

// The protected file whose readability stands for the permission:
// home/Library/Safari/Bookmarks.plist. It normally does not exist on Linux, so the permission
// counts as not granted and system-wide cleaning stays off.
std::filesystem::path fullDiskAccessProbeFile(const std::filesystem::path& home);

}  // namespace morvantide::platform
