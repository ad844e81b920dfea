#include "engine/storage/storage_scanner.h"

#include <algorithm>
#include <cerrno>
#include <functional>
#include <memory>
#include <optional>
#include <utility>

#include "core/saturating_sum.h"
#include "engine/common/locations.h"
#include "engine/common/never_touch_list.h"
#include "engine/common/safety_policy.h"
#include "engine/storage/content_walk.h"
#include "engine/storage/duplicate_search.h"
#include "platform/page_buffer.h"
#include "platform/parallel_tree_walker.h"
#include "platform/paths.h"
#include "platform/resolved_folders.h"
#include "platform/tree_walker.h"

namespace morvantide::engine {
namespace {

template <typename T>
void sortLargestFirstAndCut(std::vector<T>& values, std::size_t limit) {
  std::stable_sort(values.begin(), values.end(), [](const T& a, const T& b) { return a.sizeBytes > b.sizeBytes; });
  if (values.size() > limit) values.erase(values.begin() + static_cast<std::ptrdiff_t>(limit), values.end());
}

// What became of a copy that the home-folder gate and the Trash dealt with.
CopyFate fateOf(CleanOutcome outcome) {
  switch (outcome) {
    case CleanOutcome::trashed:
      return CopyFate::moved;
    case CleanOutcome::skipped:
      return CopyFate::changed;
    case CleanOutcome::blocked:
    case CleanOutcome::failed:
      break;
  }
  return CopyFate::failed;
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
  if (stop.stop_requested()) {
    result.complete = false;
    return result;
  }
  auto children = fs_.list(home_);
  if (!children) return result;
  // Every entry of the home folder, hidden ones included, then the named places that lie deeper
  // down, each measured on its own and taken out of the entry that holds it.
  std::vector<HomeEntry> entries;
  for (const auto& child : *children) {
    auto url = home_ / child.name;
    if (!SafetyPolicy::isStorageContentPath(url, home_)) continue;
    const auto kind = platform::isHiddenName(child.name) ? HomeEntryKind::hidden : HomeEntryKind::visible;
    entries.push_back(HomeEntry{std::move(url), kind, std::nullopt, std::nullopt});
  }
  for (auto& place : namedPlaces()) {
    const auto top = home_ / *place.url.lexically_relative(home_).begin();
    const auto holder = std::find_if(entries.begin(), entries.end(), [&](const HomeEntry& e) { return e.url == top; });
    if (holder == entries.end()) continue;
    if (place.url == top) {
      holder->kind = place.kind;
    } else {
      place.holder = static_cast<std::size_t>(holder - entries.begin());
      entries.push_back(std::move(place));
    }
  }
  // Every entry without a valid cached size is measured up front, in one walk: a file that two
  // entries share, or a folder that a mount shows in both, then counts in the first of them
  // only, so that the sizes add up to what du counts for the home folder. A named place is
  // measured within the walk of the entry that holds it.
  std::vector<std::optional<std::int64_t>> cached;
  std::vector<std::filesystem::path> uncached;
  for (const auto& entry : entries) {
    cached.push_back(cachedSize(entry.url));
    if (!cached.back()) uncached.push_back(entry.url);
  }
  constexpr auto rule = platform::SizeRule::diskUsage;
  constexpr auto shared = platform::SharedContent::countedOnce;
  const auto measured = strategy_ == ScanStrategy::parallel
                            ? platform::allocatedTreeSizesInParallel(uncached, 0, stop, rule, shared)
                            : platform::allocatedTreeSizes(fs_, uncached, stop, rule, shared);
  result.complete = !stop.stop_requested();
  std::vector<std::pair<std::filesystem::path, std::int64_t>> fresh;
  for (std::size_t i = 0, next = 0; i < entries.size(); ++i) {
    std::optional<std::int64_t> size = cached[i];
    if (!size) {
      const platform::TreeSize& tree = measured[next++];
      if (!tree.complete) {
        // A part of a folder is not its size: neither listed nor remembered. The entries after it
        // are still taken: a folder left unread for want of descriptors does not end the listing.
        result.complete = false;
        continue;
      }
      size = tree.bytes;
      fresh.emplace_back(entries[i].url, *size);
    }
    entries[i].size = *size;
  }
  // One write for all: each would make the store's file durable anew.
  cache_.store(fresh);
  result.folders = sizesOfHome(entries);
  sortLargestFirstAndCut(result.folders, limit);
  return result;
}

std::vector<StorageScanner::HomeEntry> StorageScanner::namedPlaces() const {
  const auto bases = BaseFolders::of(fs_, env_, profile_);
  std::vector<HomeEntry> places;
  const auto add = [&](const std::vector<Location>& locations, HomeEntryKind kind) {
    for (const auto& location : locations) {
      const auto path = locate(bases, location);
      // Only a folder that the walk of its home entry meets: inside home, reached through
      // folders alone. A place that a link leads to is counted where the link is, as the link.
      if (!path || !platform::isStrictlyInside(*path, home_)) continue;
      auto url = platform::standardPath(*path);
      bool reached = true;
      for (auto folder = url; reached && folder != home_; folder = folder.parent_path()) {
        const auto status = fs_.status(folder, platform::FollowLinks::no);
        reached = status && status->type == platform::FileType::directory;
      }
      // One place inside another would be taken out twice.
      const bool nested = std::any_of(places.begin(), places.end(), [&](const HomeEntry& other) {
        return platform::isSameOrInside(url, other.url) || platform::isSameOrInside(other.url, url);
      });
      if (reached && !nested) places.push_back(HomeEntry{std::move(url), kind, std::nullopt, std::nullopt});
    }
  };
  add(profile_.trashFolders, HomeEntryKind::trash);
  add(profile_.ownFolders, HomeEntryKind::ours);
  return places;
}

std::vector<FolderSize> StorageScanner::sizesOfHome(const std::vector<HomeEntry>& entries) const {
  std::vector<std::optional<std::int64_t>> shown(entries.size());
  for (std::size_t i = 0; i < entries.size(); ++i) shown[i] = entries[i].size;
  // A place measured on its own leaves the entry that holds it; one that was not measured stays
  // in it, and so does everything when the holder was not measured.
  for (std::size_t i = 0; i < entries.size(); ++i) {
    const auto holder = entries[i].holder;
    if (!holder) continue;
    if (shown[i] && shown[*holder]) {
      *shown[*holder] = std::max<std::int64_t>(0, *shown[*holder] - *shown[i]);
    } else {
      shown[i].reset();
    }
  }
  std::vector<FolderSize> folders;
  std::optional<FolderSize> ours;
  std::int64_t smallHiddenBytes = 0;
  std::vector<FolderSize> smallHidden;
  for (std::size_t i = 0; i < entries.size(); ++i) {
    const auto& entry = entries[i];
    if (!shown[i] || *shown[i] < 1) continue;
    const std::int64_t size = *shown[i];
    if (entry.kind == HomeEntryKind::ours) {
      // Our folders are one entry, shown where the first of them lies.
      if (ours) {
        ours->sizeBytes = saturatingAdd(ours->sizeBytes, size);
      } else {
        ours.emplace(entry.url, size, HomeEntryKind::ours);
      }
    } else if (entry.kind == HomeEntryKind::hidden && size < smallHiddenFileBytes && !isFolder(entry.url)) {
      smallHidden.emplace_back(entry.url, size, HomeEntryKind::hidden);
      smallHiddenBytes = saturatingAdd(smallHiddenBytes, size);
    } else {
      folders.emplace_back(entry.url, size, entry.kind);
    }
  }
  if (ours) folders.push_back(std::move(*ours));
  // One small hidden file is shown as itself; several are one entry.
  if (smallHidden.size() == 1) folders.push_back(std::move(smallHidden.front()));
  if (smallHidden.size() > 1) folders.emplace_back(home_, smallHiddenBytes, HomeEntryKind::otherHiddenFiles);
  return folders;
}

bool StorageScanner::isFolder(const std::filesystem::path& url) const {
  const auto status = fs_.status(url, platform::FollowLinks::no);
  return status && status->type == platform::FileType::directory;
}

std::vector<LargeFile> StorageScanner::largestFiles(std::int64_t minSizeBytes, std::size_t limit,
                                                    std::stop_token stop) {
  std::lock_guard lock(mutex_);
  std::vector<LargeFile> found;
  ContentWalk::forEachContentFile(
      fs_, contentFolders(),
      [&](const std::filesystem::path& path, const platform::FileStatus& status, const ContentWalk::ContentRoot& root) {
        if (status.size < minSizeBytes) return;
        found.emplace_back(path, status.size).shown = std::make_shared<const platform::ShownEntry>(
            ContentWalk::shownEntry(root, path, platform::EntryIdentity::of(status)));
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

// Files bound for the Trash, gathered to move together: each judged by the home-folder gate as it
// comes, then moved with the others it let through, then logged and told of in the order they came.
class StorageScanner::TrashBatch {
 public:
  // Told what became of a file: its outcome as logged, or none when it was not reached, and for
  // a move that failed, why.
  using Done = std::function<void(std::optional<CleanOutcome>, std::optional<MoveFailureReason>)>;

  TrashBatch(StorageScanner& scanner, std::string_view source)
      : scanner_(scanner),
        source_(source),
        neverTouch_(scanner.profile_, BaseFolders::of(scanner.fs_, scanner.env_, scanner.profile_), scanner.fs_),
        mounts_(platform::readMounts(scanner.fs_, platform::kMountInfoFile)) {}

  // Adds the file shown by the name `url` and listed as `shown`: only what a walk listed moves,
  // and the gate judges the name it was shown with and the place that is moved, each where it
  // really lies.
  void add(const std::filesystem::path& url, const platform::ShownEntry* shown, Done done) {
    auto& entry =
        entries_.emplace_back(Entry{url.string(), std::nullopt, 0, std::nullopt, {}, std::nullopt, std::move(done)});
    const auto& fs = scanner_.fs_;
    if (!folders_) folders_.emplace(fs);
    if (!shown || !SafetyPolicy::storageContentMove(*folders_, url, scanner_.home_, neverTouch_) ||
        !SafetyPolicy::storageContentMove(*folders_, shown->path(), scanner_.home_, neverTouch_)) {
      entry.outcome = CleanOutcome::blocked;
      return;
    }
    const auto status = fs.status(shown->path(), platform::FollowLinks::no);
    // A folder of a protected place bound below a content folder shows its files there too.
    if (status && neverTouch_.protectsThroughMounts(shown->path(), *status, mounts_)) {
      entry.outcome = CleanOutcome::blocked;
      return;
    }
    // The size is read before the move; a folder has no logical size of its own and logs 0.
    if (status && status->type != platform::FileType::directory) entry.size = status->size;
    entry.moving = *shown;
  }
  // Adds a file that stays, logged as `outcome` with `detail` (none: not reached, not logged).
  void addStaying(const std::filesystem::path& url, std::optional<CleanOutcome> outcome, std::string_view detail,
                  Done done) {
    entries_.push_back(Entry{url.string(), std::nullopt, 0, outcome, detail, std::nullopt, std::move(done)});
  }
  std::size_t size() const { return entries_.size(); }

  // Moves what the gate let through, the very files listed or nothing (one replaced or modified
  // since is no longer what the user chose), and logs and tells of every file in order, each as
  // soon as its move is done. Once `stop` is requested, what is not moved yet stays where it is,
  // unlogged: nothing was tried.
  void moveAll(std::stop_token stop = {}) {
    std::vector<platform::ShownEntry> moving;
    std::vector<std::size_t> movers;
    for (std::size_t i = 0; i < entries_.size(); ++i) {
      if (!entries_[i].moving) continue;
      moving.push_back(*entries_[i].moving);
      movers.push_back(i);
    }
    std::size_t next = 0;
    // Tells of the files before `end` in order.
    const auto tellUpTo = [&](std::size_t end) {
      for (; next < end; ++next) {
        auto& entry = entries_[next];
        if (entry.outcome) {
          const auto size = *entry.outcome == CleanOutcome::trashed ? entry.size : 0;
          auto detail = entry.detail.empty() ? std::nullopt : std::optional(entry.detail);
          if (entry.reason) detail = reasonText(*entry.reason);
          scanner_.logger_.record(source_, entry.name, size, *entry.outcome, detail);
        }
        entry.done(entry.outcome, entry.reason);
      }
    };
    scanner_.trash_.moveEachToTrash(
        moving,
        [&](std::size_t index, const Result<std::filesystem::path>& moved) {
          const auto mover = movers[index];
          auto& entry = entries_[mover];
          if (moved || moved.error().code != ECANCELED) entry.outcome = outcomeOfMove(moved);
          if (entry.outcome == CleanOutcome::failed) entry.reason = failureReasonOf(moved.error(), scanner_.fs_, scanner_.env_, *entry.moving);
          tellUpTo(mover + 1);
        },
        stop);
    tellUpTo(entries_.size());
    entries_.clear();
    folders_.reset();
  }

 private:
  struct Entry {
    std::string name;
    // What moves, once the gate let it through.
    std::optional<platform::ShownEntry> moving;
    std::int64_t size;
    std::optional<CleanOutcome> outcome;
    std::string_view detail;
    std::optional<MoveFailureReason> reason;
    Done done;
  };

  StorageScanner& scanner_;
  std::string_view source_;
  const NeverTouchList neverTouch_;
  // The mounts as the batch began: where else the entries of a disk mounted twice show.
  const std::vector<platform::Mount> mounts_;
  // Where the folders of the files gathered lie, each resolved once until they have moved.
  std::optional<platform::ResolvedFolders> folders_;
  std::vector<Entry> entries_;
};

std::vector<CleanOutcome> StorageScanner::trash(const std::vector<LargeFile>& files, std::string_view source,
                                                const MovedCallback& onMoved, const FailedCallback& onFailed) {
  std::lock_guard lock(mutex_);
  std::vector<CleanOutcome> outcomes;
  if (files.empty()) return outcomes;
  outcomes.reserve(files.size());
  TrashBatch batch(*this, source);
  for (std::size_t index = 0; index < files.size(); ++index) {
    batch.add(files[index].url(), files[index].shown.get(),
              [&, index](std::optional<CleanOutcome> outcome, std::optional<MoveFailureReason> reason) {
                outcomes.push_back(*outcome);
                if (*outcome == CleanOutcome::trashed && onMoved) onMoved(index);
                if (reason && onFailed) onFailed(index, *reason);
              });
    if (batch.size() == kTrashBatch) batch.moveAll();
  }
  batch.moveAll();
  return outcomes;
}

std::vector<CopyFate> StorageScanner::trashDuplicates(const std::vector<DuplicateMoveGroup>& groups,
                                                      std::string_view source, const DuplicateMoveProgress& onProgress,
                                                      std::stop_token stop) {
  std::lock_guard lock(mutex_);
  std::vector<CopyFate> fates;
  if (groups.empty()) return fates;
  fates.reserve(copyCount(groups));
  TrashBatch batch(*this, source);
  // The bytes of the copies that stay read for the groups of the batch: a batch goes before that
  // reading would put much time between a group's check and the move of its copies.
  std::int64_t checkedBytes = 0;
  Sha256 hasher;
  platform::PageBuffer buffer(duplicate_search::readBufferBytes);
  for (const auto& group : groups) {
    if (batch.size() >= kTrashBatch || checkedBytes + group.length > kCheckedBytesPerBatch) {
      batch.moveAll(stop);
      checkedBytes = 0;
    }
    // The check comes just before the group's copies go, so that it sees the disk as it is then.
    const auto problem =
        stop.stop_requested() ? std::nullopt : checkKeptCopies(fs_, group, hasher, buffer.bytes(), stop);
    checkedBytes += group.length;
    for (std::size_t k = 0; k < group.copies.size(); ++k) {
      const auto copy = std::filesystem::path(group.copies[k]);
      auto told = [&, k, problem](std::optional<CleanOutcome> outcome, std::optional<MoveFailureReason> why) {
        const auto fate = !outcome ? CopyFate::notReached : problem ? *problem : fateOf(*outcome);
        fates.push_back(fate);
        if (onProgress) onProgress(group, k, fate, why);
      };
      if (stop.stop_requested()) {
        // Left where it is, unlogged: nothing was tried.
        batch.addStaying(copy, std::nullopt, {}, std::move(told));
      } else if (problem) {
        batch.addStaying(copy, CleanOutcome::blocked, keptCopyDetail(*problem), std::move(told));
      } else {
        const auto shown = k < group.shown.size() ? group.shown[k] : std::nullopt;
        batch.add(copy, shown ? &*shown : nullptr, std::move(told));
      }
    }
  }
  batch.moveAll(stop);
  return fates;
}

}  // namespace morvantide::engine
