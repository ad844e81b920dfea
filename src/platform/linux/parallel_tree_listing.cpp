#include "platform/parallel_tree_listing.h"

#include <sys/mman.h>
#include <sys/stat.h>

#include <algorithm>
#include <condition_variable>
#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <mutex>
#include <new>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <thread>
#include <type_traits>
#include <utility>

#include "platform/linux/posix_file_system.h"
#include "platform/linux/shared_folder_stack.h"

namespace morvantide::platform {
namespace {

struct ListedFolder;

struct ListedEntry {
  FileStatus status;
  std::uint32_t nameBegin = 0;  // the name's place in its folder's `names`
  std::uint32_t nameLength = 0;
  ListedFolder* folder = nullptr;  // set when the folder's contents are to be listed
};

// A listed folder: its entries in name order and their names one after another, both in the
// listing's memory.
struct ListedFolder {
  const char* names = nullptr;
  ListedEntry* entries = nullptr;
  std::size_t count = 0;
  bool listed = false;  // guarded by State::mutex_

  std::span<ListedEntry> all() const { return {entries, count}; }
  std::string_view nameOf(const ListedEntry& entry) const { return {names + entry.nameBegin, entry.nameLength}; }
};

// What the listing keeps, in large blocks mapped straight from the system and given back all at
// once when the listing ends. The listing runs far ahead of the visit and holds most of the tree
// at once; in the listing threads' own heaps that memory would stay with the process long after.
class ListingMemory {
 public:
  static constexpr std::size_t blockBytes = 256 * 1024;

  ListingMemory() = default;
  ListingMemory(const ListingMemory&) = delete;
  ListingMemory& operator=(const ListingMemory&) = delete;
  ~ListingMemory() {
    for (const auto& [block, size] : blocks_) ::munmap(block, size);
  }

  // Room for `count` values of T, aligned for T; never freed before the listing ends.
  template <typename T>
  T* allocate(std::size_t count) {
    static_assert(std::is_trivially_destructible_v<T> && alignof(T) <= alignment);
    return static_cast<T*>(allocateBytes(count * sizeof(T)));
  }

 private:
  static constexpr std::size_t alignment = 16;

  void* allocateBytes(std::size_t bytes) {
    bytes = (bytes + alignment - 1) & ~(alignment - 1);
    std::lock_guard lock(mutex_);
    if (bytes > blockBytes) return map(bytes);  // a large folder gets a block of its own
    if (bytes > static_cast<std::size_t>(end_ - next_)) {
      next_ = static_cast<char*>(map(blockBytes));
      end_ = next_ + blockBytes;
    }
    return std::exchange(next_, next_ + bytes);
  }

  void* map(std::size_t size) {
    void* block = ::mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (block == MAP_FAILED) throw std::bad_alloc();
    blocks_.emplace_back(block, size);
    return block;
  }

  std::mutex mutex_;
  std::vector<std::pair<void*, std::size_t>> blocks_;
  char* next_ = nullptr;
  char* end_ = nullptr;
};

struct ListingTask {
  ListedFolder* target = nullptr;
  std::string path;  // absolute
  bool isRoot = false;
};

}  // namespace

// The listing's threads and what they have listed so far. The visit waits for each folder to be
// listed before it visits the folder's entries, so that the two overlap.
class ParallelTreeListing::State {
 public:
  State(const std::vector<std::filesystem::path>& roots, DescendPredicate descend, const ParallelWalkOptions& options)
      : descend_(std::move(descend)),
        skipHidden_(options.skipHiddenEntries),
        onLargeFile_(options.onLargeFileListed),
        largeFileSize_(options.largeFileSize),
        tops_(roots.size()) {
    // The stack hands out the folder pushed last first: the first root goes last.
    std::vector<ListingTask> first;
    for (std::size_t i = roots.size(); i-- > 0;) first.push_back({&tops_[i], roots[i].string(), true});
    stack_.push(first);
    onListingStop_.emplace(options.listingStop, [this] { stopListing_.request_stop(); });
    lister_ = std::jthread([this, threads = parallelThreadCount(options.threads)] {
      stack_.run(
          threads, [this](const ListingTask& task, std::vector<ListingTask>& children) { list(task, children); },
          stopListing_.get_token());
      end();
    });
  }

  ~State() {
    stopListing_.request_stop();
    if (lister_.joinable()) lister_.join();
  }

  void stopListing() { stopListing_.request_stop(); }

  bool visitRoot(std::size_t index, const std::filesystem::path& root, const WalkVisitor& visit,
                 const std::stop_token& stop) {
    return replay(tops_[index], root, visit, stop);
  }

