#include "engine/storage/content_walk.h"

#include <functional>
#include <optional>
#include <set>
#include <utility>

#include "engine/common/safety_policy.h"
#include "platform/parallel_tree_listing.h"
#include "platform/paths.h"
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

namespace {

// Runs a tree walk with the given visitor and stop token.
using TreeWalk = std::function<void(const platform::WalkVisitor& visitor, std::stop_token walkerStop)>;

// The content walk's own rules around a tree walk: hidden entries skipped, cache noise pruned,
// the caller's request looked at every `cancellationInterval` entries.
bool walkWithRules(const TreeWalk& treeWalk, const Visitor& visit, const std::stop_token& stop) {
  // The tree walker stops at its own token; it is raised only at the checkpoints below, so the
  // caller's request is looked at every `cancellationInterval` entries and nowhere else.
  std::stop_source walkerStop;
  long long counted = 0;
  bool cancelled = false;
  const platform::WalkVisitor visitor = [&](const std::filesystem::path& path, const platform::FileStatus& status) {
    // Hidden entries are never met at all, so they do not count either. (The walks hand out
    // paths without a trailing separator: the name is what follows the last one.)
    const std::string_view text = path.native();
    if (platform::isHiddenName(text.substr(text.rfind('/') + 1))) return platform::WalkAction::skip;
    if (++counted % cancellationInterval == 0 && stop.stop_requested()) {
      cancelled = true;
      walkerStop.request_stop();
      return platform::WalkAction::skip;
    }
    if (SafetyPolicy::isAppCacheNoise(path)) return platform::WalkAction::skip;
    visit(path, status);
    return platform::WalkAction::enter;
  };
  treeWalk(visitor, walkerStop.get_token());
  return !cancelled;
}

// The parallel listing leaves hidden entries out and does not enter cache noise, exactly what
// the rules skip. The caller's request does not end the listing: the visit goes on to its next
// checkpoint as the serial walk does, and every folder it meets on the way must be listed in
// full. The listing ends with the walk.
platform::ParallelWalkOptions parallelOptions() {
  platform::ParallelWalkOptions options;
  options.skipHiddenEntries = true;
  return options;
}

bool isNotCacheNoise(const std::filesystem::path& folder) { return !SafetyPolicy::isAppCacheNoise(folder); }

}  // namespace

bool forEachContentFile(const platform::FileSystem& fs, const std::filesystem::path& home, const Visitor& visit,
                        std::stop_token stop, ScanStrategy strategy, const LargeFileListedHandler& early) {
  const auto roots = contentRoots(fs, home);
  // The parallel strategy lists every content root at once, on one set of threads, while the
  // roots are visited one after another.
  std::optional<platform::ParallelTreeListing> listing;
  if (strategy == ScanStrategy::parallel) {
    auto options = parallelOptions();
    if (early.onLargeFileListed) {
      options.largeFileSize = early.largeFileSize;
      options.onLargeFileListed = [&early](const std::filesystem::path& path, const platform::FileStatus& status) {
        early.onLargeFileListed(path, status.size);
      };
    }
    listing.emplace(roots, isNotCacheNoise, options);
  }
  // Files met so far that have more than one name.
  std::set<std::pair<std::uint64_t, std::uint64_t>> seenLinkedFiles;
  const Visitor contentFile = [&](const std::filesystem::path& path, const platform::FileStatus& status) {
    if (!SafetyPolicy::isStorageContentPath(path, home)) return;
    if (status.type != platform::FileType::regular) return;
    if (status.linkCount > 1 && !seenLinkedFiles.emplace(status.device, status.inode).second) return;
    visit(path, status);
  };
  for (std::size_t i = 0; i < roots.size(); ++i) {
    if (stop.stop_requested()) return false;
    const bool complete = walkWithRules(
        [&](const platform::WalkVisitor& visitor, std::stop_token walkerStop) {
          if (listing) {
            listing->visit(i, visitor, walkerStop);
          } else {
            platform::walkTree(fs, roots[i], visitor, walkerStop);
          }
        },
        contentFile, stop);
    if (!complete) return false;
  }
  return true;
}

}  // namespace morvantide::engine::ContentWalk
