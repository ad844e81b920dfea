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

// What the listing keeps, in blocks mapped straight from the system for it: a listing thread's
// own heap would keep that memory after the thread is gone. Each listed folder takes one piece of
// one block; a block goes back to the system once it is full and every folder in it has been let
// go of, and all of them when the listing ends.
class ListingMemory {
 public:
  static constexpr std::size_t blockBytes = 256 * 1024;
  static constexpr std::size_t noBlock = static_cast<std::size_t>(-1);

  struct Piece {
    std::byte* bytes = nullptr;
    std::size_t block = noBlock;  // to hand to release()
  };

  ListingMemory() = default;
  ListingMemory(const ListingMemory&) = delete;
  ListingMemory& operator=(const ListingMemory&) = delete;
  ~ListingMemory() {
    for (std::size_t i = 0; i < blocks_.size(); ++i) unmap(i);
  }

  // A piece of `bytes` bytes, aligned for any value the listing keeps.
  Piece allocate(std::size_t bytes) {
    if (bytes == 0) return {};
    bytes = (bytes + alignment - 1) & ~(alignment - 1);
    std::lock_guard lock(mutex_);
    if (bytes > blockBytes) {  // a large folder gets a block of its own
      const std::size_t block = map(bytes);
      blocks_[block].pieces = 1;
      return {blocks_[block].base, block};
    }
    if (current_ == noBlock || bytes > blocks_[current_].size - used_) {
      if (current_ != noBlock) {
        blocks_[current_].filling = false;
        if (blocks_[current_].pieces == 0) unmap(current_);
      }
      current_ = map(blockBytes);
      blocks_[current_].filling = true;
      used_ = 0;
    }
    ++blocks_[current_].pieces;
    const Piece piece{blocks_[current_].base + used_, current_};
    used_ += bytes;
    return piece;
  }

  // Lets go of a piece; nothing in it is read again.
  void release(std::size_t block) {
    if (block == noBlock) return;
    std::lock_guard lock(mutex_);
    if (--blocks_[block].pieces == 0 && !blocks_[block].filling) unmap(block);
  }

 private:
  static constexpr std::size_t alignment = 16;

  struct Block {
    std::byte* base = nullptr;
    std::size_t size = 0;
    std::size_t pieces = 0;  // not yet released
    bool filling = false;    // pieces are still being taken from it
  };

  // A block is filled piece after piece, so its pages are taken up in the one call that maps it:
  // a fault at the first write of each page costs more processor time.
  std::size_t map(std::size_t size) {
    void* base = ::mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_POPULATE, -1, 0);
    if (base == MAP_FAILED) throw std::bad_alloc();
    blocks_.push_back({static_cast<std::byte*>(base), size});
    return blocks_.size() - 1;
  }

  void unmap(std::size_t block) {
    auto& b = blocks_[block];
    if (b.base != nullptr) ::munmap(b.base, b.size);
    b.base = nullptr;
  }

  std::mutex mutex_;
  std::vector<Block> blocks_;
  std::size_t current_ = noBlock;
  std::size_t used_ = 0;
};

// A listed folder: its entries in name order, the folders to list below it and the entries'
// names one after another, all in one piece of the listing's memory.
struct ListedFolder {
  const char* names = nullptr;
  ListedEntry* entries = nullptr;
  std::size_t count = 0;
  std::size_t block = ListingMemory::noBlock;
  bool listed = false;  // guarded by State::mutex_

  std::span<ListedEntry> all() const { return {entries, count}; }
  std::string_view nameOf(const ListedEntry& entry) const { return {names + entry.nameBegin, entry.nameLength}; }
};

