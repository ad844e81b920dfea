#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <future>
#include <map>
#include <mutex>
#include <optional>
#include <stop_token>
#include <string_view>
#include <vector>

#include "engine/common/clean_operation_logger.h"
#include "engine/cleaning/junk_scan_backend.h"
#include "platform/audit_log.h"
#include "platform/environment.h"

namespace morvantide::engine {

// Which junk scan a caller wants, named at the call:
// `{.includeSystemWide = ..., .includeDeep = ..., .forceRefresh = ...}`.
struct JunkScanRequest {
  // The shared cache and log folders under /Library too.
  bool includeSystemWide = false;
  // The developer caches too.
  bool includeDeep = false;
  // A fresh scan even when a stored one of the same folders is young enough.
  bool forceRefresh = false;
};

// An item whose move to the Trash failed, and why.
struct MoveFailure {
  CleanableItem item;
  MoveFailureReason reason = MoveFailureReason::other;

  bool operator==(const MoveFailure&) const = default;
};

// What a clean left where it was, each list in the order the items were given.
struct CleanResult {
  // Refused by the gate, or the move failed: still there, as it was shown.
  std::vector<CleanableItem> notMoved;
  // No longer the entry the user was shown (gone, another entry under its name, or changed), or
  // kept by safe mode: nothing was touched, and what a list showed of it is out of date.
  std::vector<CleanableItem> skipped;
  // Those of `notMoved` whose move failed, each with why.
  std::vector<MoveFailure> failed = {};
};

// The one service through which every junk scan and junk clean passes. It keeps the last scan
// for a short time, lets callers that want the same scan share one run, and moves items to the
// Trash with a logged outcome per item. Its lock guards only its own state: it is never held
// while a scan or a move runs, so callers interleave there.
class ScanCoordinator {
 public:
  using CategoryCallback = JunkScanBackend::CategoryCallback;

  // Age (on the environment's boot-time clock, so a suspended machine's sleep counts) below which
  // a stored scan is served.
  static constexpr std::chrono::seconds cacheTTL{300};

  ScanCoordinator(JunkScanBackend& scanner, const platform::Environment& env, platform::AuditLog& log);

  // The junk items, largest first. Unless `forceRefresh`, a stored scan of the same folders
  // younger than cacheTTL is returned. A scan already running for the same folders is joined
  // unless a clean has ended since it began: the joiner gets the same items and its callback
  // never runs. Otherwise this caller starts the
  // scan (with its callback) and waits for all of it, even when `stop` is requested meanwhile;
  // the result is stored only if the caller was not stopped and no clean ran since the scan
  // started.
  std::vector<CleanableItem> junkScan(const JunkScanRequest& request = {},
                                      const CategoryCallback& onCategoryStart = {}, std::stop_token stop = {});

  // Told of each item right after it moved to the Trash, on the cleaning thread.
  using MovedCallback = std::function<void(const CleanableItem&)>;

  // Gates and moves each item (an item given twice is tried once), logs each outcome (a failed
  // move with why, in words, where that is known) and then a batch line under `source`, empties
  // the stored scan and keeps a scan now running from storing its older result. Returns what did
  // not move.
  CleanResult clean(const std::vector<CleanableItem>& items, const CleanRules& rules, std::string_view source,
                    const MovedCallback& onMoved = {});

  // Forgets the stored scan.
  void invalidateJunkCache();

  // How many callers are waiting for a scan that another caller started (for diagnostics and
  // tests that prove joining).
  std::size_t joinedCallers() const;

 private:
  struct Key {
    bool includeSystemWide = false;
    bool includeDeep = false;
    auto operator<=>(const Key&) const = default;
  };
  struct CacheEntry {
    std::vector<CleanableItem> items;
    Key key;
    platform::BootTime fetchedAt;
  };
  using SharedScan = std::shared_future<std::vector<CleanableItem>>;
  struct InFlightScan {
    SharedScan scan;
    // The clean generation it began under.
    std::uint64_t cleanGeneration = 0;
  };

  // Removes the scan of `key` that began under `startGeneration`, not a newer one in its place.
  // Called with the lock held.
  void forgetInFlight(const Key& key, std::uint64_t startGeneration);

  JunkScanBackend& scanner_;
  const platform::Environment& env_;
  CleanOperationLogger logger_;

  mutable std::mutex mutex_;
  std::optional<CacheEntry> cache_;
  std::map<Key, InFlightScan> inFlight_;
  // Advanced by every clean as it ends; a scan that began under an older generation neither
  // stores nor is joined.
  std::uint64_t cleanGeneration_ = 0;
  std::size_t joined_ = 0;
};

}  // namespace morvantide::engine
