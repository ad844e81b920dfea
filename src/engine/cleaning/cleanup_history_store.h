#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/result.h"
#include "engine/cleaning/cleanup_history_entry.h"
#include "platform/environment.h"
#include "platform/file_system.h"
#include "platform/persistent_store.h"

namespace morvantide::engine {

// The durable record of what the cleaning features moved to the Trash. The application opens
// one per process; it lives in $XDG_DATA_HOME/morvantide/cleanup-history.sqlite (a damaged file is
// moved aside for a new one), or in memory for the run when that file cannot be used otherwise.
// Entries are only ever added.
class CleanupHistoryStore {
 public:
  static constexpr int defaultLimit = 200;

  CleanupHistoryStore(const platform::FileSystem& fs, const platform::Environment& env);

  // Where the file went when it could not be read and was moved aside for a new one as the
  // store opened; none when it was not moved.
  const std::optional<std::filesystem::path>& setAsideFile() const { return store_.setAsideTo(); }
  // False when the records live in memory for this run (the file could not be used).
  bool isOnDisk() const { return store_.store().isOnDisk(); }
  // Why what this run records is not all kept: the error of the latest write that failed (a full
  // disk is ENOSPC or EDQUOT), or else why the file could not be used as the store opened, its
  // records living in memory until the run ends; none while every record is saved in the file.
  std::optional<Error> notSaved() const;

  // Records one action dated now, with the names and the failures in the caller's order, and
  // returns the new entry's id: a clean whose every move failed is recorded too. An action that
  // moved nothing and met no failure records nothing. A failed write is dropped (none): the
  // caller's action counts as done, and notSaved() says why.
  std::optional<std::int64_t> record(std::string_view source, const std::vector<std::string>& itemNames,
                                     std::int64_t totalBytes, const std::vector<CleanupFailure>& failures = {});

  // Adds the names and the failures to the end of entry `id`'s and sets its total to
  // `totalBytes`, keeping its date and source: a clean recorded in steps stays one entry. A failed
  // write is dropped, as record's is.
  void extend(std::int64_t id, const std::vector<std::string>& itemNames, std::int64_t totalBytes,
              const std::vector<CleanupFailure>& failures = {});

  // The newest `limit` entries, newest first; entries of the same date newest-recorded first.
  // Empty when the store cannot be read or `limit` is not positive.
  std::vector<CleanupHistoryEntry> recentEntries(int limit = defaultLimit) const;

 private:
  // Adds the failures to entry `id`'s, in order.
  void addFailures(std::int64_t id, const std::vector<CleanupFailure>& failures);
  // Notes a write that failed with `status`; nothing when it was saved.
  void noteWrite(const Status& status);

  const platform::Environment& env_;
  // Opened by the first call that reads or writes a record.
  platform::StoreOnFirstUse store_;
  mutable std::mutex mutex_;
  // Guarded by mutex_: records are written from the workers of several moves at once.
  std::optional<Error> writeFailure_;
};

}  // namespace morvantide::engine
