#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <limits>
#include <mutex>
#include <optional>
#include <stop_token>
#include <string>
#include <string_view>
#include <vector>

#include "engine/common/clean_operation_logger.h"
#include "engine/common/location_profile.h"
#include "engine/common/never_touch_list.h"
#include "engine/storage/content_walk.h"
#include "engine/storage/duplicate_finder.h"
#include "engine/storage/duplicate_move.h"
#include "engine/storage/folder_size_cache.h"
#include "engine/storage/scan_strategy.h"
#include "engine/storage/storage_results.h"
#include "platform/audit_log.h"
#include "platform/defaults_store.h"
#include "platform/environment.h"
#include "platform/file_system.h"
#include "platform/trash.h"

namespace morvantide::engine {

// Shows where the space of the home folder went: measures the entries directly in it, finds
// the largest files and the duplicate files of the content folders, and moves files the user
// picked to the Trash through the home-folder gate, logging every outcome. It never deletes;
// besides the Trash, it writes only the folder-size cache. Each public operation holds the
// instance's lock for its whole run, so the calls of one scanner run one after another.
class StorageScanner {
 public:
  using FolderSize = engine::FolderSize;
  using LargeFile = engine::LargeFile;
  using DuplicateGroup = engine::DuplicateGroup;
  using DuplicateScanProgress = engine::DuplicateScanProgress;

  // The measured entries of the home folder. `complete` is false when the measurement was
  // cancelled: the list is then partial and must not be recorded as the day's sizes.
  struct TopLevelFolders {
    std::vector<FolderSize> folders;
    bool complete = true;
  };

  static constexpr std::size_t defaultTopLevelLimit = 12;
  static constexpr std::size_t everyEntry = std::numeric_limits<std::size_t>::max();
  // A hidden file of the home folder below this size is shown among the other hidden files.
  static constexpr std::int64_t smallHiddenFileBytes = 1'000'000;
  static constexpr std::int64_t defaultMinSizeBytes = 100'000'000;
  static constexpr std::size_t defaultLargeFileLimit = 50;
  static constexpr std::int64_t defaultMaxGroups = 100;

  // Measures the environment's home folder; the content folders, the hidden entries shown and
  // the never-touch list of moves are those of `profile`. Both strategies give the same results;
  // `parallel` reads the machine's own file system directly and passes `fs` by for its walks, so
  // whoever builds the scanner on another file system (a fake in a test) chooses `serial`.
  StorageScanner(const platform::FileSystem& fs, const platform::Environment& env, platform::DefaultsStore& defaults,
                 platform::Trash& trash, platform::AuditLog& log, ScanStrategy strategy,
                 const LocationProfile& profile = macOSLayout());

  const std::filesystem::path& home() const { return home_; }

  // Where the sizes of the home folder's entries come from.
  enum class Sizes {
    // A size measured within the hour, while the entry's modification date is unchanged (which
    // says nothing of changes deeper down), else a new measurement.
    cachedWithinTheHour,
    // Every entry walked anew: what the user asks for when asking again.
    measuredAfresh,
  };

  // Every entry directly in home, hidden ones included, with the space it takes on disk as du
  // counts it (folders walked in full, their own blocks and hidden entries included, a file with
  // several names once, links never followed; a file with names in several entries, or a folder
  // that a mount shows again, counts in the first of them only), largest first, equal sizes in listing order,
  // entries of size 0 left out, at most `limit`. The Trash and our own folders are entries of
  // their own, taken out of the entry that holds them; hidden files under smallHiddenFileBytes
  // are one entry when there are several. Without a limit the sizes add up to the home folder's.
  // Sizes come as `sizes` says; a new measurement is stored in the cache. On cancellation the
  // entries measured so far are returned with `complete` false; an entry whose walk was cut
  // short is neither listed nor cached.
  TopLevelFolders largestTopLevelFolders(std::size_t limit = defaultTopLevelLimit, std::stop_token stop = {},
                                         Sizes sizes = Sizes::cachedWithinTheHour);

