#include "platform/linux/extended_attribute_quarantine_probe.h"

#include <sys/xattr.h>

#include <cerrno>
#include <string_view>
#include <vector>

namespace morvantide::platform {

std::optional<std::string> ExtendedAttributeQuarantineProbe::attributeNames(
    const std::filesystem::path& program) const {
  std::vector<char> names;
  // The list can grow between asking for its size and reading it: ask again then.
  for (int attempt = 0; attempt < 4; ++attempt) {
    const ssize_t size = ::llistxattr(program.c_str(), nullptr, 0);
    if (size < 0) {
      if (errno == ENOTSUP) return std::string();
      return std::nullopt;
    }
    names.resize(static_cast<std::size_t>(size));
    const ssize_t read = ::llistxattr(program.c_str(), names.data(), names.size());
    if (read >= 0) {
      names.resize(static_cast<std::size_t>(read));
      // The kernel gives the names one after another, each ended by a NUL.
      std::string lines;
      for (std::string_view rest(names.data(), names.size()); !rest.empty();) {
        const auto end = rest.find('\0');
        const std::string_view name = rest.substr(0, end);
        if (!name.empty()) lines.append(name).push_back('\n');
        rest = end == std::string_view::npos ? std::string_view{} : rest.substr(end + 1);
      }
      return lines;
    }
    if (errno != ERANGE) return errno == ENOTSUP ? std::optional<std::string>(std::string()) : std::nullopt;
  }
  return std::nullopt;
}

}  // namespace morvantide::platform
