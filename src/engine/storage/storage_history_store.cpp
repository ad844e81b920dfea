#include "engine/storage/storage_history_store.h"

#include <algorithm>
#include <chrono>
#include <climits>
#include <ctime>

namespace morvantide::engine {
namespace {

using platform::SqlValue;
using platform::SystemTime;

const platform::StoreSchema& schema() {
  static const platform::StoreSchema kSchema{
      1,
      {"CREATE TABLE IF NOT EXISTS folder_snapshot ("
       " id INTEGER PRIMARY KEY AUTOINCREMENT,"
       " date INTEGER NOT NULL,"        // nanoseconds since 1970-01-01 UTC
       " folderName TEXT NOT NULL,"
       " sizeBytes INTEGER NOT NULL)"},
  };
  return kSchema;
}

// What mktime answers when the calendar has no such date.
const SystemTime kNoDate = std::chrono::system_clock::from_time_t(static_cast<std::time_t>(-1));

}  // namespace

StorageHistoryStore::StorageHistoryStore(const platform::FileSystem& fs, const platform::Environment& env)
    : env_(env), store_(fs, env, platform::persistentStoreFile(env, "storage-history"), schema()) {}

void StorageHistoryStore::recordSnapshot(const StorageScanner::TopLevelFolders& measured) {
  if (!measured.complete) return;
  std::lock_guard lock(mutex_);
  const SystemTime now = env_.now();
  std::tm local = env_.toLocalTime(now);
  local.tm_hour = 0;
  local.tm_min = 0;
  local.tm_sec = 0;
  const SystemTime dayStart = env_.fromLocalTime(local);
  // One transaction: the look for today's measurement and the insert are one step for every
  // process that shares the file, and the batch reaches the disk once.
  const bool inTransaction = store_.store().execute("BEGIN IMMEDIATE").ok();
  for (const auto& folder : measured.folders) {
    const std::string name = folder.name();
    if (!snapshotsSince(name, dayStart).empty()) continue;
    const SqlValue values[] = {platform::storedTime(now), name, folder.sizeBytes};
    (void)store_.store().execute("INSERT INTO folder_snapshot (date, folderName, sizeBytes) VALUES (?1, ?2, ?3)", values);
  }
  if (inTransaction && !store_.store().execute("COMMIT")) (void)store_.store().execute("ROLLBACK");
}

std::vector<StorageHistoryStore::TrendPoint> StorageHistoryStore::trend(std::string_view folderName, int days) const {
  std::lock_guard lock(mutex_);
  std::vector<TrendPoint> points;
  for (const auto& snapshot : snapshotsSince(folderName, daysAgo(days))) {
    points.push_back({snapshot.date, snapshot.sizeBytes});
  }
  return points;
}

std::vector<GrowthInsight> StorageHistoryStore::growthInsights(const std::vector<FolderSize>& currentFolders,
                                                               int overDays) const {
  std::lock_guard lock(mutex_);
  const SystemTime cutoff = daysAgo(overDays);
  std::vector<GrowthInsight> insights;
  for (const auto& folder : currentFolders) {
    const std::string name = folder.name();
    const auto snapshots = snapshotsSince(name, cutoff);
    if (snapshots.empty()) continue;
    // The baseline is the oldest measurement inside the window.
    std::int64_t delta = 0;
    if (__builtin_sub_overflow(folder.sizeBytes, snapshots.front().sizeBytes, &delta)) continue;
    if (delta > growthThresholdBytes) insights.push_back(GrowthInsight{Uuid::random(), name, delta, overDays});
  }
  std::stable_sort(insights.begin(), insights.end(),
                   [](const GrowthInsight& a, const GrowthInsight& b) { return a.deltaBytes > b.deltaBytes; });
  return insights;
}

std::vector<FolderSnapshot> StorageHistoryStore::snapshotsSince(std::string_view folderName, SystemTime cutoff) const {
  const SqlValue values[] = {std::string(folderName), platform::storedTime(cutoff)};
  // The id orders measurements of the same date as they were recorded.
  auto rows = store_.store().query(
      "SELECT id, date, folderName, sizeBytes FROM folder_snapshot WHERE folderName = ?1 AND date >= ?2"
      " ORDER BY date, id",
      values);
  std::vector<FolderSnapshot> snapshots;
  if (!rows) return snapshots;
  snapshots.reserve(rows->size());
  for (const auto& row : *rows) {
    FolderSnapshot snapshot;
    snapshot.id = platform::integerFromStored(row[0]);
    snapshot.date = platform::timeFromStored(row[1]);
    if (const auto* name = std::get_if<std::string>(&row[2])) snapshot.folderName = *name;
    snapshot.sizeBytes = platform::integerFromStored(row[3]);
    snapshots.push_back(std::move(snapshot));
  }
  return snapshots;
}

SystemTime StorageHistoryStore::daysAgo(int days) const {
  const SystemTime now = env_.now();
  std::tm local = env_.toLocalTime(now);
  // Calendar days in local time, so a day that gains or loses an hour to summer time still ends
  // the window at the same time of day; a window the calendar cannot reach starts at the dawn of time.
  const long long day = static_cast<long long>(local.tm_mday) - days;
  if (day < INT_MIN || day > INT_MAX) return SystemTime::min();
  local.tm_mday = static_cast<int>(day);
  const SystemTime cutoff = env_.fromLocalTime(local);
  if (cutoff == kNoDate) return SystemTime::min();
  // The calendar counts whole seconds: keep now's fraction of a second.
  return cutoff + (now - std::chrono::floor<std::chrono::seconds>(now));
}

}  // namespace morvantide::engine
