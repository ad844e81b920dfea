#pragma once

#include <cstdint>
#include <filesystem>
#include <mutex>
#include <optional>
#include <stop_token>
#include <string>
#include <string_view>
#include <vector>

#include "engine/common/clean_operation_logger.h"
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
  static constexpr std::int64_t defaultMinSizeBytes = 100'000'000;
  static constexpr std::size_t defaultLargeFileLimit = 50;
  static constexpr std::int64_t defaultMaxGroups = 100;

  // Measures the environment's home folder. Both strategies give the same results; `parallel`
  // reads the machine's own file system directly and passes `fs` by for its walks, so whoever
  // builds the scanner on another file system (a fake in a test) chooses `serial`.
  StorageScanner(const platform::FileSystem& fs, const platform::Environment& env, platform::DefaultsStore& defaults,
                 platform::Trash& trash, platform::AuditLog& log, ScanStrategy strategy);

  const std::filesystem::path& home() const { return home_; }

  // The visible entries directly in home with their allocated sizes (folders walked in full,
  // hidden entries below them included), largest first, equal sizes in name order, entries of
  // size 0 left out, at most `limit`. A size measured within the hour is taken from the cache
  // while the entry's modification date is unchanged; a new measurement is stored. On
  // cancellation the entries measured so far are returned with `complete` false; an entry
  // whose walk was cut short is neither listed nor cached.
  TopLevelFolders largestTopLevelFolders(std::size_t limit = defaultTopLevelLimit, std::stop_token stop = {});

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

  // Moves each path inside home to the Trash and logs one line per item under `source`:
  // "trashed" with its logical size, "blocked" (outside home) or "failed" with 0 bytes. Returns
  // the paths that were not moved, in input order; every other input was moved.
  std::vector<std::filesystem::path> trash(const std::vector<std::filesystem::path>& urls,
                                           std::string_view source = "Storage");

  // Moves chosen copies of duplicate groups to the Trash as trash() does, group after group, but
  // a group's copies go only when checkKeptCopies finds a copy that stays still holding the
  // group's content, looked at just before they go; otherwise each of them stays and logs
  // "blocked" with the reason. Between two copies it looks at `stop`: once it is requested, the
  // copies not yet dealt with stay (notReached). `onProgress` is told after each copy. Returns
  // the fate of every copy, groups in order and copies in order.
  std::vector<CopyFate> trashDuplicates(const std::vector<DuplicateMoveGroup>& groups, std::string_view source,
                                        const DuplicateMoveProgress& onProgress = {}, std::stop_token stop = {});

 private:
  // trash() of one path, the lock held by the caller; true when it moved.
  bool trashOne(const std::filesystem::path& url, std::string_view source);

  std::filesystem::path home_;
  const platform::FileSystem& fs_;
  ScanStrategy strategy_;
  FolderSizeCache cache_;
  platform::Trash& trash_;
  CleanOperationLogger logger_;
  std::mutex mutex_;
};

}  // namespace morvantide::engine
