#include "platform/linux/proc_held_file_probe.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <cctype>
#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

namespace morvantide::platform {
namespace {

using Folder = std::unique_ptr<DIR, int (*)(DIR*)>;

// Opens a folder relative to `parent` (-1: the path as given) for listing.
Folder openFolder(int parent, const char* path) {
  const int fd = parent < 0 ? ::open(path, O_RDONLY | O_DIRECTORY | O_CLOEXEC)
                            : ::openat(parent, path, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return {nullptr, ::closedir};
  DIR* dir = ::fdopendir(fd);
  if (dir == nullptr) ::close(fd);
  return {dir, ::closedir};
}

bool isProcessName(const char* name) {
  if (*name == '\0') return false;
  for (; *name != '\0'; ++name) {
    if (std::isdigit(static_cast<unsigned char>(*name)) == 0) return false;
  }
  return true;
}

// What the link at `name` in the folder `folder` leads to; nothing when it is gone or not ours.
void addTarget(int folder, const char* name, std::set<FileId>& held) {
  struct ::stat st{};
  if (::fstatat(folder, name, &st, 0) == 0) held.emplace(st.st_dev, st.st_ino);
}

// The files mapped into the process's memory (/proc/PID/maps): a loaded library, a program run
// from a copy, a file mapped and closed. The line gives the device as "major:minor" in hex and
// the inode, as stat gives them; an inode of 0 is memory of no file.
void addMappedFiles(int processFolder, std::set<FileId>& held) {
  const int fd = ::openat(processFolder, "maps", O_RDONLY | O_CLOEXEC);
  if (fd < 0) return;
  std::unique_ptr<FILE, int (*)(FILE*)> maps(::fdopen(fd, "r"), ::fclose);
  if (!maps) {
    ::close(fd);
    return;
  }
  char line[4096];
  while (std::fgets(line, sizeof line, maps.get()) != nullptr) {
    unsigned major = 0;
    unsigned minor = 0;
    std::uint64_t inode = 0;
    if (std::sscanf(line, "%*s %*s %*s %x:%x %" SCNu64, &major, &minor, &inode) == 3 && inode != 0) {
      held.emplace(makedev(major, minor), inode);
    }
    // A path longer than the buffer goes on in the next read: skip to the line's end.
    while (std::strchr(line, '\n') == nullptr && std::fgets(line, sizeof line, maps.get()) != nullptr) {
    }
  }
}

}  // namespace

std::set<FileId> ProcHeldFileProbe::heldFiles() const {
  std::set<FileId> held;
  const auto proc = openFolder(-1, procRoot_.c_str());
  if (!proc) return held;
  while (const dirent* process = ::readdir(proc.get())) {
    if (!isProcessName(process->d_name)) continue;
    const auto processFolder = openFolder(::dirfd(proc.get()), process->d_name);
    if (!processFolder) continue;
    const int processFd = ::dirfd(processFolder.get());
    addTarget(processFd, "cwd", held);
    addTarget(processFd, "exe", held);
    addMappedFiles(processFd, held);
    const auto descriptors = openFolder(processFd, "fd");
    if (!descriptors) continue;
    while (const dirent* descriptor = ::readdir(descriptors.get())) {
      if (isProcessName(descriptor->d_name)) addTarget(::dirfd(descriptors.get()), descriptor->d_name, held);
    }
  }
  return held;
}

}  // namespace morvantide::platform
