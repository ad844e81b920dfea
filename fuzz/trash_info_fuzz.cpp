// Info files of a Trash are written by every program that trashes, and those of a removable
// drive's Trash by anyone: no text may crash their reader, and an escape undone is the text again.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "platform/freedesktop/trash_info.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace morvantide::platform;
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  (void)parseTrashInfo(text);
  (void)percentDecoded(text);
  if (percentDecoded(percentEncoded(text)) != text) std::abort();
  return 0;
}
