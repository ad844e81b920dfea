// /proc/self/mountinfo holds mount points any user may choose (FUSE, removable drives) with the
// kernel's escapes: no text may crash its reader.

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "platform/freedesktop/mount_table.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace morvantide::platform;
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  for (const auto& mount : parseMountInfo(text)) (void)isPseudoFileSystem(mount.type);
  return 0;
}
