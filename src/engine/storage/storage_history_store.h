#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "core/uuid.h"
#include "engine/storage/storage_results.h"
#include "engine/storage/storage_scanner.h"
#include "platform/environment.h"
#include "platform/file_system.h"
#include "platform/persistent_store.h"

namespace morvantide::engine {

// One recorded measurement of a top-level folder of the home folder. Equal only when both stand
// for the same stored record, whatever their fields say.
struct FolderSnapshot {
  // The store's persistent identifier of the record.
  std::int64_t id = 0;
  // When the measurement was recorded (not the start of its day).
  platform::SystemTime date{};
  // The folder's name, its path's last component: the history knows folders by name only.
  std::string folderName;
  std::int64_t sizeBytes = 0;

  bool operator==(const FolderSnapshot& other) const { return id == other.id; }
};

// A folder that grew by more than growthThresholdBytes against the oldest measurement of a window.
struct GrowthInsight {
  // Fresh for every insight computed.
  Uuid id = Uuid::random();
  std::string folderName;
  // The current size minus the baseline's.
  std::int64_t deltaBytes = 0;
  // The window's length in days, as asked.
  int overDays = 0;
};

// The daily size history of the home folder's top-level folders, for the folder trend and the
// growth insights of the Storage Analyzer. It keeps the first measurement of each folder on each
// local calendar day and never changes or deletes one. The application opens one per process; it
// lives in $XDG_DATA_HOME/morvantide/storage-history.sqlite (a damaged file is moved aside for a
// new one), or in memory for the run when that file cannot be used otherwise (the file is then
// left exactly as it is). Calls run one at a time.
class StorageHistoryStore {
 public:
  // One measurement of a folder's trend.
  struct TrendPoint {
    platform::SystemTime date{};
    std::int64_t sizeBytes = 0;

    bool operator==(const TrendPoint&) const = default;
  };

  static constexpr int trendDays = 30;
  static constexpr int insightDays = 7;
  // Growth above this many bytes (not equal to it) is an insight.
  static constexpr std::int64_t growthThresholdBytes = 250'000'000;

  StorageHistoryStore(const platform::FileSystem& fs, const platform::Environment& env);

  // Where the file went when it could not be read and was moved aside for a new one as the
  // store opened; none when it was not moved.
  const std::optional<std::filesystem::path>& setAsideFile() const { return store_.setAsideTo(); }
  // False when the records live in memory for this run (the file could not be used).
  bool isOnDisk() const { return store_.store().isOnDisk(); }

  // Records each measured folder dated now, unless that folder name already has a measurement
  // since the start of today (local time): the first of the day wins, later ones are dropped. A
  // measurement that was cut short (`complete` false) records nothing: its list may lack folders,
  // and the day's first measurement must be a whole one. A failed write is dropped.
  void recordSnapshot(const StorageScanner::TopLevelFolders& measured);

  // The measurements of `folderName` dated at or after the same local time `days` calendar days
  // ago, oldest first. Empty when there are none or the store cannot be read.
  std::vector<TrendPoint> trend(std::string_view folderName, int days = trendDays) const;

  // The folders of `currentFolders` whose size exceeds the oldest measurement of the same name
  // in the last `overDays` calendar days by more than growthThresholdBytes, largest growth first,
  // equal growth in list order. A folder without a measurement in the window gives none.
  std::vector<GrowthInsight> growthInsights(const std::vector<FolderSize>& currentFolders,
                                            int overDays = insightDays) const;

 private:
  // The measurements of `folderName` dated at or after `cutoff`, oldest first; none when the
  // store cannot be read.
  std::vector<FolderSnapshot> snapshotsSince(std::string_view folderName, platform::SystemTime cutoff) const;
  // The same local time `days` calendar days before now.
  platform::SystemTime daysAgo(int days) const;

  const platform::Environment& env_;
  // Opened by the first call that reads or writes a record.
  platform::StoreOnFirstUse store_;
  mutable std::mutex mutex_;
};

}  // namespace morvantide::engine

template <>
struct std::hash<morvantide::engine::FolderSnapshot> {
  std::size_t operator()(const morvantide::engine::FolderSnapshot& snapshot) const noexcept {
    return std::hash<std::int64_t>{}(snapshot.id);
  }
};
