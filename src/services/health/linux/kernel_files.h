#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/file_system.h"

namespace morvantide::services {

// The files in which Linux tells its state (/proc, /sys, /etc/os-release, the udev database),
// read below a root folder: "/" on the running machine, a fixture tree in tests. Relative paths
// are joined to the root as they are, never made standard, so "sys/dev/block/8:1/../queue"
// climbs from where the kernel's link leads, as it does on the machine.
class KernelFiles {
 public:
  KernelFiles(const platform::FileSystem& fs, std::filesystem::path root) : fs_(fs), root_(std::move(root)) {}

  // The root joined with `relative`.
  std::filesystem::path path(const std::filesystem::path& relative) const { return root_ / relative; }
  // The whole content of a regular file; none when it cannot be read.
  std::optional<std::string> read(const std::filesystem::path& relative) const;
  // The first line of a one-value file, trimmed of blanks and line ends; none when it cannot be
  // read.
  std::optional<std::string> value(const std::filesystem::path& relative) const;
  // value() as a base-10 integer.
  std::optional<std::int64_t> integer(const std::filesystem::path& relative) const;
  // The names in a folder in byte order; empty when it cannot be listed.
  std::vector<std::string> list(const std::filesystem::path& relative) const;
  // Where the path leads with every link in it followed; none when it leads nowhere or cannot be
  // read.
  std::optional<std::filesystem::path> resolve(const std::filesystem::path& relative) const;
  // Whether an entry exists there (a link counts as itself, even when it leads nowhere).
  bool exists(const std::filesystem::path& relative) const;

 private:
  const platform::FileSystem& fs_;
  std::filesystem::path root_;
};

}  // namespace morvantide::services
