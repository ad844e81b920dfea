#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/cleaning/cleanup_history_store.h"
#include "engine/cleaning/scan_coordinator.h"
#include "platform/environment.h"

namespace morvantide::engine {

// One clean as the cleanup history keeps it, written while the clean runs: the entry is made
// with the first batch of moved items and grows with each later batch, so that a run killed
// half-way has recorded all it moved but its last batch, and the user still sees one entry per
// clean. Every feature that moves items to the Trash records through one of these. One clean,
// one thread.
class CleanupRecording {
 public:
  // A batch is written once it holds this many items...
  static constexpr std::size_t batchItems = 250;
  // ...or once this long has passed since the last write (or the start), whichever comes first.
  static constexpr std::chrono::seconds batchInterval{1};

  CleanupRecording(CleanupHistoryStore& history, const platform::Environment& env, std::string_view source);
  // Writes what is still unwritten.
  ~CleanupRecording();
  CleanupRecording(const CleanupRecording&) = delete;
  CleanupRecording& operator=(const CleanupRecording&) = delete;

  // Notes an item that has just moved to the Trash, by its full path or display name and its
  // size, and writes the batch when it is due.
  void moved(std::string name, std::int64_t bytes);
  // Notes an item whose move failed, by its full path or display name, and why; written with the
  // next batch. A clean whose every move failed is recorded all the same.
  void failed(std::string name, MoveFailureReason reason);
  // Writes the items noted and not yet written.
  void flush();

  // The size of every item noted so far.
  std::int64_t totalBytes() const { return totalBytes_; }

 private:
  CleanupHistoryStore& history_;
  const platform::Environment& env_;
  std::string source_;
  // The entry this clean grows, once its first batch is written.
  std::optional<std::int64_t> entry_;
  std::vector<std::string> unwritten_;
  std::vector<CleanupFailure> unwrittenFailures_;
  platform::MonotonicTime lastWrite_;
  std::int64_t totalBytes_ = 0;
};

// Moves the items to the Trash through `coordinator` (logged under `source`) and records what
// moves, by full path, in the cleanup history as it moves, and then the moves that failed, with why.
// Returns what did not move.
CleanResult cleanAndRecord(ScanCoordinator& coordinator, CleanupHistoryStore& history, const platform::Environment& env,
                           const std::vector<CleanableItem>& items, const CleanRules& rules, std::string_view source);

}  // namespace morvantide::engine
