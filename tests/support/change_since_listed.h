#pragma once

#include <sys/stat.h>
#include <time.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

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

// Returns once the clock the kernel dates entries by has passed the change time of `path`. That
// clock moves in ticks of a few milliseconds: a change made within the tick of the listing would
// leave the change time as the listing saw it, which no user could do by hand.
inline void waitForChangeTimeToPass(const std::filesystem::path& path) {
  struct ::stat status {};
  if (::lstat(path.c_str(), &status) != 0) return;
  const auto after = [&](const ::timespec& now) {
    return now.tv_sec != status.st_ctim.tv_sec ? now.tv_sec > status.st_ctim.tv_sec
                                               : now.tv_nsec > status.st_ctim.tv_nsec;
  };
  for (::timespec now{}; ::clock_gettime(CLOCK_REALTIME_COARSE, &now) == 0 && !after(now);) {
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
}

// Writes the file `path` over in place, its length and inode kept and its first byte another,
// and sets its modification date back to `modified`: an edit that a program then hid by putting
// the old date back.
inline void editInPlace(const std::filesystem::path& path, std::chrono::system_clock::time_point modified) {
  waitForChangeTimeToPass(path);
  std::string contents = readFile(path);
  contents.front() = contents.front() == 'X' ? 'Y' : 'X';
  writeFile(path, contents);
  setModificationTime(path, modified);
}

// Removes the folder `path` with everything in it and makes an empty folder under its name in the
// very inode it had, as a disk that hands a freed inode straight out again does. False where the
// file system gave no new folder that inode within a few tries.
inline bool remakeFolderInItsInode(const std::filesystem::path& path) {
  waitForChangeTimeToPass(path);
  struct ::stat old {};
  if (::lstat(path.c_str(), &old) != 0) return false;
  std::filesystem::remove_all(path);
  // A folder given another inode is kept aside while the next is made, so that its inode is not
  // handed out again.
  std::vector<std::filesystem::path> aside;
  bool remade = false;
  for (int attempt = 0; attempt < 32 && !remade; ++attempt) {
    std::filesystem::create_directory(path);
    struct ::stat made {};
    remade = ::lstat(path.c_str(), &made) == 0 && made.st_ino == old.st_ino;
    if (!remade) {
      aside.push_back(path.parent_path() / (".aside" + std::to_string(attempt)));
      std::filesystem::rename(path, aside.back());
    }
  }
  for (const auto& folder : aside) std::filesystem::remove(folder);
  return remade;
}

}  // namespace morvantide::testing
