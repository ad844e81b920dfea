#include "engine/storage/content_walk.h"

#include <algorithm>
#include <deque>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>

#include "engine/common/locations.h"
#include "engine/common/safety_policy.h"
#include "platform/parallel_tree_listing.h"
#include "platform/paths.h"
#include "platform/tree_walker.h"

namespace morvantide::engine::ContentWalk {

namespace {

// A content folder with where it really lies.
struct PlacedRoot {
  ContentRoot root;
  std::filesystem::path location;  // the links in its path resolved
  std::uint64_t device = 0;
  std::uint64_t inode = 0;
};

// Whether the walk of `walked` comes to `location`: it is the walked folder's own location, or
// lies below it with no folder on the way that the walk does not enter (hidden, a cache folder or
// left out).
bool walkReaches(const PlacedRoot& walked, const std::filesystem::path& location) {
  if (location == walked.location) return true;
  if (!platform::isStrictlyInside(location, walked.location)) return false;
  const auto& leftOut = walked.root.leftOut;
  auto folder = walked.root.path;
  for (const auto& name : location.lexically_relative(walked.location)) {
    folder /= name;
    if (platform::isHiddenName(name.native()) || SafetyPolicy::isCacheFolderName(name.native()) ||
        std::find(leftOut.begin(), leftOut.end(), folder) != leftOut.end()) {
      return false;
    }
  }
  return true;
}

}  // namespace

ContentFolders::ContentFolders(const std::filesystem::path& home)
    : ContentFolders(home, contentFolders(macOSLayout(), BaseFolders::inHome(home))) {}

std::vector<ContentRoot> contentRoots(const platform::FileSystem& fs, const ContentFolders& content) {
  // The walks never follow a link below a content folder, so two of them meet only where the
  // folders themselves lead to the same place or one into the other.
  std::vector<PlacedRoot> placed;
  for (const auto& path : content.folders) {
    const auto status = fs.status(path, platform::FollowLinks::yes);
    if (!status) continue;
    const auto location = platform::resolvedPath(fs, path);
    PlacedRoot root{{path, {}, location, platform::MountIdentity::of(*status)}, location, status->device, status->inode};
    if (content.neverTouch.isInsidePlace(path.native()) || content.neverTouch.isInsidePlace(root.location.native())) {
      continue;
    }
    const bool walkedAlready = std::any_of(placed.begin(), placed.end(), [&](const PlacedRoot& earlier) {
      return (earlier.device == root.device && earlier.inode == root.inode) || walkReaches(earlier, root.location);
    });
    if (walkedAlready) continue;
    for (const auto& earlier : placed) {
      if (platform::isStrictlyInside(earlier.location, root.location)) {
        root.root.leftOut.push_back(path / earlier.location.lexically_relative(root.location));
      }
    }
    placed.push_back(std::move(root));
  }
  std::vector<ContentRoot> roots;
  for (auto& root : placed) roots.push_back(std::move(root.root));
  return roots;
}

namespace {

// The folders that the walks leave out: those an earlier content folder's walk has been in, as
// the walks spell them, and the protected places.
struct LeftOutFolders {
  std::vector<std::string> walkedAlready;
  const NeverTouchList& neverTouch;
};

bool isLeftOut(const LeftOutFolders& folders, std::string_view folder) {
  const auto& walked = folders.walkedAlready;
  return std::find(walked.begin(), walked.end(), folder) != walked.end() || folders.neverTouch.isInsidePlace(folder);
}

// The roots of the file systems mounted below the content folders, as the walk meets files on
// them. Each folder of a mount is looked at once, and knows the root of its mount from then on. A
// mount that shows a protected place, or a folder in one (a folder of the home bound below a
// content folder), hands out none of its files.
class MountedRoots {
 public:
  MountedRoots(const platform::FileSystem& fs, const NeverTouchList& neverTouch) : fs_(fs), neverTouch_(neverTouch) {}

  // The root the file `path`, found below `root` as `status`, is shown from (see forEachContentFile);
  // none when the file lies on a mount that shows a protected place.
  const ContentRoot* rootOf(const ContentRoot& root, const std::filesystem::path& path,
                            const platform::FileStatus& status) {
    if (root.mount.holds(status)) return &root;
    // The folders between the file and its mount's root, nearest first, and what that root is.
    std::vector<std::string> between;
    std::optional<const ContentRoot*> found;
    for (auto folder = path.parent_path(); platform::isStrictlyInside(folder, root.path); folder = folder.parent_path()) {
      if (const auto known = byFolder_.find(folder.native()); known != byFolder_.end()) {
        found = known->second;
        break;
      }
      const auto folderStatus = fs_.status(folder, platform::FollowLinks::no);
      // A folder that is not on the file's mount any more, or no folder: the mount moved meanwhile.
      if (!folderStatus || folderStatus->type != platform::FileType::directory ||
          !platform::MountIdentity::of(*folderStatus).holds(status)) {
        break;
      }
      between.push_back(folder.native());
      if (folderStatus->mountRoot) {
        found = protectedMount(folder, *folderStatus)
                    ? nullptr
                    : &mounts_.emplace_back(ContentRoot{folder, {}, root.location / folder.lexically_relative(root.path),
                                                        platform::MountIdentity::of(*folderStatus), true});
        break;
      }
    }
    if (!found) return &root;
    for (auto& folder : between) byFolder_.emplace(std::move(folder), *found);
    if (*found == nullptr) return nullptr;
    return (*found)->mount.holds(status) ? *found : &root;
  }

