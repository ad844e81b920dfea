#include "platform/linux/proc_held_file_probe.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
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
    const auto descriptors = openFolder(processFd, "fd");
    if (!descriptors) continue;
    while (const dirent* descriptor = ::readdir(descriptors.get())) {
      if (isProcessName(descriptor->d_name)) addTarget(::dirfd(descriptors.get()), descriptor->d_name, held);
    }
  }
  return held;
}

}  // namespace morvantide::platform
