/*
 * Answers questions about the host from plain system calls: a volume's size and free space and
 * whether it records access times (statvfs), time since boot, the host name and the page size.
 * Each query except pageSize returns std::nullopt when its call fails; systemMachineFacts hands
 * out one shared instance.
 */
#include "platform/linux/posix_machine_facts.h"

#include <sys/statvfs.h>
#include <sys/utsname.h>
#include <time.h>
#include <unistd.h>

#include <limits>

namespace morvantide::platform {
namespace {

// Block counts times the fragment size, kept within a signed 64-bit figure.
std::int64_t bytesOf(fsblkcnt_t blocks, unsigned long fragmentSize) {
  // The product of two factors of at most 64 bits fits in 128 bits without overflow, and anything
  // over 2^63−1 is clamped; e.g. 1,000,000 blocks of 4096 bytes give 4,096,000,000.
  constexpr auto largest = static_cast<unsigned __int128>(std::numeric_limits<std::int64_t>::max());
  const auto bytes = static_cast<unsigned __int128>(blocks) * fragmentSize;
  return static_cast<std::int64_t>(bytes > largest ? largest : bytes);
}

}  // namespace

std::optional<VolumeCapacity> PosixMachineFacts::volumeCapacity(const std::filesystem::path& path) const {
  struct ::statvfs info{};
  if (::statvfs(path.c_str(), &info) != 0) return std::nullopt;
  // f_frsize is the unit f_blocks and friends count in; f_bsize stands in only when a file system
  // reports it as 0.
  const unsigned long fragment = info.f_frsize != 0 ? info.f_frsize : info.f_bsize;
  // Arguments in order: all blocks, those free to unprivileged users (f_bavail), and all free ones
  // including the reserve (f_bfree).
  return VolumeCapacity{bytesOf(info.f_blocks, fragment), bytesOf(info.f_bavail, fragment),
                        bytesOf(info.f_bfree, fragment)};
}

std::optional<bool> PosixMachineFacts::recordsAccessTimes(const std::filesystem::path& path) const {
  struct ::statvfs info{};
  if (::statvfs(path.c_str(), &info) != 0) return std::nullopt;
  // Only the ST_NOATIME flag is checked, so relatime mounts count as recording.
  return (info.f_flag & ST_NOATIME) == 0;
}

std::optional<std::chrono::duration<double>> PosixMachineFacts::uptime() const {
  timespec now{};
  // CLOCK_BOOTTIME keeps counting while the machine is suspended.
  if (::clock_gettime(CLOCK_BOOTTIME, &now) != 0) return std::nullopt;
  return std::chrono::duration<double>(static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9);
}

std::optional<std::string> PosixMachineFacts::hostName() const {
  struct ::utsname names{};
  if (::uname(&names) != 0) return std::nullopt;
  return std::string(names.nodename);
}

std::int64_t PosixMachineFacts::pageSize() const {
  const long size = ::sysconf(_SC_PAGESIZE);
  // 4096 stands in when sysconf fails or reports no positive size.
  return size > 0 ? size : 4096;
}

const MachineFacts& systemMachineFacts() {
  // Built once, on the first call.
  static const PosixMachineFacts facts;
  return facts;
}

}  // namespace morvantide::platform
