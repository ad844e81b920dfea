/*
 * Records one clean in the cleanup history in batches. moved() queues a name and adds its size to
 * a running total, and flush() creates the entry with the first batch and extends it with every
 * later one. totalBytes_ is cumulative and is passed whole on each write, because extend replaces
 * the stored total. cleanAndRecord drives one recording through a clean, and the destructor writes
 * whatever is still queued.
 */
#include "engine/cleaning/cleanup_recording.h"

#include <utility>

#include "core/saturating_sum.h"

namespace morvantide::engine {

CleanupRecording::CleanupRecording(CleanupHistoryStore& history, const platform::Environment& env,
                                   std::string_view source)
    : history_(history), env_(env), source_(source), lastWrite_(env.monotonicNow()) {}

CleanupRecording::~CleanupRecording() { flush(); }

void CleanupRecording::moved(std::string name, std::int64_t bytes) {
  unwritten_.push_back(std::move(name));
  totalBytes_ = saturatingAdd(totalBytes_, bytes);
  // The 250th queued name triggers a write, and so does any call made one second or more after the
  // last write.
  if (unwritten_.size() >= batchItems || env_.monotonicNow() - lastWrite_ >= batchInterval) flush();
}

void CleanupRecording::failed(std::string name, MoveFailureReason reason) {
  unwrittenFailures_.push_back({std::move(name), reason});
}

void CleanupRecording::flush() {
  if (unwritten_.empty() && unwrittenFailures_.empty()) return;
  if (entry_) {
    history_.extend(*entry_, unwritten_, totalBytes_, unwrittenFailures_);
  } else {
    // When record returns none, entry_ stays empty and the next flush calls record again.
    entry_ = history_.record(source_, unwritten_, totalBytes_, unwrittenFailures_);
  }
  // The queues are cleared even when the write failed, so those names are not sent again.
  unwritten_.clear();
  unwrittenFailures_.clear();
  lastWrite_ = env_.monotonicNow();
}

CleanResult cleanAndRecord(ScanCoordinator& coordinator, CleanupHistoryStore& history, const platform::Environment& env,
                           const std::vector<CleanableItem>& items, const CleanRules& rules, std::string_view source) {
  CleanupRecording recording(history, env, source);
  // The history keeps each item's full path; its list names them as the cleaning lists do.
  auto result = coordinator.clean(items, rules, source, [&recording](const CleanableItem& item) {
    recording.moved(item.url.string(), item.sizeBytes);
  });
  // Failures are queued after the clean returns; the recording's destructor writes them as this
  // function returns, together with any moved names still queued.
  for (const auto& failure : result.failed) recording.failed(failure.item.url.string(), failure.reason);
  return result;
}

}  // namespace morvantide::engine
