#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <stop_token>
#include <vector>

#include "app/smart_scan_phase.h"
#include "app/smart_scan_result.h"
#include "engine/cleaning/scan_coordinator.h"
#include "engine/common/item_owners.h"
#include "engine/storage/storage_results.h"
#include "platform/environment.h"
#include "platform/file_system.h"

namespace morvantide::app {

// What one smart scan calls, made afresh for each scan: the shared junk scan, and one function per
// later phase over engines of the scan's own. A scan calls each at most once, in phase order,
// from its own thread.
struct SmartScanEngines {
  // The safe-mode filter reads the items' dates here; the clock dates the filter and the result.
  const platform::FileSystem& fileSystem;
  const platform::Environment& environment;
  engine::ScanCoordinator& scanCoordinator;
  // The large files the Mail app keeps; both this and downloadsClutter use one scanner. Empty
  // where mail keeps no files of its own (a Linux mail client keeps attachments inside its
  // mailboxes): the scan then has no Mail phase.
  std::function<std::vector<engine::CleanableItem>(std::int64_t minBytes, std::stop_token)> mailAttachments;
  // The large, old files at the top of Downloads.
  std::function<std::vector<engine::CleanableItem>(std::int64_t minBytes, int olderThanDays, std::stop_token)>
      downloadsClutter;
  // The launch items the malware check flags.
  std::function<std::vector<services::MalwareScanner::Finding>()> malwareScan;
  // The largest files of the home folder's content, largest first.
  std::function<std::vector<engine::LargeFile>(std::int64_t minSizeBytes, std::size_t limit, std::stop_token)>
      largestFiles;
  // How many launch agents the user has.
  std::function<std::int64_t()> launchItemCount;
  // Whose the cleanable items are, for the names the confirmation lists them by.
  std::function<std::unique_ptr<engine::ItemOwners>()> makeItemOwners;
};

// The smart scan ("Scan Everything"): the junk scan, large Mail attachments, old Downloads, the
// launch-item check, large files and startup items, one after another, gathered into one result.
namespace SmartScanOrchestrator {

using PhaseCallback = std::function<void(SmartScanPhase)>;

inline constexpr std::chrono::seconds safeModeSkipInterval{86'400};
inline constexpr std::int64_t mailMinBytes = 5'000'000;
inline constexpr std::int64_t downloadsMinBytes = 10'000'000;
inline constexpr int downloadsOlderThanDays = 90;
inline constexpr std::int64_t largeFileMinBytes = 100'000'000;
inline constexpr std::size_t largeFileLimit = 20;

// Runs the six phases (five without a Mail scanner) in order, telling `onPhase` (on this thread, and not waiting for what it
// starts) as each begins. The junk scan asks the coordinator for a fresh, not deep scan (a scan
// of the same folders in flight is joined); with `safeMode` the junk, Mail and Downloads items
// modified within the last day are left out. Never fails. A stop is looked at after each of the
// first five phases: the scan then returns what the earlier phases found, dated at its start;
// a stop seen after the junk scan drops its items too. Its items are named, whatever it found, as
// one list.
SmartScanResult run(const SmartScanEngines& engines, bool includeSystemWide, bool safeMode,
                    const PhaseCallback& onPhase = {}, std::stop_token stop = {});

}  // namespace SmartScanOrchestrator

}  // namespace morvantide::app
