#include "platform/parallel_tree_walker.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>

#include <atomic>
#include <cerrno>
#include <deque>
#include <optional>
#include <string>
#include <utility>

#include "platform/linux/shared_folder_stack.h"
#include "platform/tree_size_tally.h"

namespace morvantide::platform {
namespace {

// ---- the sums behind allocatedTreeSizesInParallel

// A folder that exists but could not be opened for want of descriptors or memory: its size would
// be missing from the sum. A folder that is unreadable for any other reason counts 0, as in the
// serial walk.
bool isShortOfResources(int error) { return error == EMFILE || error == ENFILE || error == ENOMEM; }

SizedEntry sizedEntry(const struct ::stat& st) {
  return {S_ISDIR(st.st_mode), false, st.st_dev, st.st_ino, st.st_nlink, static_cast<std::int64_t>(st.st_blocks) * 512};
}

// The status of the entry `name` of the folder `dirFd` (AT_FDCWD: the path), not following a
// link. Folders are read with statx, which also tells a mount's root; the rest with fstatat, as
// their size is all that counts.
std::optional<SizedEntry> statusAt(int dirFd, const char* name, bool folder) {
  if (folder) {
    struct ::statx stx{};
    if (::statx(dirFd, name, AT_SYMLINK_NOFOLLOW | AT_NO_AUTOMOUNT, STATX_BASIC_STATS, &stx) == 0) {
      const bool mountRoot = (stx.stx_attributes & stx.stx_attributes_mask & STATX_ATTR_MOUNT_ROOT) != 0;
      return SizedEntry{S_ISDIR(stx.stx_mode), mountRoot,
                        makedev(stx.stx_dev_major, stx.stx_dev_minor), stx.stx_ino, stx.stx_nlink,
                        static_cast<std::int64_t>(stx.stx_blocks) * 512};
    }
    // Some sandboxes refuse calls they do not know.
    if (errno != ENOSYS && errno != EPERM) return std::nullopt;
  }
  struct ::stat st{};
  if (::fstatat(dirFd, name, &st, AT_SYMLINK_NOFOLLOW) != 0) return std::nullopt;
  return sizedEntry(st);
}

// A folder opened by its path, where the folders below it are opened from: a root, or a mount
// put off. Opened by its first folder and closed by the last of its folders to end, so only the
// bases being walked hold one. Bases lie at the bottom of the stack, under every folder found
// since, so a base starts only once no other has a folder waiting: at most one base per thread
// is open at a time, however many there are.
struct Base {
  int fd = -1;
  std::atomic<std::int64_t> foldersLeft = 0;
};

}  // namespace

std::vector<TreeSize> allocatedTreeSizesInParallel(const std::vector<std::filesystem::path>& roots, unsigned threads,
                                                   std::stop_token stop, SizeRule rule, SharedContent shared) {
  using Folder = TreeSizeTally::Folder;
  TreeSizeTally tally(roots, rule, shared);
  const auto statusOf = [](const std::filesystem::path& path) { return statusAt(AT_FDCWD, path.c_str(), true); };
  // A folder's own blocks count only by the diskUsage rule, so only then is it stat-ed: its entry
  // in the listing of its parent is the one status read it gets.
  const bool statFolders = rule == SizeRule::diskUsage;
  std::deque<Base> bases;
  const auto list = [&](const Folder& folder, std::vector<Folder>& children) {
    Base& base = bases[folder.base];
    const auto finish = [&] {
      if (base.foldersLeft.fetch_sub(1) == 1 && base.fd >= 0) {
        ::close(base.fd);
        base.fd = -1;
      }
    };
    if (folder.path.empty()) base.fd = ::open(tally.basePath(folder.base).c_str(), folderOpenFlags);
    int fd = -1;
    if (base.fd >= 0) {
      fd = folder.path.empty() ? ::dup(base.fd) : ::openat(base.fd, folder.path.c_str(), folderOpenFlags);
    }
    if (fd < 0) {
      tally.unreadable(folder, isShortOfResources(errno));
      finish();
      return;
    }
    TreeSizeTally::Listing listing(folder);
    const int error = forEachEntry(fd, [&](const char* name, unsigned char type) {
      if (type == DT_DIR && !statFolders) {
        listing.subfolders.emplace_back(name, SizedEntry{true});
        return;
      }
      const auto entry = statusAt(fd, name, type == DT_DIR || type == DT_UNKNOWN);
      if (!entry) return;  // vanished: passed over
      if (entry->folder) {
        listing.subfolders.emplace_back(name, *entry);
      } else {
        tally.file(listing, *entry);
      }
    });
    if (error != 0) {
      tally.unreadable(folder, isShortOfResources(error));
    } else {
      tally.listed(listing, children);
      base.foldersLeft += static_cast<std::int64_t>(children.size());
    }
    finish();
  };
  bool stopped = false;
  for (auto folders = tally.start(statusOf, stop); !folders.empty(); folders = tally.nextFolders(statusOf)) {
    bases.resize(tally.baseCount());
    for (const auto& folder : folders) bases[folder.base].foldersLeft += 1;
    SharedFolderStack<Folder> stack;
    stack.push(folders);
    stack.run(parallelThreadCount(threads), list, stop);
    for (auto& base : bases) {
      if (base.fd >= 0) ::close(base.fd);  // its walk was stopped with folders still waiting
      base.fd = -1;
    }
    if (stack.stopped()) {
      stopped = true;
      break;
    }
  }
  return tally.finish(stopped);
}

}  // namespace morvantide::platform
