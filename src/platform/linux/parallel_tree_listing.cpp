#include "platform/parallel_tree_listing.h"

#include <sys/stat.h>

#include <algorithm>
#include <condition_variable>
#include <cstdint>
#include <cstring>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>

#include "platform/linux/posix_file_system.h"
#include "platform/linux/shared_folder_stack.h"

namespace morvantide::platform {
namespace {

struct ListedFolder;

struct ListedEntry {
  FileStatus status;
  std::uint32_t nameBegin = 0;  // the name's place in its folder's `names`
  std::uint32_t nameLength = 0;
  std::unique_ptr<ListedFolder> folder;  // set when the folder's contents are to be listed
};

// A listed folder keeps its entries' names one after another in one string: the listing may run
// far ahead of the visit and hold tens of thousands of entries at once.
struct ListedFolder {
  std::string names;
  std::vector<ListedEntry> entries;
  bool listed = false;  // guarded by State::mutex_

  std::string_view nameOf(const ListedEntry& entry) const {
    return std::string_view(names).substr(entry.nameBegin, entry.nameLength);
  }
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
    ListedFolder& folder = *task.target;
    auto& entries = folder.entries;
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
      entry.nameBegin = static_cast<std::uint32_t>(folder.names.size());
      entry.nameLength = static_cast<std::uint32_t>(std::strlen(name));
      folder.names.append(name, entry.nameLength);
      entries.push_back(std::move(entry));
    });
    // Kept at their size: the listing holds many folders at once.
    entries.shrink_to_fit();
    folder.names.shrink_to_fit();
    std::sort(entries.begin(), entries.end(),
              [&](const auto& a, const auto& b) { return folder.nameOf(a) < folder.nameOf(b); });
    for (auto& entry : entries) {
      if (entry.status.type != FileType::directory) continue;
      std::string path = task.path;
      if (path.back() != '/') path += '/';
      path += folder.nameOf(entry);
      if (!descend_(path)) continue;
      entry.folder = std::make_unique<ListedFolder>();
      children.push_back({entry.folder.get(), std::move(path), false});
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

  // Visits the folder's entries once it is listed, and lets go of each subfolder's listing as
  // soon as it has been visited.
  bool replay(ListedFolder& folder, const std::filesystem::path& where, const WalkVisitor& visit,
              const std::stop_token& stop) {
    if (!waitFor(folder)) return true;
    for (auto& entry : folder.entries) {
      if (stop.stop_requested()) return false;
      const auto path = where / folder.nameOf(entry);
      const WalkAction action = visit(path, entry.status);
      if (entry.status.type == FileType::directory && action == WalkAction::enter && entry.folder) {
        if (!replay(*entry.folder, path, visit, stop)) return false;
        entry.folder.reset();  // listed and visited: no thread uses it any more
      }
    }
    return true;
  }

  DescendPredicate descend_;
  bool skipHidden_;
  std::function<void(const std::filesystem::path&, const FileStatus&)> onLargeFile_;
  std::int64_t largeFileSize_;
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
