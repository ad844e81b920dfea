#pragma once

#include <QString>

#include <cstdint>
#include <vector>

#include "services/system/system_health_snapshot.h"

namespace morvantide::app {

// One live figure of the tray panel: its label and its percentage.
struct MetricRow {
  QString label;
  QString value;

  bool operator==(const MetricRow&) const = default;
};

// "CPU", "Memory" and "Storage", then "Battery" while the snapshot has a battery reading. A
// fraction shows as whole percent, truncated ("99%" for 0.999); one that is not a finite number
// shows "—", since no percentage of it is true.
std::vector<MetricRow> metricRows(const services::SystemHealthSnapshot& snapshot);

// The smart scan button's title: "Scanning…" while a smart scan runs, else "Run Smart Scan".
QString smartScanTitle(bool isSmartScanning);
// The quick clean button's title: "Cleaning…" while a clean runs, else "Quick Clean Junk".
QString quickCleanTitle(bool isQuickCleaning);
// Whether a quick clean can be asked for: junk is there and no clean runs.
bool canQuickClean(std::int64_t junkBytes, bool isQuickCleaning);
// What a finished quick clean tells: "Nothing to clean right now." when nothing moved, else
// "Moved 2 KB to Trash.".
QString quickCleanOutcome(std::int64_t bytesMoved);

}  // namespace morvantide::app
