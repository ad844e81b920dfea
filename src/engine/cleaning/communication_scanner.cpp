#include "engine/cleaning/communication_scanner.h"

#include <chrono>

#include "engine/common/locations.h"
#include "platform/paths.h"
#include "platform/tree_walker.h"

namespace morvantide::engine {
namespace {

// What moving the file looked at as `status` gives back: nothing while it has another name, which
// keeps its data on the disk.
std::int64_t freedByMoving(const platform::FileStatus& status) { return status.linkCount > 1 ? 0 : status.size; }

// The item for the entry at `path` below `folder` (as `resolvedFolder` really lies) with `status`:
// what a clean moves is that very entry, reached from the folder down.
CleanableItem shownItem(const std::filesystem::path& folder, const std::filesystem::path& resolvedFolder,
                        const std::filesystem::path& path, const platform::FileStatus& status, CleanCategory category) {
  CleanableItem item(path, category, freedByMoving(status));
  item.shown = platform::ShownEntry{resolvedFolder, path.lexically_relative(folder), platform::EntryIdentity::of(status)};
  return item;
}

}  // namespace

CommunicationScanner::CommunicationScanner(const platform::FileSystem& fs, const platform::Environment& env,
                                           const LocationProfile& profile)
    : fs_(fs), env_(env), profile_(profile), home_(platform::standardPath(env.homeDirectory())) {}

std::vector<CleanableItem> CommunicationScanner::mailAttachments(std::int64_t minBytes, std::stop_token stop) {
  std::lock_guard lock(mutex_);
  if (!profile_.mail) return {};
  const auto located = locate(BaseFolders::of(fs_, env_, profile_), *profile_.mail);
  if (!located) return {};
  const auto mailRoot = platform::standardPath(*located);
  auto children = fs_.list(mailRoot);
  if (!children) return {};
  std::vector<CleanableItem> found;
  for (const auto& child : *children) {
    if (stop.stop_requested()) break;
    if (platform::isHiddenName(child.name)) continue;
    const auto path = mailRoot / child.name;
    // Only real folders are walked: files lying in the Mail folder itself, and links, are not.
    auto status = fs_.status(path, platform::FollowLinks::no);
    if (!status || status->type != platform::FileType::directory) continue;
    collectLargeFiles(mailRoot, path, CleanCategory::mailAttachments, minBytes, found, mailLimit, stop);
  }
  sortLargestFirst(found);
  return found;
}

void CommunicationScanner::collectLargeFiles(const std::filesystem::path& base, const std::filesystem::path& under,
                                             CleanCategory category, std::int64_t minBytes,
                                             std::vector<CleanableItem>& into, std::size_t limit,
                                             std::stop_token stop) const {
  if (into.size() >= limit) return;
  const auto resolvedBase = platform::resolvedPath(fs_, base);
  // The walk ends when the caller cancels or when the list is full.
  std::stop_source done;
  std::stop_callback forward(stop, [&done] { done.request_stop(); });
  platform::walkTree(
      fs_, under,
      [&](const std::filesystem::path& path, const platform::FileStatus& status) {
        if (platform::isHiddenName(path.filename().native())) return platform::WalkAction::skip;
        if (status.type != platform::FileType::regular || freedByMoving(status) < minBytes) {
          return platform::WalkAction::enter;
        }
        if (!platform::isStrictlyInside(path, home_)) return platform::WalkAction::enter;
        into.push_back(shownItem(base, resolvedBase, path, status, category));
        if (into.size() >= limit) done.request_stop();
        return platform::WalkAction::enter;
      },
      done.get_token());
}

std::vector<CleanableItem> CommunicationScanner::downloadsClutter(std::int64_t minBytes, int olderThanDays,
                                                                  std::stop_token stop) {
  std::lock_guard lock(mutex_);
  const auto located = locate(BaseFolders::of(fs_, env_, profile_), profile_.downloads);
  if (!located) return {};
  const auto downloads = platform::standardPath(*located);
  // xdg-user-dirs points a switched-off folder at home: home's own files are no downloads.
  if (downloads == home_ || !platform::exists(fs_, downloads)) return {};
  const std::chrono::duration<double> back(static_cast<double>(olderThanDays) * -24.0 * 3600.0);
  const auto cutoff = env_.now() + std::chrono::duration_cast<platform::SystemTime::duration>(back);
  auto children = fs_.list(downloads);
  if (!children) return {};
  const auto resolvedDownloads = platform::resolvedPath(fs_, downloads);
  std::vector<CleanableItem> found;
  for (const auto& child : *children) {
    if (stop.stop_requested()) break;
    if (platform::isHiddenName(child.name)) continue;
    const auto path = downloads / child.name;
    if (!platform::isStrictlyInside(path, home_)) continue;
    // Folders are neither entered nor counted, and a link is never taken for its target.
    auto status = fs_.status(path, platform::FollowLinks::no);
    if (!status || status->type != platform::FileType::regular) continue;
    if (freedByMoving(*status) < minBytes) continue;
    if (!(status->modified < cutoff)) continue;
    found.push_back(shownItem(downloads, resolvedDownloads, path, *status, CleanCategory::downloadsClutter));
  }
  sortLargestFirst(found);
  return found;
}

}  // namespace morvantide::engine
