#pragma once

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <stop_token>
#include <string>
#include <tuple>
#include <vector>

#include "platform/tree_walker.h"

namespace morvantide::platform {

// What a status read says of one entry, as far as its size goes.
struct SizedEntry {
  bool folder = false;
  bool mountRoot = false;  // see FileStatus::mountRoot
  std::uint64_t device = 0;
  std::uint64_t inode = 0;
  std::uint64_t links = 1;
  std::int64_t bytes = 0;  // st_blocks * 512
};

// The sums of several trees while their folders are listed, in any order and from several
// threads at once, by a size rule and a sharing of content (allocatedTreeSizes): the one place
// that decides what counts where, for the serial and the parallel walk alike.
//
// A walk lists folders (`Folder`), gathers each one's entries in a `Listing` and hands it to
// listed(), which gives the subfolders to list now. Folders are found from a
// base, a folder opened by its path: the roots, and later the mounts put off. By the diskUsage
// rule a mount's root is not listed where it is met but put off: once every folder on hand is
// listed, nextFolders() hands out those that show no folder reached already, so that a folder a
// bind mount shows twice counts once, whatever the order of the listing.
class TreeSizeTally {
 public:
  // A folder to list: `path` below the base `base` ("" for the base itself), counted for `root`
  // (and every root that holds it).
  struct Folder {
    std::size_t base = 0;
    std::string path;
    std::size_t root = 0;
    std::uint64_t device = 0;  // its own, to tell a mount of another disk on a kernel that marks none
  };

  // Reads the status of a path without following a link; none when it cannot.
  using StatusReader = std::function<std::optional<SizedEntry>(const std::filesystem::path& path)>;

  TreeSizeTally(const std::vector<std::filesystem::path>& roots, SizeRule rule, SharedContent shared);
  TreeSizeTally(const TreeSizeTally&) = delete;
  TreeSizeTally& operator=(const TreeSizeTally&) = delete;

  // The roots' own entries counted; the folders to list first. Nothing is counted once `stop`
  // was requested: every size is then incomplete.
  std::vector<Folder> start(const StatusReader& statusOf, const std::stop_token& stop);
  // Once every folder handed out so far is listed (or the walk was stopped): the next ones, none
  // when the walk is over. Not called while folders are being listed.
  std::vector<Folder> nextFolders(const StatusReader& statusOf);

  // The path a base was opened by.
  const std::filesystem::path& basePath(std::size_t base) const { return bases_[base]; }
  std::size_t baseCount() const { return bases_.size(); }

  // What the listing of one folder found, handed to listed() once it is whole: a walk that reads
  // a folder only part of the way hands nothing of it on.
  struct Listing {
    explicit Listing(const Folder& folder) : folder(folder) {}
    const Folder& folder;
    std::int64_t bytes = 0;  // of the entries that count alone
    std::vector<std::pair<std::string, SizedEntry>> subfolders;  // by name
    std::vector<SizedEntry> linkedFiles;                          // files with several names
  };
  // An entry of the listing that is no folder.
  void file(Listing& listing, const SizedEntry& entry) const {
    if (!diskUsage_ || entry.links < 2) {
      listing.bytes += entry.bytes;
    } else {
      listing.linkedFiles.push_back(entry);
    }
  }
  // The listing counted, whole; the subfolders to list now go to `children`.
  void listed(Listing& listing, std::vector<Folder>& children);
  // `in` could not be listed, or not to the end: what it holds counts 0, as a folder that cannot
  // be read counts in the serial walk. A folder missing for want of descriptors or memory leaves
  // its roots incomplete.
  void unreadable(const Folder& in, bool shortOfResources);

  // The sizes, each marked incomplete when `stopped` came before its walk ended or a folder of it
  // was missing for want of resources.
  std::vector<TreeSize> finish(bool stopped);

 private:
  struct Root {
    std::filesystem::path path;
    std::optional<std::size_t> holder;  // the root it lies in, measured within that one's walk
    std::atomic<bool> reached = false;  // its own entry is counted
    std::atomic<bool> shortOfResources = false;
    std::atomic<std::int64_t> bytes = 0;
    // Of an outermost root: its folders handed out or put off and not yet listed.
    std::atomic<std::int64_t> pending = 0;
  };
  // A file with several names, or a folder: where it was counted.
  using Identity = std::tuple<std::size_t, std::uint64_t, std::uint64_t>;  // scope, device, inode
  struct LinkedFile {
    std::int64_t bytes = 0;
    std::vector<std::size_t> roots;  // that counted it
  };
  // A mount's root, put off.
  struct PutOff {
    Folder folder;
    SizedEntry entry;
  };

  // The outermost root that holds `root`.
  std::size_t groupOf(std::size_t root) const;
  // What a file with several names and a folder reached twice are told apart within.
  std::size_t scopeOf(std::size_t root) const;
  // Adds to `root` and every root that holds it.
  void add(std::size_t root, std::int64_t bytes);
  // Counts a root's own entry and gives its folder to list, if it is one; by the diskUsage rule a
  // mount's root, and any folder when `late` (the walk may have reached it already), is put off.
  std::optional<Folder> startRoot(std::size_t root, const std::optional<SizedEntry>& entry, bool late = false);
  // The root met at `path` below the base `base`, if one lies there.
  std::optional<std::size_t> rootAt(std::size_t base, const std::string& path) const;
  // Counts a file with several names once for each root that holds `root`; the lock held.
  void linkedFile(std::size_t root, const SizedEntry& entry);

  bool diskUsage_;
  bool countedOnce_;
  std::deque<Root> roots_;
  std::vector<std::filesystem::path> bases_;
  std::vector<std::size_t> nested_;  // the roots that lie in another
  // Per base: the roots that lie below it, by their path relative to it.
  std::vector<std::vector<std::pair<std::string, std::size_t>>> nestedBelow_;
  // The folders reached since the last nextFolders(), in shards that the listing threads seldom
  // wait for each other on.
  struct ReachedShard {
    std::mutex mutex;
    std::vector<Identity> folders;
  };
  std::array<ReachedShard, 64> reachedShards_;
  std::set<Identity> reached_;  // before it
  std::mutex mutex_;            // guards what follows
  std::map<Identity, LinkedFile> linked_;
  std::vector<PutOff> putOff_;
};

}  // namespace morvantide::platform
