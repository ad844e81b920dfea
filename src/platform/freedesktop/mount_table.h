#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/file_system.h"

namespace morvantide::platform {

// Where the kernel lists the mounts this process sees.
inline constexpr std::string_view kMountInfoFile = "/proc/self/mountinfo";

// One mounted file system, as a line of /proc/<pid>/mountinfo gives it.
struct Mount {
  // Where it is mounted, its escapes ("\040" for a blank, ...) decoded.
  std::filesystem::path mountPoint;
  // "ext4", "tmpfs", "proc", ...
  std::string type;
  // Its device number, as st_dev gives it for its entries.
  std::uint64_t device = 0;
  // The kernel's number for it, as statx's mount id gives it for its entries.
  std::uint64_t id = 0;
  // The folder of its file system that it shows at its mount point, from that file system's own
  // top: "/" for a whole disk, "/home/ann/clips" for a folder of one bound there.
  std::filesystem::path root = "/";

  bool operator==(const Mount&) const = default;
};

// The mounts of a mountinfo text, in its order (later mounts lie on top of earlier ones); lines
// that are not well formed are passed over.
std::vector<Mount> parseMountInfo(std::string_view text);

// The mounts that `mountInfo` lists; none when it cannot be read.
std::vector<Mount> readMounts(const FileSystem& fs, const std::filesystem::path& mountInfo);

// Where the mount that holds the entry at `path` (standard form) is mounted: the deepest of
// `mounts` that holds the entry's folder; none when none does.
std::optional<std::filesystem::path> mountPointHolding(const std::filesystem::path& path, std::span<const Mount> mounts);

// Every path at which the entry at `path` (standard form), reached through the mount numbered
// `mountId`, shows in `mounts`: through each mount of its file system that shows the folder it
// lies in (a folder bound elsewhere, the disk mounted twice), `path` itself included. None where
// `mounts` lists no mount `mountId` holding `path`.
std::optional<std::vector<std::filesystem::path>> pathsThroughEveryMount(const std::filesystem::path& path,
                                                                          std::uint64_t mountId,
                                                                          std::span<const Mount> mounts);

// True for the kernel's own file systems (proc, sysfs, cgroup, ...), which hold no user files.
bool isPseudoFileSystem(std::string_view type);

}  // namespace morvantide::platform
