#pragma once

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <condition_variable>
#include <mutex>
#include <stop_token>
#include <thread>
#include <vector>

// What the parallel walks of this folder share: a stack of folders that a set of threads takes
// folders from, and a directory read.
namespace morvantide::platform {

inline constexpr int folderOpenFlags = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;

// `requested`, or one thread per processor for 0.
inline unsigned parallelThreadCount(unsigned requested) {
  if (requested != 0) return requested;
  return std::max(1u, std::thread::hardware_concurrency());
}

inline bool isDotOrDotDot(const char* name) {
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
// closes it. Returns 0, or the error that ended the read part of the way (the entries given so
// far are then not the folder's; the serial walk counts such a folder as unreadable, and so must
// the caller). The entries are read with getdents64 itself: opendir would read the folder's
// status once more for a buffer size that this fixed buffer makes needless.
template <typename EntryFn>
inline int forEachEntry(int folderFd, const EntryFn& entry) {
  // As large as the buffer glibc's readdir starts with.
  alignas(dirent64) char buffer[32 * 1024];
  int error = 0;
  for (;;) {
    const ssize_t read = ::getdents64(folderFd, buffer, sizeof buffer);
    if (read <= 0) {
      if (read < 0) error = errno;
      break;
    }
    for (ssize_t offset = 0; offset < read;) {
      const auto* e = reinterpret_cast<const dirent64*>(buffer + offset);
      offset += e->d_reclen;
      if (!isDotOrDotDot(e->d_name)) entry(e->d_name, e->d_type);
    }
  }
  ::close(folderFd);
  return error;
}

}  // namespace morvantide::platform
