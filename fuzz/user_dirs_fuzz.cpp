// user-dirs.dirs is a file of the user's that any program may rewrite: no text may crash its
// reader or give a folder that is not an absolute path in standard form.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "platform/paths.h"
#include "platform/freedesktop/user_folders.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace morvantide::platform;
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const auto folders = parseUserFolders(text, "/home/fuzz");
  for (const auto& folder : {folders.desktop, folders.documents, folders.downloads, folders.music, folders.pictures,
                             folders.videos}) {
    if (!folder.is_absolute() || standardPath(folder) != folder) std::abort();
  }
  return 0;
}
