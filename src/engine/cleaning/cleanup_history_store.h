#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/cleaning/cleanup_history_entry.h"
#include "platform/environment.h"
#include "platform/file_system.h"
#include "platform/persistent_store.h"

namespace morvantide::engine {

// The durable record of what the cleaning features moved to the Trash. The application opens
// one per process; it lives in $XDG_DATA_HOME/morvantide/cleanup-history.sqlite, or in memory
// for the run when that file cannot be used. Entries are only ever added.
class CleanupHistoryStore {
 public:
  static constexpr int defaultLimit = 200;

  CleanupHistoryStore(const platform::FileSystem& fs, const platform::Environment& env);

  // Records one action dated now, with the names in the caller's order. An empty name list
  // records nothing. A failed write is dropped: the caller's action counts as done.
  void record(std::string_view source, const std::vector<std::string>& itemNames, std::int64_t totalBytes);

  // The newest `limit` entries, newest first; entries of the same date newest-recorded first.
  // Empty when the store cannot be read or `limit` is not positive.
  std::vector<CleanupHistoryEntry> recentEntries(int limit = defaultLimit) const;

 private:
  const platform::Environment& env_;
  std::unique_ptr<platform::PersistentStore> store_;
};

}  // namespace morvantide::engine
