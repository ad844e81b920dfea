#pragma once

#include <cstdint>
#include <stop_token>
#include <string_view>

#include "engine/cleaning/full_disk_access_checker.h"
#include "engine/cleaning/scan_coordinator.h"
#include "platform/defaults_store.h"
#include "platform/environment.h"
#include "platform/notifier.h"

namespace morvantide::engine {

// The scheduled junk scan: when the user has switched automatic scanning on and the chosen
// number of days has passed, each start of the application runs one junk scan quietly and
// announces a large find. Nothing is moved. Everything it remembers is the start of the last
// scheduled scan ("lastBackgroundJunkScanDate"); settings are read afresh on every call.
class BackgroundScanService {
 public:
  // The total at or above which a find is announced.
  static constexpr std::int64_t notifyThresholdBytes = 250'000'000;
  static constexpr std::string_view notificationIdentifier = "background-junk-scan";
  // A process option that keeps the start-up sequence from running the scheduled scan; taken
  // with one dash too (see isOption).
  static constexpr std::string_view backgroundScanArgument = "--background-scan";

  BackgroundScanService(platform::DefaultsStore& defaults, const platform::Environment& environment,
                        ScanCoordinator& coordinator, const FullDiskAccessChecker& fullDiskAccess,
                        platform::Notifier& notifier);

  // True when one of the process arguments after the program's name is "--background-scan" or
  // "-background-scan".
  bool isBackgroundLaunch() const;
  // The last step of the main window's start-up: the scheduled scan when it is due, unless the
  // process was started with "--background-scan".
  void runOnLaunchIfNeeded(std::stop_token stop = {});
  // With automatic scanning on and the interval passed (or `force`): stores now as the last scan,
  // runs a fresh junk scan (joining one already running with the same flags) and posts the
  // notification when "notifyAfterScan" is on and the items total at least 250,000,000 bytes.
  // A stop request is handed to the scan coordinator: the scan still finishes but is not cached.
  void runScheduledScan(bool force, std::stop_token stop = {});

 private:
  platform::DefaultsStore& defaults_;
  const platform::Environment& environment_;
  ScanCoordinator& coordinator_;
  const FullDiskAccessChecker& fullDiskAccess_;
  platform::Notifier& notifier_;
};

}  // namespace morvantide::engine
