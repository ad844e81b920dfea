#include "engine/storage/content_walk.h"

#include <set>
#include <utility>

#include "engine/cleaning/safety_policy.h"
#include "platform/parallel_tree_walker.h"
#include "platform/tree_walker.h"

namespace morvantide::engine::ContentWalk {

std::vector<std::filesystem::path> contentRoots(const platform::FileSystem& fs, const std::filesystem::path& home) {
  std::vector<std::filesystem::path> roots;
  for (const auto name : contentFolderNames) {
    const auto root = home / name;
    if (platform::exists(fs, root)) roots.push_back(root);
  }
  return roots;
}

bool isHiddenName(std::string_view name) { return name.starts_with('.'); }

bool walk(const platform::FileSystem& fs, const std::filesystem::path& root, const Visitor& visit,
          std::stop_token stop, ScanStrategy strategy) {
  // The tree walker stops at its own token; it is raised only at the checkpoints below, so the
  // caller's request is looked at every `cancellationInterval` entries and nowhere else.
  std::stop_source walkerStop;
  long long counted = 0;
  bool cancelled = false;
  const platform::WalkVisitor visitor = [&](const std::filesystem::path& path, const platform::FileStatus& status) {
    // Hidden entries are never met at all, so they do not count either.
    if (isHiddenName(path.filename().native())) return platform::WalkAction::skip;
    if (++counted % cancellationInterval == 0 && stop.stop_requested()) {
      cancelled = true;
      walkerStop.request_stop();
      return platform::WalkAction::skip;
    }
    if (SafetyPolicy::isAppCacheNoise(path)) return platform::WalkAction::skip;
    visit(path, status);
    return platform::WalkAction::enter;
  };
  if (strategy == ScanStrategy::serial) {
    platform::walkTree(fs, root, visitor, walkerStop.get_token());
  } else {
    // The listing leaves hidden entries out and does not enter cache noise, exactly what the
    // visitor skips; the caller's request ends the listing early, and the visitor then stops at
    // its next checkpoint as it would have.
    platform::ParallelWalkOptions options;
    options.skipHiddenEntries = true;
    options.listingStop = stop;
    platform::walkTreeInParallel(
        root, [](const std::filesystem::path& folder) { return !SafetyPolicy::isAppCacheNoise(folder); }, visitor,
        options, walkerStop.get_token());
  }
  return !cancelled;
}

bool forEachContentFile(const platform::FileSystem& fs, const std::filesystem::path& home, const Visitor& visit,
                        std::stop_token stop, ScanStrategy strategy) {
  // Files met so far that have more than one name.
  std::set<std::pair<std::uint64_t, std::uint64_t>> seenLinkedFiles;
  for (const auto& root : contentRoots(fs, home)) {
    if (stop.stop_requested()) return false;
    const bool complete = walk(
        fs, root,
        [&](const std::filesystem::path& path, const platform::FileStatus& status) {
          if (!SafetyPolicy::isStorageContentPath(path, home)) return;
          if (status.type != platform::FileType::regular) return;
          if (status.linkCount > 1 && !seenLinkedFiles.emplace(status.device, status.inode).second) return;
          visit(path, status);
        },
        stop, strategy);
    if (!complete) return false;
  }
  return true;
}

}  // namespace morvantide::engine::ContentWalk
