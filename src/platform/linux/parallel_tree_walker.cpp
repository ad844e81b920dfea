#include "platform/parallel_tree_walker.h"

#include <sys/stat.h>

#include <atomic>
#include <string>

#include "platform/linux/shared_folder_stack.h"

namespace morvantide::platform {
namespace {

// ---- the sums behind allocatedTreeSizesInParallel

struct SizeTask {
  std::size_t root = 0;
  std::string path;  // relative to the root's descriptor; "" for the root itself
};

}  // namespace

std::vector<TreeSize> allocatedTreeSizesInParallel(const std::vector<std::filesystem::path>& roots, unsigned threads,
                                                   std::stop_token stop) {
  std::vector<TreeSize> sizes(roots.size());
  std::vector<std::atomic<std::int64_t>> sums(roots.size());
  std::vector<int> rootFds(roots.size(), -1);
  std::vector<SizeTask> tasks;
  for (std::size_t i = 0; i < roots.size(); ++i) {
    struct ::stat st{};
    if (::lstat(roots[i].c_str(), &st) != 0) continue;  // missing: 0
    if (!S_ISDIR(st.st_mode)) {
      sums[i] = static_cast<std::int64_t>(st.st_blocks) * 512;
      continue;
    }
    rootFds[i] = ::open(roots[i].c_str(), folderOpenFlags);
    if (rootFds[i] >= 0) tasks.push_back({i, std::string()});
  }
  SharedFolderStack<SizeTask> stack;
  stack.push(tasks);
  stack.run(
      parallelThreadCount(threads),
      [&](const SizeTask& task, std::vector<SizeTask>& children) {
        const int base = rootFds[task.root];
        const int fd = task.path.empty() ? ::dup(base) : ::openat(base, task.path.c_str(), folderOpenFlags);
        if (fd < 0) return;
        std::int64_t bytes = 0;
        forEachEntry(fd, [&](const char* name, unsigned char type) {
          if (type != DT_DIR) {
            struct ::stat st{};
            if (::fstatat(fd, name, &st, AT_SYMLINK_NOFOLLOW) != 0) return;
            if (!S_ISDIR(st.st_mode)) {
              bytes += static_cast<std::int64_t>(st.st_blocks) * 512;
              return;
            }
          }
          children.push_back({task.root, task.path.empty() ? std::string(name) : task.path + '/' + name});
        });
        sums[task.root] += bytes;
      },
      stop);
  for (std::size_t i = 0; i < roots.size(); ++i) {
    if (rootFds[i] >= 0) ::close(rootFds[i]);
    sizes[i] = {sums[i].load(), !stack.stopped()};
  }
  return sizes;
}

}  // namespace morvantide::platform
