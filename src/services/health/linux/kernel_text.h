#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "services/health/system_health_source.h"

// Parsers of the texts that Linux keeps in /proc, /sys, /etc and the udev database. Each takes the
// file's whole text and never fails: what it cannot find is none.
namespace morvantide::services::kernel_text {

// The processor lines of /proc/stat.
struct ProcStat {
  // The summary line's counters: user; nice; system + irq + softirq + steal; idle + iowait.
  CpuLoadTicks load;
  // All ticks of the summary line (guest time is already inside user and nice).
  std::uint64_t totalTicks = 0;
  // How many "cpuN" lines follow it.
  int processorCount = 0;
};
// None unless the first line is the "cpu" summary with at least four counters.
std::optional<ProcStat> parseProcStat(std::string_view text);

// The two figures of /proc/meminfo that the readers use, in bytes.
struct Meminfo {
  std::optional<std::int64_t> totalBytes;
  std::optional<std::int64_t> availableBytes;
};
Meminfo parseMeminfo(std::string_view text);
// (MemTotal - MemAvailable) / MemTotal; 0 when either is missing or the total is 0.
double memoryUsedFraction(const Meminfo& meminfo);

// What /proc/[pid]/stat says about one process.
struct PidStat {
  // The command name the kernel keeps (at most 15 bytes), invalid UTF-8 replaced.
  std::string name;
  // User and system time, in clock ticks.
  std::uint64_t cpuTicks = 0;
  // When it started, in clock ticks after boot; with the identifier it names one process.
  std::uint64_t startTime = 0;
  // Resident pages.
  std::int64_t residentPages = 0;
  // The process that started it, or took it over.
  std::int32_t parentId = 0;
};
// The name is what stands between the first "(" and the last ")", so a name holding blanks or
// parentheses is read whole.
std::optional<PidStat> parsePidStat(std::string_view text);

// The longest name the kernel keeps for a process; a longer program name is cut to it.
inline constexpr std::size_t kernelNameLimit = 15;
// What a process is called: the file name of the program it runs (its /proc/[pid]/exe) when that
// can be read; else the kernel's name when it is shorter than the limit, so whole; else the last
// path component of the first word of its command line (/proc/[pid]/cmdline, arguments ending in
// NUL), when there is one; else the kernel's name. `commandLine` is asked only when it decides.
std::string processName(const std::optional<std::filesystem::path>& program, std::string_view kernelName,
                        const std::function<std::optional<std::string>()>& commandLine);

// A block device's major and minor number.
struct DeviceNumber {
  unsigned major = 0;
  unsigned minor = 0;

  bool operator==(const DeviceNumber&) const = default;
};
// A device number written "MAJOR:MINOR", as /proc and /sys write it.
std::optional<DeviceNumber> parseDeviceNumber(std::string_view text);
// The device of the file system mounted at "/" in /proc/self/mountinfo (the last such mount, the
// one on top).
std::optional<DeviceNumber> rootDeviceNumber(std::string_view mountinfo);

// The first "model name" of /proc/cpuinfo; none when it is missing or empty.
std::optional<std::string> cpuModelName(std::string_view cpuinfo);

// A value of an os-release file with its shell quoting and escapes removed; none when the key
// is missing.
std::optional<std::string> osReleaseValue(std::string_view osRelease, std::string_view key);

// The file-system label in a udev database entry: ID_FS_LABEL_ENC with its "\xHH" escapes
// decoded, else ID_FS_LABEL; none when neither is set.
std::optional<std::string> udevFilesystemLabel(std::string_view udevData);

// Whether ufw's configuration file says the firewall is enabled ("ENABLED=yes").
bool ufwEnabled(std::string_view ufwConf);

}  // namespace morvantide::services::kernel_text
