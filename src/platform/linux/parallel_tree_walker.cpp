#include "platform/parallel_tree_walker.h"

#include <sys/stat.h>

#include <atomic>
#include <cerrno>
#include <mutex>
#include <set>
#include <string>
#include <utility>

#include "platform/linux/shared_folder_stack.h"

namespace morvantide::platform {
namespace {

// ---- the sums behind allocatedTreeSizesInParallel

struct SizeTask {
  std::size_t root = 0;
  std::string path;  // relative to the root's descriptor; "" for the root itself
};

// A folder that exists but could not be opened for want of descriptors or memory: its size would
// be missing from the sum. A folder that is unreadable for any other reason counts 0, as in the
// serial walk.
bool isShortOfResources(int error) { return error == EMFILE || error == ENFILE || error == ENOMEM; }

}  // namespace

std::vector<TreeSize> allocatedTreeSizesInParallel(const std::vector<std::filesystem::path>& roots, unsigned threads,
                                                   std::stop_token stop, SizeRule rule) {
  const bool diskUsage = rule == SizeRule::diskUsage;
  std::vector<TreeSize> sizes(roots.size());
  // Per root, the files met under another name already, counted once by the diskUsage rule.
  std::vector<std::set<std::pair<dev_t, ino_t>>> linked(roots.size());
  std::mutex linkedMutex;
  const auto countOnce = [&](std::size_t root, const struct ::stat& st) {
    if (!diskUsage || st.st_nlink < 2) return true;
    const std::lock_guard lock(linkedMutex);
    return linked[root].emplace(st.st_dev, st.st_ino).second;
  };
  std::vector<std::atomic<std::int64_t>> sums(roots.size());
  std::vector<std::atomic<bool>> shortOfResources(roots.size());
  // A root's descriptor is opened by its first task and closed by the last of its tasks to end,
  // so only the roots being walked hold one. Roots lie at the bottom of the stack, under every
  // folder found since, so a root starts only once no other root has a folder waiting: at most
  // one root per thread is open at a time, however many roots there are.
  std::vector<int> rootFds(roots.size(), -1);
  std::vector<std::atomic<std::int64_t>> tasksLeft(roots.size());
  std::vector<SizeTask> tasks;
  for (std::size_t i = 0; i < roots.size(); ++i) {
    struct ::stat st{};
    if (::lstat(roots[i].c_str(), &st) != 0) {
      if (isShortOfResources(errno)) shortOfResources[i] = true;
      continue;  // missing: 0
    }
    if (!S_ISDIR(st.st_mode)) {
      sums[i] = static_cast<std::int64_t>(st.st_blocks) * 512;
      continue;
    }
    if (diskUsage) sums[i] = static_cast<std::int64_t>(st.st_blocks) * 512;
    tasksLeft[i] = 1;
    tasks.push_back({i, std::string()});
  }
  SharedFolderStack<SizeTask> stack;
  stack.push(tasks);
  stack.run(
      parallelThreadCount(threads),
      [&](const SizeTask& task, std::vector<SizeTask>& children) {
        const std::size_t root = task.root;
        const auto finish = [&] {
          if (tasksLeft[root].fetch_sub(1) == 1 && rootFds[root] >= 0) {
            ::close(rootFds[root]);
            rootFds[root] = -1;
          }
        };
        if (task.path.empty()) rootFds[root] = ::open(roots[root].c_str(), folderOpenFlags);
        const int base = rootFds[root];
        int fd = -1;
        if (base >= 0) fd = task.path.empty() ? ::dup(base) : ::openat(base, task.path.c_str(), folderOpenFlags);
        if (fd < 0) {
          if (isShortOfResources(errno)) shortOfResources[root] = true;
          finish();
          return;
        }
        std::int64_t bytes = 0;
        const int error = forEachEntry(fd, [&](const char* name, unsigned char type) {
          // A folder's own blocks count only by the diskUsage rule, so only then is it stat-ed.
          if (type != DT_DIR || diskUsage) {
            struct ::stat st{};
            if (::fstatat(fd, name, &st, AT_SYMLINK_NOFOLLOW) != 0) return;
            if (!S_ISDIR(st.st_mode)) {
              if (countOnce(root, st)) bytes += static_cast<std::int64_t>(st.st_blocks) * 512;
              return;
            }
            if (diskUsage) bytes += static_cast<std::int64_t>(st.st_blocks) * 512;
          }
          children.push_back({root, task.path.empty() ? std::string(name) : task.path + '/' + name});
        });
        if (error != 0) {
          // A folder that could not be read to the end counts 0, as in the serial walk.
          bytes = 0;
          children.clear();
          if (isShortOfResources(error)) shortOfResources[root] = true;
        }
        sums[root] += bytes;
        tasksLeft[root] += static_cast<std::int64_t>(children.size());
        finish();
      },
      stop);
  for (std::size_t i = 0; i < roots.size(); ++i) {
    if (rootFds[i] >= 0) ::close(rootFds[i]);  // its walk was stopped with folders still waiting
    sizes[i] = {sums[i].load(), !stack.stopped() && !shortOfResources[i]};
  }
  return sizes;
}

}  // namespace morvantide::platform
