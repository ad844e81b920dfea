#include "platform/parallel_tree_walker.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "platform/linux/posix_file_system.h"

namespace morvantide::platform {
namespace {

constexpr int folderFlags = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;

unsigned threadCount(unsigned requested) {
  if (requested != 0) return requested;
  return std::max(1u, std::thread::hardware_concurrency());
}

bool isDotOrDotDot(const char* name) {
  return name[0] == '.' && (name[1] == 0 || (name[1] == '.' && name[2] == 0));
}

// A stack of folders shared by a fixed set of threads: a thread takes the folder pushed last
// (its own children, usually, which keeps the kernel's caches warm) and pushes the subfolders it
// finds. Ends when the stack is empty and no thread is still listing, or when `stop` is
// requested (then the folders still waiting are dropped and `stopped()` is true).
template <typename Task>
class SharedFolderStack {
 public:
  void push(std::vector<Task>& tasks) {
    if (tasks.empty()) return;
    const std::size_t count = tasks.size();
    {
      std::lock_guard lock(mutex_);
      for (auto& task : tasks) tasks_.push_back(std::move(task));
    }
    tasks.clear();
    if (count == 1) {
      ready_.notify_one();
    } else {
      ready_.notify_all();
    }
  }

  // Runs `work(task, children)` on `threads` threads; `work` fills `children` with new tasks.
  template <typename Work>
  void run(unsigned threads, const Work& work, const std::stop_token& stop) {
    auto worker = [&] {
      std::vector<Task> children;
      for (;;) {
        Task task;
        {
          std::unique_lock lock(mutex_);
          ready_.wait(lock, [&] { return !tasks_.empty() || busy_ == 0 || stopped_; });
          if (stop.stop_requested()) stopped_ = true;
          if (stopped_ || tasks_.empty()) {
            ready_.notify_all();
            return;
          }
          task = std::move(tasks_.back());
          tasks_.pop_back();
          ++busy_;
        }
        work(task, children);
        push(children);
        bool last = false;
        {
          std::lock_guard lock(mutex_);
          last = --busy_ == 0 && tasks_.empty();
        }
        if (last) ready_.notify_all();  // the walk is over: wake everyone to leave
      }
    };
    std::vector<std::jthread> pool;
    for (unsigned i = 1; i < threads; ++i) pool.emplace_back(worker);
    worker();
  }

  bool stopped() const { return stopped_; }

 private:
  std::mutex mutex_;
  std::condition_variable ready_;
  std::vector<Task> tasks_;
  int busy_ = 0;
  bool stopped_ = false;
};

// Calls `entry(name, d_type)` for every entry of the open folder except "." and "..", then
// closes it.
template <typename EntryFn>
void forEachEntry(int folderFd, const EntryFn& entry) {
  DIR* dir = ::fdopendir(folderFd);
  if (dir == nullptr) {
    ::close(folderFd);
    return;
  }
  while (const dirent* e = ::readdir(dir)) {
    if (!isDotOrDotDot(e->d_name)) entry(e->d_name, e->d_type);
  }
  ::closedir(dir);
}

// ---- the listing behind walkTreeInParallel

struct ListedFolder;

struct ListedEntry {
  std::string name;
  FileStatus status;
  std::unique_ptr<ListedFolder> folder;  // set when the folder's contents were listed
};

struct ListedFolder {
  std::vector<ListedEntry> entries;
  bool listed = false;  // guarded by Listing::mutex
};

// Lets the replay follow the listing: it waits for each folder to be listed before it visits the
// folder's entries, so that the two overlap.
struct Listing {
  std::mutex mutex;
  std::condition_variable changed;
  bool over = false;  // no folder will be listed any more

