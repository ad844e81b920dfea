/*
 * Reads the kernel's mountinfo table into Mount records and answers questions about it: which
 * mount holds a path, every path at which one entry shows, and which file system types are the
 * kernel's own. readMounts reads the table with a size cap and hands the text to parseMountInfo,
 * which splits each line into blank-separated fields, undoes the kernel's octal escapes in paths
 * and drops any line that does not parse. The other functions only scan a span of Mount records,
 * so they can be fed a table parsed once.
 */
#include "platform/freedesktop/mount_table.h"

#include <sys/sysmacros.h>

#include <algorithm>
#include <charconv>
#include <optional>

#include "platform/paths.h"

namespace morvantide::platform {
namespace {

// A mountinfo table of a few hundred mounts is some tens of kilobytes.
constexpr std::int64_t kMaxMountInfoBytes = 16 * 1024 * 1024;

// The fields of a line, split at single blanks.
std::vector<std::string_view> fields(std::string_view line) {
  // Runs of blanks give empty fields, but a trailing blank adds none, since the loop stops once
  // the rest of the line is empty.
  std::vector<std::string_view> parts;
  while (!line.empty()) {
    const auto blank = line.find(' ');
    parts.push_back(line.substr(0, blank));
    if (blank == std::string_view::npos) break;
    line.remove_prefix(blank + 1);
  }
  return parts;
}

std::optional<unsigned> parseUnsigned(std::string_view text) {
  unsigned value = 0;
  // from_chars for an unsigned type takes no sign, and an overflowing value comes back as an
  // error, so either gives none.
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc{} || end != text.data() + text.size() || text.empty()) return std::nullopt;
  return value;
}

bool isOctal(char c) { return c >= '0' && c <= '7'; }

// The kernel writes a blank, a tab, a line break and a backslash in a path as "\ooo".
std::string unescaped(std::string_view text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    // A backslash without three octal digits after it is copied as it is.
    if (text[i] == '\\' && i + 3 < text.size() && isOctal(text[i + 1]) && isOctal(text[i + 2]) &&
        isOctal(text[i + 3])) {
      // "\040" gives 0*64 + 4*8 + 0 = 32, a blank.
      out += static_cast<char>((text[i + 1] - '0') * 64 + (text[i + 2] - '0') * 8 + (text[i + 3] - '0'));
      i += 3;
    } else {
      out += text[i];
    }
  }
  return out;
}

}  // namespace

std::vector<Mount> parseMountInfo(std::string_view text) {
  std::vector<Mount> mounts;
  while (!text.empty()) {
    const auto end = text.find('\n');
    const auto line = text.substr(0, end);
    // The last line may lack its line break.
    text = end == std::string_view::npos ? std::string_view{} : text.substr(end + 1);
    // id parent major:minor root mount-point options [optional fields...] - type source options
    const auto parts = fields(line);
    const auto separator = std::find(parts.begin(), parts.end(), "-");
    // A line needs six fields before the "-" separator and a type after it, so a line with too few
    // fields is skipped rather than read out of range.
    if (parts.size() < 5 || separator == parts.end() || separator - parts.begin() < 6 || parts.end() - separator < 2) {
      continue;
    }
    const auto colon = parts[2].find(':');
    if (colon == std::string_view::npos) continue;
    const auto major = parseUnsigned(parts[2].substr(0, colon));
    const auto minor = parseUnsigned(parts[2].substr(colon + 1));
    const auto id = parseUnsigned(parts[0]);
    std::filesystem::path mountPoint = unescaped(parts[4]);
    std::filesystem::path root = unescaped(parts[3]);
    // Each number is optional, so a major or minor of zero still passes; only one that fails to
    // parse drops the line.
    if (!id || !major || !minor || !mountPoint.is_absolute() || !root.is_absolute()) continue;
    mounts.push_back({std::move(mountPoint), std::string(*(separator + 1)), makedev(*major, *minor), *id,
                      std::move(root)});
  }
  return mounts;
}

std::vector<Mount> readMounts(const FileSystem& fs, const std::filesystem::path& mountInfo) {
  const auto contents = readSmallFile(fs, mountInfo, kMaxMountInfoBytes);
  return contents ? parseMountInfo(*contents) : std::vector<Mount>{};
}

std::optional<std::vector<std::filesystem::path>> pathsThroughEveryMount(const std::filesystem::path& path,
                                                                          std::uint64_t mountId,
                                                                          std::span<const Mount> mounts) {
  const auto through = std::find_if(mounts.begin(), mounts.end(), [&](const Mount& mount) { return mount.id == mountId; });
  // Example: with mount 30 at /mnt/data (root "/", device 8:1), the path /mnt/data/clips/a.mp4
  // lies on disk at /clips/a.mp4.
  if (through == mounts.end() || !isSameOrInside(path, through->mountPoint)) return std::nullopt;
  // Where it lies on its file system, from the file system's own top.
  const auto below = [](const std::filesystem::path& inner, const std::filesystem::path& outer) {
    // Equal paths give an empty path, not the "." that lexically_relative returns for them.
    return inner == outer ? std::filesystem::path() : inner.lexically_relative(outer);
  };
  const auto onDisk = standardPath(through->root / below(path, through->mountPoint));
  std::vector<std::filesystem::path> paths{path};
  for (const auto& mount : mounts) {
    // Continuing the example, a second mount of device 8:1 at /home/ann/clips with root /clips
    // shows the same entry at /home/ann/clips/a.mp4. Mount 30 itself yields the starting path
    // again, which the check below drops.
    if (mount.device != through->device || !isSameOrInside(onDisk, mount.root)) continue;
    auto shown = standardPath(mount.mountPoint / below(onDisk, mount.root));
    if (std::find(paths.begin(), paths.end(), shown) == paths.end()) paths.push_back(std::move(shown));
  }
  return paths;
}

bool isPseudoFileSystem(std::string_view type) {
  static constexpr std::string_view kPseudo[] = {
      "autofs",  "binfmt_misc", "bpf",       "cgroup",  "cgroup2",    "configfs", "debugfs", "devpts",
      "devtmpfs", "efivarfs",   "fusectl",   "hugetlbfs", "mqueue",   "nsfs",     "proc",    "pstore",
      "rpc_pipefs", "securityfs", "selinuxfs", "sysfs",  "tracefs",
  };
  return std::find(std::begin(kPseudo), std::end(kPseudo), type) != std::end(kPseudo);
}

std::optional<std::filesystem::path> mountPointHolding(const std::filesystem::path& path, std::span<const Mount> mounts) {
  // The folder is used rather than the entry itself, so a path that is itself a mount point maps
  // to the mount holding its parent.
  const auto folder = path.parent_path();
  std::optional<std::filesystem::path> deepest;
  for (const auto& mount : mounts) {
    // A mount whose point is the same as or inside the current pick replaces it, so the deepest
    // point wins, and of two mounts at one point the later line wins.
    if (isSameOrInside(folder, mount.mountPoint) && (!deepest || isSameOrInside(mount.mountPoint, *deepest))) {
      deepest = mount.mountPoint;
    }
  }
  return deepest;
}

}  // namespace morvantide::platform
