/*
 * Reads Linux kernel and system files below a chosen root through the file-system abstraction.
 * From a raw read it derives the trimmed one-line value and that value as an integer. Listing,
 * link resolution and existence checks are passed to the same file system, with the root joined in
 * front of each path.
 */
#include "services/health/linux/kernel_files.h"

#include <array>

#include "services/parsers/text_fields.h"

namespace morvantide::services {

std::optional<std::string> KernelFiles::read(const std::filesystem::path& relative) const {
  auto file = fs_.openRegularFile(path(relative));
  if (!file) return std::nullopt;
  // Kernel files are small and report no size of their own, so they are read to their end in
  // small steps rather than through a buffer sized for large files.
  std::string contents;
  std::array<std::byte, 4096> buffer;
  for (;;) {
    auto n = file->read(buffer);
    // A failed read drops everything read so far, while a count of zero marks the end of the file.
    if (!n) return std::nullopt;
    if (*n == 0) return contents;
    contents.append(reinterpret_cast<const char*>(buffer.data()), *n);
  }
}

std::optional<std::string> KernelFiles::value(const std::filesystem::path& relative) const {
  auto contents = read(relative);
  if (!contents) return std::nullopt;
  // Trimming the whole text first skips leading blank lines, so the first remaining line is the
  // value; "\n 42 \n" gives "42".
  const std::string_view whole = text::trim(*contents, " \t\r\n");
  return std::string(text::trim(whole.substr(0, whole.find('\n')), " \t\r"));
}

std::optional<std::int64_t> KernelFiles::integer(const std::filesystem::path& relative) const {
  auto text = value(relative);
  return text ? text::parseInt64(*text) : std::nullopt;
}

std::vector<std::string> KernelFiles::list(const std::filesystem::path& relative) const {
  std::vector<std::string> names;
  if (auto entries = fs_.list(path(relative))) {
    for (auto& entry : *entries) names.push_back(std::move(entry.name));
  }
  return names;
}

std::optional<std::filesystem::path> KernelFiles::resolve(const std::filesystem::path& relative) const {
  auto resolved = fs_.resolve(path(relative));
  if (!resolved) return std::nullopt;
  return std::move(*resolved);
}

bool KernelFiles::exists(const std::filesystem::path& relative) const {
  return fs_.status(path(relative), platform::FollowLinks::no).ok();
}

}  // namespace morvantide::services