  void markListed(ListedFolder& folder) {
    {
      std::lock_guard lock(mutex);
      folder.listed = true;
    }
    changed.notify_all();
  }
  void end() {
    {
      std::lock_guard lock(mutex);
      over = true;
    }
    changed.notify_all();
  }
  // False when the listing ended without listing the folder (it was stopped).
  bool waitFor(const ListedFolder& folder) {
    std::unique_lock lock(mutex);
    changed.wait(lock, [&] { return folder.listed || over; });
    return folder.listed;
  }
};

struct ListingTask {
  ListedFolder* target = nullptr;
  std::string path;  // absolute
};

void listFolder(const ListingTask& task, std::vector<ListingTask>& children, const DescendPredicate& descend,
                bool skipHidden, bool isRoot, Listing& listing) {
  // The root is opened as walkTree lists it (a link to a folder is followed there); every
  // folder below it is opened without following links. A folder that cannot be opened is
  // listed as empty.
  const int fd = ::open(task.path.c_str(), isRoot ? (O_RDONLY | O_DIRECTORY | O_CLOEXEC) : folderFlags);
  if (fd < 0) {
    listing.markListed(*task.target);
    return;
  }
  auto& entries = task.target->entries;
  forEachEntry(fd, [&](const char* name, unsigned char type) {
    if (skipHidden && name[0] == '.') return;
    ListedEntry entry;
    entry.name = name;
    if (type == DT_DIR) {
      entry.status.type = FileType::directory;
    } else {
      struct ::stat st{};
      if (::fstatat(fd, name, &st, AT_SYMLINK_NOFOLLOW) != 0) return;  // vanished: passed over
      entry.status = fileStatusFromStat(st);
    }
    entries.push_back(std::move(entry));
  });
  std::sort(entries.begin(), entries.end(), [](const auto& a, const auto& b) { return a.name < b.name; });
  for (auto& entry : entries) {
    if (entry.status.type != FileType::directory) continue;
    std::string path = task.path;
    if (path.back() != '/') path += '/';
    path += entry.name;
    if (!descend(path)) continue;
    entry.folder = std::make_unique<ListedFolder>();
    children.push_back({entry.folder.get(), std::move(path)});
  }
  // The stack hands out the folder pushed last first: the first subfolder goes last, so that
  // the listing runs in about the order of the replay.
  std::reverse(children.begin(), children.end());
  listing.markListed(*task.target);
}

// Visits the folder's entries once it is listed, and lets go of each subfolder's listing as soon
// as it has been visited.
bool replay(ListedFolder& folder, const std::filesystem::path& where, const WalkVisitor& visit,
            const std::stop_token& stop, Listing& listing) {
  if (!listing.waitFor(folder)) return true;  // not listed: the listing was stopped
  for (auto& entry : folder.entries) {
    if (stop.stop_requested()) return false;
    const auto path = where / entry.name;
    const WalkAction action = visit(path, entry.status);
    if (entry.status.type == FileType::directory && action == WalkAction::enter && entry.folder) {
      if (!replay(*entry.folder, path, visit, stop, listing)) return false;
      entry.folder.reset();  // listed and visited: no thread uses it any more
    }
  }
  return true;
}

// ---- the sums behind allocatedTreeSizesInParallel

struct SizeTask {
  std::size_t root = 0;
  std::string path;  // relative to the root's descriptor; "" for the root itself
};

}  // namespace

bool walkTreeInParallel(const std::filesystem::path& root, const DescendPredicate& descend, const WalkVisitor& visit,
                        const ParallelWalkOptions& options, std::stop_token stop) {
  if (stop.stop_requested()) return false;
  ListedFolder top;
  SharedFolderStack<ListingTask> stack;
  std::vector<ListingTask> first{{&top, root.string()}};
  stack.push(first);
  // Either request ends the listing, and so does the end of the replay.
  std::stop_source stopListing;
  std::stop_callback onStop(stop, [&stopListing] { stopListing.request_stop(); });
  std::stop_callback onListingStop(options.listingStop, [&stopListing] { stopListing.request_stop(); });
  Listing listing;
  bool complete = false;
  {
    std::jthread lister([&] {
      stack.run(
          threadCount(options.threads),
          [&](const ListingTask& task, std::vector<ListingTask>& children) {
            listFolder(task, children, descend, options.skipHiddenEntries, task.target == &top, listing);
          },
          stopListing.get_token());
      listing.end();
    });
    complete = replay(top, root, visit, stop, listing);
    stopListing.request_stop();
  }
  return complete;
}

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
    rootFds[i] = ::open(roots[i].c_str(), folderFlags);
    if (rootFds[i] >= 0) tasks.push_back({i, std::string()});
  }
  SharedFolderStack<SizeTask> stack;
  stack.push(tasks);
  stack.run(
      threadCount(threads),
      [&](const SizeTask& task, std::vector<SizeTask>& children) {
        const int base = rootFds[task.root];
        const int fd = task.path.empty() ? ::dup(base) : ::openat(base, task.path.c_str(), folderFlags);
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
