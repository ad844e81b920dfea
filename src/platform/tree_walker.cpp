/*
 * Walks and sizes folder trees without following links. walkTree hands each entry to a visitor,
 * depth-first and recursively. measureTree sums allocated bytes, tracks the newest modification
 * time and notes whether the tree was seen whole. allocatedTreeSizes drives a TreeSizeTally on one
 * thread, in the order it needs: start for the first folders, then listed or unreadable for each
 * folder, nextFolders only once every folder on hand is listed, and finish last.
 */
#include "platform/tree_walker.h"

#include <cerrno>
#include <map>
#include <optional>
#include <string>
#include <utility>

#include "platform/tree_size_tally.h"

namespace morvantide::platform {
namespace {

// Returns false only when the walk was stopped, so callers up the recursion stop at once as well.
bool walkFolder(const FileSystem& fs, const std::filesystem::path& folder, const WalkVisitor& visit,
                const std::stop_token& stop, const WalkFailure& failed) {
  auto entries = fs.list(folder);
  if (!entries) {
    // An unreadable folder counts as empty.
    if (failed) failed(folder, entries.error());
    return true;
  }
  for (const auto& entry : *entries) {
    if (stop.stop_requested()) return false;
    const auto path = folder / entry.name;
    auto status = fs.status(path, FollowLinks::no);
    if (!status) {
      if (failed) failed(path, status.error());
      continue;
    }
    const WalkAction action = visit(path, *status);
    // A link to a folder reads as a link here, since status does not follow links, so it is never
    // entered; a folder is entered only when the visitor asks.
    if (status->type == FileType::directory && action == WalkAction::enter) {
      if (!walkFolder(fs, path, visit, stop, failed)) return false;
    }
  }
  return true;
}

// Fields in SizedEntry order: folder, mountRoot, device, inode, links, bytes.
SizedEntry sizedEntry(const FileStatus& status) {
  return {status.type == FileType::directory, status.mountRoot, status.device, status.inode, status.linkCount,
          status.allocatedSize};
}

}  // namespace

bool walkTree(const FileSystem& fs, const std::filesystem::path& root, const WalkVisitor& visit,
              std::stop_token stop, const WalkFailure& failed) {
  if (stop.stop_requested()) return false;
  return walkFolder(fs, root, visit, stop, failed);
}

TreeSize allocatedTreeSize(const FileSystem& fs, const std::filesystem::path& root, std::stop_token stop,
                           SizeRule rule) {
  return allocatedTreeSizes(fs, {root}, std::move(stop), rule).front();
}

TreeMeasure measureTree(const FileSystem& fs, const std::filesystem::path& root, std::stop_token stop) {
  // Stopped before anything was read, so neither complete nor seen whole.
  if (stop.stop_requested()) return {.complete = false, .seenWhole = false, .newestModified = std::nullopt};
  const auto rootStatus = fs.status(root, FollowLinks::no);
  if (!rootStatus) return {};  // missing: 0
  return measureTree(fs, root, *rootStatus, std::move(stop));
}

TreeMeasure measureTree(const FileSystem& fs, const std::filesystem::path& root, const FileStatus& rootStatus,
                        std::stop_token stop) {
  TreeMeasure measure{.newestModified = rootStatus.modified};
  // The files with other names, by device and inode: how many of their names the walk met. Such a
  // file counts when it meets the last one.
  std::map<std::pair<std::uint64_t, std::uint64_t>, std::uint64_t> namesMet;
  const auto count = [&](const FileStatus& status) {
    // A file with three names counts only when its third name is met: if the tree holds just two
    // of them, the content lives on elsewhere and adds nothing here.
    if (status.linkCount <= 1 || ++namesMet[{status.device, status.inode}] == status.linkCount) {
      measure.bytes += status.allocatedSize;
    }
  };
  if (rootStatus.type != FileType::directory) {
    count(rootStatus);
    return measure;
  }
  // Depth-first with a stack of its own: a tree as deep as a file system allows fits in any thread.
  std::vector<std::filesystem::path> folders{root};
  while (!folders.empty()) {
    // Popped from the back, so the folder pushed last is listed next: depth-first.
    const auto folder = std::move(folders.back());
    folders.pop_back();
    const auto entries = fs.list(folder);
    if (!entries) {
      // Unreadable: counts as empty. One gone since its folder was listed held nothing to see.
      if (entries.error().code != ENOENT) measure.seenWhole = false;
      continue;
    }
    for (const auto& entry : *entries) {
      if (stop.stop_requested()) {
        measure.complete = measure.seenWhole = false;
        return measure;
      }
      auto path = folder / entry.name;
      const auto status = fs.status(path, FollowLinks::no);
      if (!status) {
        if (status.error().code != ENOENT) measure.seenWhole = false;
        continue;  // passed over
      }
      if (*measure.newestModified < status->modified) measure.newestModified = status->modified;
      if (status->type == FileType::directory) {
        // What lies across a mount is another file system's; its dates say nothing of the tree's.
        if (status->mountRoot) measure.seenWhole = false;
        folders.push_back(std::move(path));
      } else {
        count(*status);
      }
    }
  }
  return measure;
}

std::vector<TreeSize> allocatedTreeSizes(const FileSystem& fs, const std::vector<std::filesystem::path>& roots,
                                         std::stop_token stop, SizeRule rule, SharedContent shared) {
  TreeSizeTally tally(roots, rule, shared);
  const auto statusOf = [&fs](const std::filesystem::path& path) -> std::optional<SizedEntry> {
    const auto status = fs.status(path, FollowLinks::no);
    if (!status) return std::nullopt;
    return sizedEntry(*status);
  };
  // Depth-first, the roots in order: a root's walk ends before the next one's starts.
  const auto list = [&](const TreeSizeTally::Folder& folder, std::vector<TreeSizeTally::Folder>& found) {
    const auto& base = tally.basePath(folder.base);
    const auto path = folder.path.empty() ? base : base / folder.path;
    const auto entries = fs.list(path);
    // The folder counts 0 but is settled, so its group's pending count still drops.
    if (!entries) {
      tally.unreadable(folder, false);
      return true;
    }
    TreeSizeTally::Listing listing(folder);
    for (const auto& entry : *entries) {
      if (stop.stop_requested()) return false;
      const auto status = fs.status(path / entry.name, FollowLinks::no);
      if (!status) continue;  // vanished: passed over
      const auto sized = sizedEntry(*status);
      if (sized.folder) {
        listing.subfolders.emplace_back(entry.name, sized);
      } else {
        tally.file(listing, sized);
      }
    }
    tally.listed(listing, found);
    return true;
  };
  bool stopped = false;
  for (auto folders = tally.start(statusOf, stop); !folders.empty() && !stopped;
       folders = tally.nextFolders(statusOf)) {
    // Reversed, so the first folder handed out is at the back and is listed first.
    std::vector<TreeSizeTally::Folder> stack(std::make_move_iterator(folders.rbegin()),
                                             std::make_move_iterator(folders.rend()));
    std::vector<TreeSizeTally::Folder> found;
    while (!stack.empty()) {
      // A folder left mid-listing reaches neither listed nor unreadable, so its group keeps
      // pending above zero and finish marks it incomplete.
      if (stop.stop_requested() || !list(stack.back(), found)) {
        stopped = true;
        break;
      }
      stack.pop_back();
      // Found subfolders go on reversed, so the first listed is the next one visited.
      stack.insert(stack.end(), std::make_move_iterator(found.rbegin()), std::make_move_iterator(found.rend()));
      found.clear();
    }
  }
  return tally.finish(stopped);
}

}  // namespace morvantide::platform