  // The regular files of the content folders of at least `minSizeBytes` (logical length),
  // largest first, equal sizes in walk order, at most `limit`. A file with several names, or
  // reached through two content folders that lead to one place, is listed once, under the first
  // name walked. On cancellation: the files found so far.
  std::vector<LargeFile> largestFiles(std::int64_t minSizeBytes = defaultMinSizeBytes,
                                      std::size_t limit = defaultLargeFileLimit, std::stop_token stop = {});

  // The duplicate groups of the content folders (see DuplicateFinder::findDuplicates).
  std::vector<DuplicateGroup> findDuplicates(std::int64_t maxGroups = defaultMaxGroups,
                                             const DuplicateProgressHandler& onProgress = {},
                                             std::stop_token stop = {});
  // The same, saying as well whether the search stopped at `maxGroups` (see DuplicateFinder::search).
  DuplicateGroups searchDuplicates(std::int64_t maxGroups, const DuplicateProgressHandler& onProgress = {},
                                   std::stop_token stop = {});

  // Told the position in the input of each file once it moved to the Trash (with its batch).
  using MovedCallback = std::function<void(std::size_t index)>;
  // Told the position in the input of each file whose move failed, and why.
  using FailedCallback = std::function<void(std::size_t index, MoveFailureReason reason)>;

  // Moves each file that a walk listed to the Trash, the very file it listed or nothing, and logs
  // one line per file under `source`: "trashed" with its logical size, "skipped" when it is no
  // longer the file listed (replaced, modified since, or gone), "blocked" (no file a walk listed,
  // outside home, or protected by the layout's never-touch list) or "failed" with 0 bytes, and
  // the reason in words where there is one (see reasonText). Files move in batches (see
  // Trash::moveEachToTrash). Returns the outcome of every file, in input order.
  std::vector<CleanOutcome> trash(const std::vector<LargeFile>& files, std::string_view source,
                                  const MovedCallback& onMoved = {}, const FailedCallback& onFailed = {});

  // Moves chosen copies of duplicate groups to the Trash as trash() does, group after group, but
  // a group's copies go only when checkKeptCopies finds a copy that stays still holding the
  // group's content, looked at just before the batch they go in (one that reads at most
  // kCheckedBytesPerBatch for its checks); otherwise each of them stays and logs "blocked" with
  // the reason. Between two copies, and before a batch moves, it looks at `stop`: once it is
  // requested, the copies not yet moved stay (notReached). `onProgress` is told of each copy
  // once its batch has been dealt with, and of why a copy's move failed. Returns the fate of
  // every copy, groups in order and copies in order.
  std::vector<CopyFate> trashDuplicates(const std::vector<DuplicateMoveGroup>& groups, std::string_view source,
                                        const DuplicateMoveProgress& onProgress = {}, std::stop_token stop = {});

 private:
  // An entry of the home folder, or a named place below one, while it is measured.
  struct HomeEntry {
    std::filesystem::path url;
    HomeEntryKind kind = HomeEntryKind::visible;
    // For a place below an entry of home: the position of that entry.
    std::optional<std::size_t> holder;
    std::optional<std::int64_t> size;  // none until measured
  };
  // The layout's Trash and our own folders that lie below the home folder's entries, reached
  // through folders alone, none inside another.
  std::vector<HomeEntry> namedPlaces() const;
  // The entries as the listing shows them: places taken out of their holders, our folders as
  // one entry, small hidden files together.
  std::vector<FolderSize> sizesOfHome(const std::vector<HomeEntry>& entries) const;
  bool isFolder(const std::filesystem::path& url) const;
  // The content folders of the layout as the user's folders are now.
  ContentWalk::ContentFolders contentFolders() const;
  class TrashBatch;
  // How many files go to the Trash together at most.
  static constexpr std::size_t kTrashBatch = 512;
  // How many bytes of the copies that stay are read for the groups of one batch of duplicates at most.
  static constexpr std::int64_t kCheckedBytesPerBatch = 64 * 1024 * 1024;

  std::filesystem::path home_;
  const platform::FileSystem& fs_;
  const platform::Environment& env_;
  const LocationProfile& profile_;
  ScanStrategy strategy_;
  FolderSizeCache cache_;
  platform::Trash& trash_;
  CleanOperationLogger logger_;
  std::mutex mutex_;
};

}  // namespace morvantide::engine
