/*
 * Pure parsers for the text of /proc, /etc and the udev database; each takes a whole file's text
 * and gives values or none. Small helpers do the shared work: colonValue finds "key: value" lines,
 * kibibytes turns a meminfo figure into bytes, and unquote strips shell quoting for os-release and
 * ufw. Nothing here opens files or keeps state, so the readers that own the files decide what to
 * read and when.
 */
#include "services/health/linux/kernel_text.h"

#include "services/parsers/text_fields.h"

namespace morvantide::services::kernel_text {
namespace {

// "key: value" lines such as /proc/meminfo and /proc/cpuinfo: the value of the first line whose
// key matches, trimmed.
std::optional<std::string_view> colonValue(std::string_view text, std::string_view key) {
  for (const auto line : text::lines(text)) {
    const std::size_t colon = line.find(':');
    // Keys are compared after trimming, so "model name\t: X" matches "model name". Lines without a
    // colon are skipped.
    if (colon == std::string_view::npos || text::trim(line.substr(0, colon)) != key) continue;
    return text::trim(line.substr(colon + 1), " \t\r");
  }
  return std::nullopt;
}

std::optional<std::int64_t> kibibytes(std::string_view text, std::string_view key) {
  const auto value = colonValue(text, key);
  if (!value) return std::nullopt;
  const auto parts = text::fields(*value, " \t");
  // Accepts a bare number, or a number followed by "kB"; any other unit or any extra word gives
  // none.
  if (parts.empty() || (parts.size() == 2 && parts[1] != "kB") || parts.size() > 2) return std::nullopt;
  const auto number = text::parseInt64(parts[0]);
  // The bound keeps the multiplication inside int64. Example: "MemTotal: 16384 kB" gives 16777216
  // bytes.
  if (!number || *number < 0 || *number > INT64_MAX / 1024) return std::nullopt;
  return *number * 1024;
}

// Removes shell quoting: '...' literally, "..." and bare text with backslash escapes.
std::string unquote(std::string_view value) {
  std::string out;
  char quote = 0;
  for (std::size_t i = 0; i < value.size(); ++i) {
    const char c = value[i];
    // Inside single quotes, everything up to the closing quote is literal, backslashes included.
    if (quote == '\'') {
      if (c == '\'') quote = 0; else out.push_back(c);
    } else if (c == '\\' && i + 1 < value.size()) {
      out.push_back(value[++i]);
    } else if (c == '"' && (quote == 0 || quote == '"')) {
      // Example: "x\"y" becomes x"y.
      quote = quote == 0 ? '"' : 0;
    } else if (c == '\'' && quote == 0) {
      quote = '\'';
    } else {
      out.push_back(c);
    }
  }
  return out;
}

}  // namespace

std::optional<ProcStat> parseProcStat(std::string_view text) {
  const auto all = text::lines(text);
  if (all.empty()) return std::nullopt;
  const auto summary = text::fields(all.front(), " \t");
  if (summary.size() < 5 || summary[0] != "cpu") return std::nullopt;
  std::uint64_t counters[8] = {};
  // Only the first eight counters are read and any later ones are left out. A line with fewer than
  // eight leaves the rest at zero.
  for (std::size_t i = 1; i < summary.size() && i <= 8; ++i) {
    const auto value = text::parseUInt64(summary[i]);
    if (!value) return std::nullopt;
    counters[i - 1] = *value;
  }
  const auto& [user, nice, system, idle, iowait, irq, softirq, steal] = counters;
  ProcStat stat;
  stat.load = CpuLoadTicks{user, system + irq + softirq + steal, idle + iowait, nice, 64};
  for (const auto value : counters) stat.totalTicks += value;
  for (std::size_t i = 1; i < all.size(); ++i) {
    const auto line = all[i];
    // Counts the per-processor lines "cpu0", "cpu1", and so on by the digit right after "cpu",
    // which the summary line lacks.
    if (line.size() > 3 && line.substr(0, 3) == "cpu" && line[3] >= '0' && line[3] <= '9') ++stat.processorCount;
  }
  return stat;
}

Meminfo parseMeminfo(std::string_view text) {
  return {kibibytes(text, "MemTotal"), kibibytes(text, "MemAvailable")};
}

double memoryUsedFraction(const Meminfo& meminfo) {
  if (!meminfo.totalBytes || !meminfo.availableBytes || *meminfo.totalBytes <= 0) return 0;
  const double total = static_cast<double>(*meminfo.totalBytes);
  // Example: a total of 8 GiB with 2 GiB available gives 0.75.
  return (total - static_cast<double>(*meminfo.availableBytes)) / total;
}

std::optional<PidStat> parsePidStat(std::string_view text) {
  const std::size_t open = text.find('(');
  // The last ")" is used because the name itself may hold ")". Fields are counted from the one
  // after it.
  const std::size_t close = text.rfind(')');
  if (open == std::string_view::npos || close == std::string_view::npos || close < open) return std::nullopt;
  // After the name: state, ppid (1), ... utime (11), stime (12), ... starttime (19), vsize, rss (21).
  const auto rest = text::fields(text.substr(close + 1), " \n");
  // Index 21 must exist, so fewer than 22 fields give none. Any field that does not parse, or a
  // negative rss, also gives none.
  if (rest.size() < 22) return std::nullopt;
  const auto utime = text::parseUInt64(rest[11]);
  const auto stime = text::parseUInt64(rest[12]);
  const auto start = text::parseUInt64(rest[19]);
  const auto rss = text::parseInt64(rest[21]);
  const auto parent = text::parseInt32(rest[1]);
  if (!utime || !stime || !start || !rss || *rss < 0 || !parent) return std::nullopt;
  return PidStat{text::replacingInvalidUtf8(text.substr(open + 1, close - open - 1)), *utime + *stime, *start, *rss,
                 *parent};
}

std::string processName(const std::optional<std::filesystem::path>& program, std::string_view kernelName,
                        const std::function<std::optional<std::string>()>& commandLine) {
  // An empty file name, as a path ending in a separator gives, falls through to the kernel's name.
  if (program && !program->filename().empty()) return text::replacingInvalidUtf8(program->filename().string());
  // A name of exactly 15 bytes may have been cut, so only a shorter one is taken as whole.
  if (kernelName.size() < kernelNameLimit) return std::string(kernelName);
  const auto line = commandLine().value_or(std::string());
  // A title a process gave itself may hold blanks; its first word is still its program.
  const std::string_view all(line);
  // The word stops at a NUL or a blank; the string_view of length 2 holds both characters.
  // Example: "/usr/bin/python3\0script.py" gives the word "/usr/bin/python3" and the name
  // "python3".
  const auto word = all.substr(0, all.find_first_of(std::string_view("\0 ", 2)));
  const auto name = word.substr(word.rfind('/') == std::string_view::npos ? 0 : word.rfind('/') + 1);
  return name.empty() ? std::string(kernelName) : text::replacingInvalidUtf8(name);
}

std::optional<DeviceNumber> rootDeviceNumber(std::string_view mountinfo) {
  std::optional<DeviceNumber> found;
  for (const auto line : text::lines(mountinfo)) {
    const auto parts = text::fields(line, " ");
    // In mountinfo the fifth field is the mount point and the third is MAJOR:MINOR. A later mount
    // at "/" replaces an earlier one.
    if (parts.size() < 5 || parts[4] != "/") continue;
    if (const auto device = parseDeviceNumber(parts[2])) found = device;
  }
  return found;
}

std::optional<DeviceNumber> parseDeviceNumber(std::string_view text) {
  const std::size_t colon = text.find(':');
  if (colon == std::string_view::npos) return std::nullopt;
  const auto major = text::parseUInt64(text.substr(0, colon));
  const auto minor = text::parseUInt64(text.substr(colon + 1));
  // Parts that do not parse, or that exceed 32 bits, give none. Example: "8:1" gives major 8 and
  // minor 1.
  if (!major || !minor || *major > 0xFFFFFFFFu || *minor > 0xFFFFFFFFu) return std::nullopt;
  return DeviceNumber{static_cast<unsigned>(*major), static_cast<unsigned>(*minor)};
}

std::optional<std::string> cpuModelName(std::string_view cpuinfo) {
  const auto value = colonValue(cpuinfo, "model name");
  if (!value || value->empty()) return std::nullopt;
  return text::replacingInvalidUtf8(*value);
}

std::optional<std::string> osReleaseValue(std::string_view osRelease, std::string_view key) {
  for (const auto line : text::lines(osRelease)) {
    const auto trimmed = text::trim(line, " \t\r");
    const std::size_t equals = trimmed.find('=');
    // Blank lines, comments and lines without "=" are skipped. The key must match exactly, blanks
    // included.
    if (trimmed.empty() || trimmed.front() == '#' || equals == std::string_view::npos) continue;
    if (trimmed.substr(0, equals) != key) continue;
    return text::replacingInvalidUtf8(unquote(trimmed.substr(equals + 1)));
  }
  return std::nullopt;
}

std::optional<std::string> udevFilesystemLabel(std::string_view udevData) {
  std::optional<std::string> encoded;
  std::optional<std::string> plain;
  for (const auto line : text::lines(udevData)) {
    constexpr std::string_view encodedKey = "E:ID_FS_LABEL_ENC=";
    constexpr std::string_view plainKey = "E:ID_FS_LABEL=";
    // Only the first line of each key counts. The encoded label wins unless it decodes to empty.
    if (!encoded && line.starts_with(encodedKey)) encoded = text::decodingHexEscapes(line.substr(encodedKey.size()));
    if (!plain && line.starts_with(plainKey)) plain = std::string(line.substr(plainKey.size()));
  }
  auto label = encoded && !encoded->empty() ? encoded : plain;
  if (!label || label->empty()) return std::nullopt;
  return text::replacingInvalidUtf8(*label);
}

bool ufwEnabled(std::string_view ufwConf) {
  for (const auto line : text::lines(ufwConf)) {
    const auto trimmed = text::trim(line, " \t\r");
    // The first ENABLED= line decides. The 8 is the length of "ENABLED=", so ENABLED="yes" also
    // counts.
    if (trimmed.starts_with("ENABLED=")) return unquote(trimmed.substr(8)) == "yes";
  }
  return false;
}

}  // namespace morvantide::services::kernel_text
