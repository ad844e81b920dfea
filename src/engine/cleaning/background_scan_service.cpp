/*
 * Decides at start-up whether the scheduled junk scan is due and runs it. runOnLaunchIfNeeded
 * steps aside when the process carries the background-scan option. Otherwise runScheduledScan
 * reads the enable flag, the interval and the last-scan date from the defaults store, stamps the
 * new date and asks the scan coordinator for a scan. It then sums the sizes of the items found,
 * and only the notifier hears of the result; the items are not kept.
 */
#include "engine/cleaning/background_scan_service.h"

#include <algorithm>
#include <string>

#include "engine/cleaning/interval_gate.h"
#include "core/byte_count_format.h"
#include "core/command_option.h"
#include "core/count_text.h"
#include "core/saturating_sum.h"
#include "platform/defaults_keys.h"

namespace morvantide::engine {

BackgroundScanService::BackgroundScanService(platform::DefaultsStore& defaults,
                                             const platform::Environment& environment, ScanCoordinator& coordinator,
                                             const FullDiskAccessChecker& fullDiskAccess, platform::Notifier& notifier)
    : defaults_(defaults),
      environment_(environment),
      coordinator_(coordinator),
      fullDiskAccess_(fullDiskAccess),
      notifier_(notifier) {}

bool BackgroundScanService::isBackgroundLaunch() const {
  const auto arguments = environment_.arguments();
  // Matching starts at index 1 so the program's name is never taken as the option; std::min keeps
  // the start at begin() for an empty list, where begin()+0 equals end() and the answer is false.
  return std::any_of(arguments.begin() + std::min<std::size_t>(1, arguments.size()), arguments.end(),
                     [](const std::string& argument) { return isOption(argument, backgroundScanArgument); });
}

void BackgroundScanService::runOnLaunchIfNeeded(std::stop_token stop) {
  if (isBackgroundLaunch()) return;
  runScheduledScan(false, std::move(stop));
}

void BackgroundScanService::runScheduledScan(bool force, std::stop_token stop) {
  namespace keys = platform::defaults_keys;
  // The typed getters answer an unset key with the default the Settings and Automation screens
  // show, so a user who sees "every 7 days" and "notify" on gets exactly that.
  if (!defaults_.boolValue(keys::autoScanEnabled)) return;
  const auto interval = intervalOfDays(defaults_.integerValue(keys::autoScanIntervalDays));
  const auto now = environment_.now();
  // With `force` set, the interval is not checked; without a stored date, the scan is due at once.
  if (!force) {
    if (const auto last = defaults_.dateValue(keys::lastBackgroundJunkScanDate)) {
      if (!intervalHasPassed(*last, now, interval)) return;
    }
  }
  // Stored before the scan: one that is interrupted still counts as done for the next check.
  (void)defaults_.set(keys::lastBackgroundJunkScanDate, now);

  // System-wide locations are scanned only while full disk access is active for scanning.
  const JunkScanRequest request{
      .includeSystemWide = fullDiskAccess_.isActiveForScanning(), .includeDeep = false, .forceRefresh = true};
  const auto items = coordinator_.junkScan(request, {}, std::move(stop));
  const std::int64_t total = saturatingSum(items, [](const CleanableItem& item) { return item.sizeBytes; });

  // For example, 300 items of 1,000,000 bytes total 300,000,000, which is at or above the
  // threshold and is announced; 200 such items are not.
  if (!defaults_.boolValue(keys::notifyAfterScan) || total < notifyThresholdBytes) return;
  // The body joins the formatted byte total with a singular or plural item count.
  notifier_.post({std::string(notificationIdentifier), "Morvantide found reclaimable space",
                  formatByteCount(total) + " across " +
                      countText(static_cast<std::int64_t>(items.size()), "item", "items") + " in your home folder. Open Smart Clean to review — nothing is deleted automatically."});
}

}  // namespace morvantide::engine
