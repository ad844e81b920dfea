/*
 * Runs the smart scan on the calling thread. scanned() calls each engine function in phase order,
 * reports each phase before it starts and fills one SmartScanResult; run() then names the gathered
 * cleanable items. Only the junk, Mail and Downloads lists pass through filtered(). The stop token
 * is checked between phases, so a stopped scan returns a partly filled result, which run() still
 * names.
 */
#include "app/smart_scan_orchestrator.h"

#include "core/saturating_sum.h"
#include "engine/common/safety_policy.h"

namespace morvantide::app::SmartScanOrchestrator {
namespace {

// Each filter takes its own current time.
std::vector<engine::CleanableItem> filtered(const SmartScanEngines& engines, std::vector<engine::CleanableItem> items,
                                            bool safeMode) {
  return engine::SafeModeFilter::apply(engines.fileSystem, std::move(items), safeMode, engines.environment.now(),
                                       safeModeSkipInterval);
}

SmartScanResult scanned(const SmartScanEngines& engines, bool includeSystemWide, bool safeMode,
                        const PhaseCallback& onPhase, std::stop_token stop) {
  const auto report = [&](SmartScanPhase phase) {
    if (onPhase) onPhase(phase);
  };
  SmartScanResult result;
  result.scannedAt = engines.environment.now();

  report(SmartScanPhase::junk);
  // The coordinator waits for the whole scan even when this run is stopped, and then does not
  // keep it; the items are dropped here.
  auto junk = engines.scanCoordinator.junkScan(
      {.includeSystemWide = includeSystemWide, .includeDeep = false, .forceRefresh = true}, {}, stop);
  // Returning before the assignment drops the finished junk scan, and scannedAt keeps the start
  // time set above.
  if (stop.stop_requested()) return result;
  result.junkItems = filtered(engines, std::move(junk), safeMode);

  if (engines.mailAttachments) {
    report(SmartScanPhase::mail);
    result.mailItems = filtered(engines, engines.mailAttachments(mailMinBytes, stop), safeMode);
    if (stop.stop_requested()) return result;
  }

  report(SmartScanPhase::downloads);
  result.downloadItems =
      filtered(engines, engines.downloadsClutter(downloadsMinBytes, downloadsOlderThanDays, stop), safeMode);
  if (stop.stop_requested()) return result;

  report(SmartScanPhase::malware);
  // The malware check takes no stop token, so a stop during it is seen only once it returns.
  result.malwareFindings = engines.malwareScan();
  if (stop.stop_requested()) return result;

  report(SmartScanPhase::storage);
  const auto largeFiles = engines.largestFiles(largeFileMinBytes, largeFileLimit, stop);
  result.largeFileCount = static_cast<std::int64_t>(largeFiles.size());
  // Only the count and the saturating byte total are kept; the list of files is dropped when the
  // scan returns.
  result.largeFileBytes = saturatingSum(largeFiles, [](const engine::LargeFile& file) { return file.sizeBytes; });
  if (stop.stop_requested()) return result;

  report(SmartScanPhase::launchItems);
  result.launchItemCount = engines.launchItemCount();
  // Only a scan that was not stopped gets here, so only a finished scan carries its end time.
  result.scannedAt = engines.environment.now();
  return result;
}

}  // namespace

SmartScanResult run(const SmartScanEngines& engines, bool includeSystemWide, bool safeMode,
                    const PhaseCallback& onPhase, std::stop_token stop) {
  auto result = scanned(engines, includeSystemWide, safeMode, onPhase, std::move(stop));
  // Named here, off the GUI thread, as the one list the confirmation shows.
  result.itemNames = engines.makeItemOwners()->names(engine::pathsOf(result.allCleanableItems()));
  return result;
}

}  // namespace morvantide::app::SmartScanOrchestrator
