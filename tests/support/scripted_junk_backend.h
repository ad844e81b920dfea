#pragma once

#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "engine/cleaning/junk_scan_backend.h"

namespace morvantide::testing {

// A junk scanner for the scan coordinator whose findings a test sets and whose scans and moves
// it can hold. Every scan returns the same items (the same identities); a move "succeeds" without
// touching the file unless its path is blocked. Callable from any thread.
class ScriptedJunkBackend final : public engine::JunkScanBackend {
 public:
  struct Flags {
    bool includeSystemWide = false;
    bool includeDeep = false;
    bool operator==(const Flags&) const = default;
  };

  std::vector<engine::CleanableItem> scan(bool includeSystemWide, bool includeDeep, const CategoryCallback&,
                                          std::stop_token) override {
    std::unique_lock lock(mutex_);
    scans_.push_back({includeSystemWide, includeDeep});
    changed_.notify_all();
    changed_.wait(lock, [this] { return !scansHeld_; });
    if (scanFailure_) throw std::runtime_error(*scanFailure_);
    return items_;
  }

  engine::CleanOutcome cleanSingle(const engine::CleanableItem& item, const engine::CleanRules&) override {
    std::unique_lock lock(mutex_);
    ++movesStarted_;
    changed_.notify_all();
    changed_.wait(lock, [this] { return !movesHeld_; });
    if (blocked_.contains(item.url)) return engine::CleanOutcome::blocked;
    if (changedSinceScan_.contains(item.url)) return engine::CleanOutcome::skipped;
    if (failing_.contains(item.url)) return engine::CleanOutcome::failed;
    moved_.push_back(item);
    return engine::CleanOutcome::trashed;
  }

  void cleanEach(const std::vector<engine::CleanableItem>& items, const engine::CleanRules& rules,
                 const OutcomeCallback& told) override {
    for (const auto& item : items) {
      const auto outcome = cleanSingle(item, rules);
      std::optional<engine::MoveFailureReason> why;
      if (outcome == engine::CleanOutcome::failed) {
        std::lock_guard lock(mutex_);
        why = failing_.at(item.url);
      }
      told(item, outcome, why);
    }
  }

  void setItems(std::vector<engine::CleanableItem> items) {
    std::lock_guard lock(mutex_);
    items_ = std::move(items);
  }
  // The gate refuses these paths.
  void block(std::filesystem::path url) {
    std::lock_guard lock(mutex_);
    blocked_.insert(std::move(url));
  }
  // The move finds these no longer what the scan listed, and leaves them.
  void changeSinceScan(std::filesystem::path url) {
    std::lock_guard lock(mutex_);
    changedSinceScan_.insert(std::move(url));
  }
  // The moves of these fail, for `why`.
  void failMove(std::filesystem::path url, engine::MoveFailureReason why) {
    std::lock_guard lock(mutex_);
    failing_.insert_or_assign(std::move(url), why);
  }
  // Every later scan throws `message` (none: scans find the items again).
  void failScans(std::optional<std::string> message) {
    std::lock_guard lock(mutex_);
    scanFailure_ = std::move(message);
  }
  // Scans (or moves) wait while held; letting go releases every waiting one.
  void holdScans(bool held) { set(scansHeld_, held); }
  void holdMoves(bool held) { set(movesHeld_, held); }

  std::vector<Flags> scans() const {
    std::lock_guard lock(mutex_);
    return scans_;
  }
  std::vector<engine::CleanableItem> moved() const {
    std::lock_guard lock(mutex_);
    return moved_;
  }
  // Waits until `count` scans (or moves) have started; false after ten seconds.
  bool waitForScans(std::size_t count) { return waitFor([&] { return scans_.size() >= count; }); }
  bool waitForMoves(int count) { return waitFor([&] { return movesStarted_ >= count; }); }

 private:
  void set(bool& flag, bool value) {
    {
      std::lock_guard lock(mutex_);
      flag = value;
    }
    changed_.notify_all();
  }
  template <typename Condition>
  bool waitFor(Condition condition) {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, std::chrono::seconds(10), condition);
  }

  mutable std::mutex mutex_;
  std::condition_variable changed_;
  std::vector<engine::CleanableItem> items_;
  std::set<std::filesystem::path> blocked_;
  std::set<std::filesystem::path> changedSinceScan_;
  std::map<std::filesystem::path, engine::MoveFailureReason> failing_;
  std::optional<std::string> scanFailure_;
  bool scansHeld_ = false;
  bool movesHeld_ = false;
  std::vector<Flags> scans_;
  int movesStarted_ = 0;
  std::vector<engine::CleanableItem> moved_;
};

// Holds the scanner's scans (or moves) while it lives and lets them go when it goes, so that a
// failing test does not leave a worker waiting forever; declare it after what waits for them.
class Held {
 public:
  using Hold = void (ScriptedJunkBackend::*)(bool);
  Held(ScriptedJunkBackend& backend, Hold hold) : backend_(backend), hold_(hold) { (backend_.*hold_)(true); }
  ~Held() { release(); }
  void release() { (backend_.*hold_)(false); }

 private:
  ScriptedJunkBackend& backend_;
  Hold hold_;
};

}  // namespace morvantide::testing
