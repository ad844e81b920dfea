#include "engine/cleaning/scan_coordinator.h"

#include <exception>

#include "core/saturating_sum.h"

namespace morvantide::engine {

ScanCoordinator::ScanCoordinator(JunkScanBackend& scanner, const platform::Environment& env, platform::AuditLog& log)
    : scanner_(scanner), env_(env), logger_(log) {}

std::vector<CleanableItem> ScanCoordinator::junkScan(const JunkScanRequest& request,
                                                     const CategoryCallback& onCategoryStart, std::stop_token stop) {
  const Key key{request.includeSystemWide, request.includeDeep};
  std::promise<std::vector<CleanableItem>> promise;
  std::uint64_t startGeneration = 0;
  {
    std::unique_lock lock(mutex_);
    if (!request.forceRefresh && cache_ && cache_->key == key && env_.bootTimeNow() - cache_->fetchedAt < cacheTTL) {
      return cache_->items;
    }
    // A scan that began before the last clean ended may list what that clean moved: a request
    // made after the clean starts a scan of its own instead.
    if (const auto running = inFlight_.find(key);
        running != inFlight_.end() && running->second.cleanGeneration == cleanGeneration_) {
      const SharedScan scan = running->second.scan;
      ++joined_;
      lock.unlock();
      // A joiner neither stores nor removes anything; it only waits, without the lock.
      struct LeaveJoined {
        ScanCoordinator& self;
        ~LeaveJoined() {
          std::lock_guard relock(self.mutex_);
          --self.joined_;
        }
      } leave{*this};
      return scan.get();
    }
    // Registered before the lock is let go, so every later caller for this key joins. It takes
    // the place of an older scan, which still answers the callers that joined it.
    startGeneration = cleanGeneration_;
    inFlight_.insert_or_assign(key, InFlightScan{promise.get_future().share(), startGeneration});
  }

  // The starter runs the scan itself and waits for all of it: stopping the caller does not stop
  // the scan, so the scanner gets no stop token.
  std::vector<CleanableItem> items;
  try {
    items = scanner_.scan(request.includeSystemWide, request.includeDeep, onCategoryStart, {});
  } catch (...) {
    promise.set_exception(std::current_exception());
    std::lock_guard lock(mutex_);
    forgetInFlight(key, startGeneration);
    throw;
  }
  promise.set_value(items);

  std::lock_guard lock(mutex_);
  forgetInFlight(key, startGeneration);
  if (!stop.stop_requested() && startGeneration == cleanGeneration_) {
    cache_ = CacheEntry{items, key, env_.bootTimeNow()};
  }
  return items;
}

CleanResult ScanCoordinator::clean(const std::vector<CleanableItem>& items, const CleanRules& rules,
                                   std::string_view source, const MovedCallback& onMoved) {
  std::int64_t trashed = 0;
  std::int64_t blocked = 0;
  std::int64_t failed = 0;
  std::int64_t bytesFreed = 0;
  CleanResult result;
  // No lock here: a move may wait for a scan that holds the scanner.
  scanner_.cleanEach(uniqueItems(items), rules, [&](const CleanableItem& item, CleanOutcome outcome,
                                                    std::optional<MoveFailureReason> why) {
    std::optional<std::string_view> detail;
    switch (outcome) {
      case CleanOutcome::trashed:
        ++trashed;
        bytesFreed = saturatingAdd(bytesFreed, item.sizeBytes);
        if (onMoved) onMoved(item);
        break;
      case CleanOutcome::blocked:
        ++blocked;
        result.notMoved.push_back(item);
        break;
      case CleanOutcome::failed:
        ++failed;
        result.notMoved.push_back(item);
        result.failed.push_back({item, why.value_or(MoveFailureReason::other)});
        detail = reasonText(result.failed.back().reason);
        break;
      case CleanOutcome::skipped:
        result.skipped.push_back(item);
        detail = "not what was shown: changed or gone since the scan, or kept by safe mode";
        break;
    }
    logger_.record(source, item.url.string(), item.sizeBytes, outcome, detail);
  });
  logger_.recordBatch(source, trashed, blocked, failed, bytesFreed, static_cast<std::int64_t>(result.skipped.size()));

  std::lock_guard lock(mutex_);
  cache_.reset();
  ++cleanGeneration_;
  return result;
}

void ScanCoordinator::forgetInFlight(const Key& key, std::uint64_t startGeneration) {
  // Only one scan per key and generation is ever registered, so this one is not a newer scan.
  if (const auto running = inFlight_.find(key);
      running != inFlight_.end() && running->second.cleanGeneration == startGeneration) {
    inFlight_.erase(running);
  }
}

void ScanCoordinator::invalidateJunkCache() {
  std::lock_guard lock(mutex_);
  cache_.reset();
}

std::size_t ScanCoordinator::joinedCallers() const {
  std::lock_guard lock(mutex_);
  return joined_;
}

}  // namespace morvantide::engine
