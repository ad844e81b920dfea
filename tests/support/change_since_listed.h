#pragma once

#include <chrono>
#include <filesystem>
#include <functional>
#include <string_view>

#include "support/temp_dir.h"

namespace morvantide::testing {

// One way an entry stops being the one a list showed, for tables of cases.
struct ChangeSinceListed {
  const char* name;
  std::function<void()> change;
};

// Puts another file under the name `path`, with `contents` and modified at `modified`: the name
// and the date stay, the file is another (a new download, an entry an installer wrote anew). It
// is made before the old one goes, so that it never gets the old one's inode back.
inline void replaceFile(const std::filesystem::path& path, std::string_view contents,
                        std::chrono::system_clock::time_point modified) {
  const auto other = path.parent_path() / ".replacing";
  writeFile(other, contents);
  setModificationTime(other, modified);
  std::filesystem::rename(other, path);
}

}  // namespace morvantide::testing
