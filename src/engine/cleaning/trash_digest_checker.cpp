/*
 * Runs the weekly Trash digest. A check compares now with the stored last-check date and stores
 * the new date. It then builds a TrashBrowser over the same file system, environment and mount
 * table to sum the old entries, and posts one notification when their size reaches the threshold.
 * The defaults store is the only state kept from one call to the next.
 */
#include "engine/cleaning/trash_digest_checker.h"

#include <string>
#include <utility>

#include "engine/cleaning/interval_gate.h"
#include "engine/cleaning/trash_browser.h"
#include "core/byte_count_format.h"
#include "core/count_text.h"
#include "platform/defaults_keys.h"

namespace morvantide::engine {

TrashDigestChecker::TrashDigestChecker(platform::DefaultsStore& defaults, const platform::Environment& environment,
                                       const platform::FileSystem& fs, platform::Notifier& notifier,
                                       std::filesystem::path mountInfo)
    : defaults_(defaults), environment_(environment), fs_(fs), notifier_(notifier), mountInfo_(std::move(mountInfo)) {}

void TrashDigestChecker::requestAuthorizationIfNeeded() { notifier_.requestAuthorization(); }

void TrashDigestChecker::checkAndNotifyIfNeeded() {
  namespace keys = platform::defaults_keys;
  const auto now = environment_.now();
  // With no stored date, as on a first run or after the store is cleared, the check goes ahead at
  // once.
  if (const auto last = defaults_.dateValue(keys::trashDigestLastCheckDate)) {
    if (!intervalHasPassed(*last, now, checkInterval)) return;
  }
  // Stored before the Trash is looked at: the week counts from this check, found or not.
  (void)defaults_.set(keys::trashDigestLastCheckDate, now);

  TrashBrowser browser(fs_, environment_, mountInfo_);
  const auto old = browser.agingSummary(oldItemDays);
  // Reaching the threshold exactly still posts: 500,000,000 bytes gives a digest, 499,999,999 does
  // not.
  if (old.totalBytes < sizeThresholdBytes) return;

  notifier_.post({std::string(notificationIdentifier), "Your Trash is piling up",
                  formatByteCount(old.totalBytes) + " across " + countText(old.count, "item", "items") +
                      " has been sitting in the Trash for 30+ days. Ready to reclaim that space?"});
}

}  // namespace morvantide::engine