 private:
  void list(const ListingTask& task, std::vector<ListingTask>& children) {
    const int fd = ::open(task.path.c_str(), task.isRoot ? (O_RDONLY | O_DIRECTORY | O_CLOEXEC) : folderOpenFlags);
    if (fd < 0) {  // a folder that cannot be opened is listed as empty
      markListed(*task.target);
      return;
    }
    // Gathered here, then kept in the listing's memory at their size.
    std::vector<ListedEntry> entries;
    std::string names;
    forEachEntry(fd, [&](const char* name, unsigned char type) {
      if (skipHidden_ && name[0] == '.') return;
      ListedEntry entry;
      if (type == DT_DIR) {
        entry.status.type = FileType::directory;
      } else {
        struct ::stat st{};
        if (::fstatat(fd, name, &st, AT_SYMLINK_NOFOLLOW) != 0) return;  // vanished: passed over
        entry.status = fileStatusFromStat(st);
        if (onLargeFile_ && entry.status.type == FileType::regular && entry.status.size >= largeFileSize_) {
          onLargeFile_(std::filesystem::path(task.path) / name, entry.status);
        }
      }
      entry.nameBegin = static_cast<std::uint32_t>(names.size());
      entry.nameLength = static_cast<std::uint32_t>(std::strlen(name));
      names.append(name, entry.nameLength);
      entries.push_back(entry);
    });
    ListedFolder& folder = *task.target;
    char* keptNames = memory_.allocate<char>(names.size());
    std::copy(names.begin(), names.end(), keptNames);
    folder.names = keptNames;
    folder.entries = memory_.allocate<ListedEntry>(entries.size());
    folder.count = entries.size();
    std::sort(entries.begin(), entries.end(),
              [&](const auto& a, const auto& b) { return folder.nameOf(a) < folder.nameOf(b); });
    std::uninitialized_copy(entries.begin(), entries.end(), folder.entries);
    for (auto& entry : folder.all()) {
      if (entry.status.type != FileType::directory) continue;
      std::string path = task.path;
      if (path.back() != '/') path += '/';
      path += folder.nameOf(entry);
      if (!descend_(path)) continue;
      entry.folder = new (memory_.allocate<ListedFolder>(1)) ListedFolder;
      children.push_back({entry.folder, std::move(path), false});
    }
    // The first subfolder goes last, so that the listing runs in about the order of the visit.
    std::reverse(children.begin(), children.end());
    markListed(*task.target);
  }

  void markListed(ListedFolder& folder) {
    {
      std::lock_guard lock(mutex_);
      folder.listed = true;
    }
    changed_.notify_all();
  }

  void end() {
    {
      std::lock_guard lock(mutex_);
      over_ = true;
    }
    changed_.notify_all();
  }

  // False when the listing ended without listing the folder (it was stopped).
  bool waitFor(const ListedFolder& folder) {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [&] { return folder.listed || over_; });
    return folder.listed;
  }

  // Visits the folder's entries once it is listed.
  bool replay(ListedFolder& folder, const std::filesystem::path& where, const WalkVisitor& visit,
              const std::stop_token& stop) {
    if (!waitFor(folder)) return true;
    for (const auto& entry : folder.all()) {
      if (stop.stop_requested()) return false;
      const auto path = where / folder.nameOf(entry);
      const WalkAction action = visit(path, entry.status);
      if (entry.status.type == FileType::directory && action == WalkAction::enter && entry.folder) {
        if (!replay(*entry.folder, path, visit, stop)) return false;
      }
    }
    return true;
  }

  DescendPredicate descend_;
  bool skipHidden_;
  std::function<void(const std::filesystem::path&, const FileStatus&)> onLargeFile_;
  std::int64_t largeFileSize_;
  ListingMemory memory_;
  std::vector<ListedFolder> tops_;
  SharedFolderStack<ListingTask> stack_;
  std::mutex mutex_;
  std::condition_variable changed_;
  bool over_ = false;
  std::stop_source stopListing_;
  std::optional<std::stop_callback<std::function<void()>>> onListingStop_;
  std::jthread lister_;
};

ParallelTreeListing::ParallelTreeListing(const std::vector<std::filesystem::path>& roots, DescendPredicate descend,
                                         const ParallelWalkOptions& options)
    : roots_(roots), state_(std::make_unique<State>(roots, std::move(descend), options)) {}

ParallelTreeListing::~ParallelTreeListing() = default;

bool ParallelTreeListing::visit(std::size_t index, const WalkVisitor& visit, std::stop_token stop) {
  if (stop.stop_requested()) return false;
  return state_->visitRoot(index, roots_[index], visit, stop);
}

void ParallelTreeListing::stopListing() { state_->stopListing(); }

bool walkTreeInParallel(const std::filesystem::path& root, const DescendPredicate& descend, const WalkVisitor& visit,
                        const ParallelWalkOptions& options, std::stop_token stop) {
  if (stop.stop_requested()) return false;
  ParallelTreeListing listing({root}, descend, options);
  // The caller's request ends the listing as well.
  std::stop_callback onStop(stop, [&listing] { listing.stopListing(); });
  const bool complete = listing.visit(0, visit, stop);
  return complete;
}

}  // namespace morvantide::platform