 private:
  // True when the mount whose root the walk found at `folder`, looked at as `status`, shows a
  // protected place or a folder in one, by any of the paths its disk's mounts give that folder.
  bool protectedMount(const std::filesystem::path& folder, const platform::FileStatus& status) {
    if (!mountTable_) mountTable_ = platform::readMounts(fs_, platform::kMountInfoFile);
    return neverTouch_.protectsThroughMounts(platform::standardPath(folder), status, *mountTable_);
  }

  const platform::FileSystem& fs_;
  const NeverTouchList& neverTouch_;
  std::optional<std::vector<platform::Mount>> mountTable_;  // read when the first mount is met
  std::deque<ContentRoot> mounts_;  // grown at the end only: the folders hold their roots by address
  // Each folder looked at, with the root of its mount (none for a mount that hands out nothing).
  std::unordered_map<std::string, const ContentRoot*> byFolder_;
};

// Runs a tree walk with the given visitor and stop token.
using TreeWalk = std::function<void(const platform::WalkVisitor& visitor, std::stop_token walkerStop)>;

// The content walk's own rules around a tree walk: hidden entries skipped, cache folders and the
// left-out folders pruned, the caller's request looked at every `cancellationInterval` entries.
// Each rule looks at an entry's own name below its content folder: what lies above the content
// folder (a home below a folder named cache) never counts, and an entry below a pruned folder is
// never met.
bool walkWithRules(const TreeWalk& treeWalk, const LeftOutFolders& leftOut, const ContentRoot& root,
                   const Visitor& visit, const std::stop_token& stop) {
  // The tree walker stops at its own token; it is raised only at the checkpoints below, so the
  // caller's request is looked at every `cancellationInterval` entries and nowhere else.
  std::stop_source walkerStop;
  long long counted = 0;
  bool cancelled = false;
  const platform::WalkVisitor visitor = [&](const std::filesystem::path& path, const platform::FileStatus& status) {
    // Hidden entries are never met at all, so they do not count either. (The walks hand out
    // paths without a trailing separator: the name is what follows the last one.)
    const std::string_view text = path.native();
    const std::string_view name = text.substr(text.rfind('/') + 1);
    if (platform::isHiddenName(name)) return platform::WalkAction::skip;
    if (++counted % cancellationInterval == 0 && stop.stop_requested()) {
      cancelled = true;
      walkerStop.request_stop();
      return platform::WalkAction::skip;
    }
    if (SafetyPolicy::isCacheFolderName(name)) return platform::WalkAction::skip;
    if (status.type == platform::FileType::directory && isLeftOut(leftOut, text)) return platform::WalkAction::skip;
    visit(path, status, root);
    return platform::WalkAction::enter;
  };
  treeWalk(visitor, walkerStop.get_token());
  return !cancelled;
}

// The parallel listing leaves hidden entries out and does not enter cache folders, exactly what
// the rules skip. The caller's request does not end the listing: the visit goes on to its next
// checkpoint as the serial walk does, and every folder it meets on the way must be listed in
// full. The listing ends with the walk.
platform::ParallelWalkOptions parallelOptions() {
  platform::ParallelWalkOptions options;
  options.skipHiddenEntries = true;
  return options;
}

}  // namespace

bool forEachContentFile(const platform::FileSystem& fs, const ContentFolders& content, const Visitor& visit,
                        std::stop_token stop, ScanStrategy strategy, const LargeFileListedHandler& early) {
  const auto walked = contentRoots(fs, content);
  std::vector<std::filesystem::path> roots;
  LeftOutFolders leftOut{{}, content.neverTouch};
  for (const auto& root : walked) {
    roots.push_back(root.path);
    for (const auto& folder : root.leftOut) leftOut.walkedAlready.push_back(folder.native());
  }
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
    listing.emplace(
        roots,
        [leftOut](const std::filesystem::path& folder) {
          return !SafetyPolicy::isCacheFolderName(platform::lastComponent(folder)) &&
                 !isLeftOut(leftOut, folder.native());
        },
        options);
  }
  // Files met so far that have more than one name.
  std::set<std::pair<std::uint64_t, std::uint64_t>> seenLinkedFiles;
  MountedRoots mounted(fs, content.neverTouch);
  const Visitor contentFile = [&](const std::filesystem::path& path, const platform::FileStatus& status,
                                  const ContentRoot& root) {
    if (!SafetyPolicy::isStorageContentPath(path, content.home)) return;
    if (status.type != platform::FileType::regular) return;
    if (status.linkCount > 1 && !seenLinkedFiles.emplace(status.device, status.inode).second) return;
    if (const auto* shownFrom = mounted.rootOf(root, path, status)) visit(path, status, *shownFrom);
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
        leftOut, walked[i], contentFile, stop);
    if (!complete) return false;
  }
  return true;
}

platform::ShownEntry shownEntry(const ContentRoot& root, const std::filesystem::path& path,
                                const platform::EntryIdentity& identity) {
  return {root.location, path.lexically_relative(root.path), identity,
          root.mountRoot ? std::optional(root.mount) : std::nullopt};
}

}  // namespace morvantide::engine::ContentWalk
