#include "platform/tree_walker.h"

#include <set>
#include <utility>

namespace morvantide::platform {
namespace {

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
    if (status->type == FileType::directory && action == WalkAction::enter) {
      if (!walkFolder(fs, path, visit, stop, failed)) return false;
    }
  }
  return true;
}

}  // namespace

bool walkTree(const FileSystem& fs, const std::filesystem::path& root, const WalkVisitor& visit,
              std::stop_token stop, const WalkFailure& failed) {
  if (stop.stop_requested()) return false;
  return walkFolder(fs, root, visit, stop, failed);
}

TreeSize allocatedTreeSize(const FileSystem& fs, const std::filesystem::path& root, std::stop_token stop,
                           SizeRule rule) {
  auto rootStatus = fs.status(root, FollowLinks::no);
  if (!rootStatus) return {};
  if (rootStatus->type != FileType::directory) return {rootStatus->allocatedSize, true};
  const bool diskUsage = rule == SizeRule::diskUsage;
  TreeSize size;
  if (diskUsage) size.bytes = rootStatus->allocatedSize;
  // The files met under another name already: their blocks are counted once.
  std::set<std::pair<std::uint64_t, std::uint64_t>> linked;
  size.complete = walkTree(
      fs, root,
      [&](const std::filesystem::path&, const FileStatus& status) {
        if (status.type == FileType::directory) {
          if (diskUsage) size.bytes += status.allocatedSize;
        } else if (!diskUsage || status.linkCount < 2 || linked.emplace(status.device, status.inode).second) {
          size.bytes += status.allocatedSize;
        }
        return WalkAction::enter;
      },
      stop);
  return size;
}

}  // namespace morvantide::platform