static_assert(std::is_trivially_destructible_v<ListedEntry> && std::is_trivially_destructible_v<ListedFolder>);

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
        tops_(roots.size()),
        visited_(roots.size(), false) {
    // The stack hands out the folder pushed last first: the first root goes last.
    std::vector<ListingTask> first;
    for (std::size_t i = roots.size(); i-- > 0;) first.push_back({&tops_[i], roots[i].string(), true});
    stack_.push(first);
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

  bool visitRoot(std::size_t index, const std::filesystem::path& root, const WalkVisitor& visit,
                 const std::stop_token& stop) {
    // A visit gives back what it has visited: what is left of a root is never visited again.
    if (visited_[index]) return true;
    visited_[index] = true;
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
    const int error = forEachEntry(fd, [&](const char* name, unsigned char type) {
      if (skipHidden_ && name[0] == '.') return;
      ListedEntry entry;
      if (type == DT_DIR) {
        entry.status.type = FileType::directory;
      } else {
        auto status = entryStatusIn(fd, name);
        if (!status) return;  // vanished: passed over
        entry.status = *status;
        if (onLargeFile_ && entry.status.type == FileType::regular && entry.status.size >= largeFileSize_) {
          onLargeFile_(std::filesystem::path(task.path) / name, entry.status);
        }
      }
      entry.nameBegin = static_cast<std::uint32_t>(names.size());
      entry.nameLength = static_cast<std::uint32_t>(std::strlen(name));
      names.append(name, entry.nameLength);
      entries.push_back(entry);
    });
    if (error != 0) {  // a folder that could not be read to the end is listed as empty, as walkTree lists it
      markListed(*task.target);
      return;
    }
    const auto nameOf = [&](const ListedEntry& entry) {
      return std::string_view(names).substr(entry.nameBegin, entry.nameLength);
    };
    std::sort(entries.begin(), entries.end(), [&](const auto& a, const auto& b) { return nameOf(a) < nameOf(b); });
    std::vector<std::size_t> subfolders;  // entries to list in turn
    for (std::size_t i = 0; i < entries.size(); ++i) {
      if (entries[i].status.type != FileType::directory) continue;
      std::string path = task.path;
      if (path.back() != '/') path += '/';
      path += nameOf(entries[i]);
      if (!descend_(path)) continue;
      subfolders.push_back(i);
      children.push_back({nullptr, std::move(path), false});
    }

    // One piece: the entries, the subfolders' own records, then the names.
    const std::size_t entryBytes = entries.size() * sizeof(ListedEntry);
    const std::size_t folderBytes = subfolders.size() * sizeof(ListedFolder);
    const auto piece = memory_.allocate(entryBytes + folderBytes + names.size());
    ListedFolder& folder = *task.target;
    folder.block = piece.block;
    folder.count = entries.size();
    folder.entries = std::uninitialized_copy(entries.begin(), entries.end(), reinterpret_cast<ListedEntry*>(piece.bytes)) -
                     entries.size();
    auto* records = reinterpret_cast<ListedFolder*>(piece.bytes + entryBytes);
    for (std::size_t k = 0; k < subfolders.size(); ++k) {
      folder.entries[subfolders[k]].folder = children[children.size() - subfolders.size() + k].target =
          new (records + k) ListedFolder;
    }
    char* keptNames = reinterpret_cast<char*>(piece.bytes + entryBytes + folderBytes);
    std::copy(names.begin(), names.end(), keptNames);
    folder.names = keptNames;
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

  // Visits the folder's entries once it is listed, then lets go of them. (What lies below a folder
  // that the visit does not enter, and whatever a stopped visit leaves, goes with the listing.)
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
    // The subfolders' records lie in this folder's piece: a thread may still be listing one that
    // the visit did not enter.
    for (const auto& entry : folder.all()) {
      if (entry.folder != nullptr) waitFor(*entry.folder);
    }
    memory_.release(folder.block);
    return true;
  }

  DescendPredicate descend_;
  bool skipHidden_;
  std::function<void(const std::filesystem::path&, const FileStatus&)> onLargeFile_;
  std::int64_t largeFileSize_;
  ListingMemory memory_;
  std::vector<ListedFolder> tops_;
  std::vector<bool> visited_;  // by the visiting thread only
  SharedFolderStack<ListingTask> stack_;
  std::mutex mutex_;
  std::condition_variable changed_;
  bool over_ = false;
  std::stop_source stopListing_;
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

}  // namespace morvantide::platform
