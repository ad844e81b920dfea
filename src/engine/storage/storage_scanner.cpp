#include "engine/storage/storage_scanner.h"

#include <algorithm>
#include <utility>

#include "engine/common/locations.h"
#include "engine/common/never_touch_list.h"
#include "engine/common/safety_policy.h"
#include "engine/storage/content_walk.h"
#include "engine/storage/duplicate_search.h"
#include "platform/page_buffer.h"
#include "platform/parallel_tree_walker.h"
#include "platform/paths.h"
#include "platform/tree_walker.h"

namespace morvantide::engine {
namespace {


template <typename T>
void sortLargestFirstAndCut(std::vector<T>& values, std::size_t limit) {
  std::stable_sort(values.begin(), values.end(), [](const T& a, const T& b) { return a.sizeBytes > b.sizeBytes; });
  if (values.size() > limit) values.erase(values.begin() + static_cast<std::ptrdiff_t>(limit), values.end());
}

}  // namespace

StorageScanner::StorageScanner(const platform::FileSystem& fs, const platform::Environment& env,
                               platform::DefaultsStore& defaults, platform::Trash& trash, platform::AuditLog& log,
                               ScanStrategy strategy, const LocationProfile& profile)
    : home_(platform::standardPath(env.homeDirectory())),
      fs_(fs),
      env_(env),
      profile_(profile),
      strategy_(strategy),
      cache_(defaults, fs, env),
      trash_(trash),
      logger_(log) {}

ContentWalk::ContentFolders StorageScanner::contentFolders() const {
  const auto bases = BaseFolders::of(fs_, env_, profile_);
  return {home_, engine::contentFolders(profile_, bases), NeverTouchList(profile_, bases, fs_)};
}

StorageScanner::TopLevelFolders StorageScanner::largestTopLevelFolders(std::size_t limit, std::stop_token stop,
                                                                      Sizes sizes) {
  std::lock_guard lock(mutex_);
  const auto cachedSize = [&](const std::filesystem::path& url) -> std::optional<std::int64_t> {
    if (sizes == Sizes::measuredAfresh) return std::nullopt;
    return cache_.cachedSize(url);
  };
  TopLevelFolders result;
  auto children = fs_.list(home_);
  if (!children) return result;
  std::vector<std::filesystem::path> urls;
  const auto& shown = profile_.shownHiddenEntries;
  for (const auto& child : *children) {
    if (platform::isHiddenName(child.name) && std::find(shown.begin(), shown.end(), child.name) == shown.end()) continue;
    auto url = home_ / child.name;
    if (SafetyPolicy::isStorageContentPath(url, home_)) urls.push_back(std::move(url));
  }
  // The parallel strategy measures every entry without a valid cached size up front, all at once
  // on a shared queue of folders, and then takes the entries in the same order with the same
  // checks as the serial one, which measures each entry when it comes to it.
  const bool parallel = strategy_ == ScanStrategy::parallel;
  std::vector<std::optional<std::int64_t>> cached;
  std::vector<platform::TreeSize> measuredUpFront;
  if (parallel) {
    std::vector<std::filesystem::path> uncached;
    for (const auto& url : urls) {
      cached.push_back(cachedSize(url));
      if (!cached.back()) uncached.push_back(url);
    }
    measuredUpFront = platform::allocatedTreeSizesInParallel(uncached, 0, stop);
  }
  std::size_t nextMeasured = 0;
  for (std::size_t i = 0; i < urls.size(); ++i) {
    const auto& url = urls[i];
    if (stop.stop_requested()) {
      result.complete = false;
      break;
    }
    std::optional<std::int64_t> size = parallel ? cached[i] : cachedSize(url);
    if (!size) {
      const platform::TreeSize measured =
          parallel ? measuredUpFront[nextMeasured++] : platform::allocatedTreeSize(fs_, url, stop);
      if (!measured.complete) {
        // A part of a folder is not its size: neither listed nor remembered. The entries after it
        // are still taken: a folder left unread for want of descriptors does not end the listing.
        result.complete = false;
        continue;
      }
      size = measured.bytes;
      cache_.store(url, *size);
    }
    if (*size >= 1) result.folders.emplace_back(url, *size);
  }
  sortLargestFirstAndCut(result.folders, limit);
  return result;
}

std::vector<LargeFile> StorageScanner::largestFiles(std::int64_t minSizeBytes, std::size_t limit,
                                                    std::stop_token stop) {
  std::lock_guard lock(mutex_);
  std::vector<LargeFile> found;
  ContentWalk::forEachContentFile(
      fs_, contentFolders(),
      [&](const std::filesystem::path& path, const platform::FileStatus& status) {
        if (status.size >= minSizeBytes) found.emplace_back(path, status.size);
      },
      stop, strategy_);
  sortLargestFirstAndCut(found, limit);
  return found;
}

std::vector<DuplicateGroup> StorageScanner::findDuplicates(std::int64_t maxGroups,
                                                           const DuplicateProgressHandler& onProgress,
                                                           std::stop_token stop) {
  std::lock_guard lock(mutex_);
  return DuplicateFinder(fs_, contentFolders(), strategy_).findDuplicates(maxGroups, onProgress, std::move(stop));
}

DuplicateGroups StorageScanner::searchDuplicates(std::int64_t maxGroups, const DuplicateProgressHandler& onProgress,
                                                 std::stop_token stop) {
  std::lock_guard lock(mutex_);
  return DuplicateFinder(fs_, contentFolders(), strategy_).search(maxGroups, onProgress, std::move(stop));
}

std::vector<std::filesystem::path> StorageScanner::trash(const std::vector<std::filesystem::path>& urls,
                                                         std::string_view source, const MovedCallback& onMoved) {
  std::lock_guard lock(mutex_);
  std::vector<std::filesystem::path> notMoved;
  if (urls.empty()) return notMoved;
  const NeverTouchList neverTouch(profile_, BaseFolders::of(fs_, env_, profile_), fs_);
  for (std::size_t index = 0; index < urls.size(); ++index) {
    if (!trashOne(urls[index], source, neverTouch)) {
      notMoved.push_back(urls[index]);
    } else if (onMoved) {
      onMoved(index);
    }
  }
  return notMoved;
}

bool StorageScanner::trashOne(const std::filesystem::path& url, std::string_view source,
                              const NeverTouchList& neverTouch) {
  const std::string shown = url.string();
  // The place that passed the gate is the one moved: a ".." after a link, or a folder made a
  // link since, would otherwise lead the move somewhere else than the gate looked.
  const auto gated = SafetyPolicy::storageContentMove(fs_, url, home_, neverTouch);
  if (!gated) {
    logger_.record(source, shown, 0, CleanOutcome::blocked);
    return false;
  }
  // The size is read before the move; a folder has no logical size of its own and logs 0.
  std::int64_t size = 0;
  if (auto status = fs_.status(*gated, platform::FollowLinks::no);
      status && status->type != platform::FileType::directory) {
    size = status->size;
  }
  if (!trash_.moveToTrash(*gated)) {
    logger_.record(source, shown, 0, CleanOutcome::failed);
    return false;
  }
  logger_.record(source, shown, size, CleanOutcome::trashed);
  return true;
}

std::vector<CopyFate> StorageScanner::trashDuplicates(const std::vector<DuplicateMoveGroup>& groups,
                                                      std::string_view source, const DuplicateMoveProgress& onProgress,
                                                      std::stop_token stop) {
  std::lock_guard lock(mutex_);
  std::vector<CopyFate> fates;
  if (groups.empty()) return fates;
  fates.reserve(copyCount(groups));
  const NeverTouchList neverTouch(profile_, BaseFolders::of(fs_, env_, profile_), fs_);
  Sha256 hasher;
  platform::PageBuffer buffer(duplicate_search::readBufferBytes);
  for (const auto& group : groups) {
    // The check comes just before the group's copies go, so that it sees the disk as it is then.
    const auto problem =
        stop.stop_requested() ? std::nullopt : checkKeptCopies(fs_, group, hasher, buffer.bytes(), stop);
    for (std::size_t k = 0; k < group.copies.size(); ++k) {
      const auto copy = group.copies[k];
      auto fate = CopyFate::notReached;
      if (stop.stop_requested()) {
        // Left where it is, unlogged: nothing was tried.
      } else if (problem) {
        fate = *problem;
        logger_.record(source, copy, 0, CleanOutcome::blocked, keptCopyDetail(fate));
      } else {
        fate = trashOne(std::filesystem::path(copy), source, neverTouch) ? CopyFate::moved : CopyFate::failed;
      }
      fates.push_back(fate);
      if (onProgress) onProgress(group, k, fate);
    }
  }
  return fates;
}

}  // namespace morvantide::engine
