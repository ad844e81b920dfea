#pragma once

#include <QString>

#include <cstdint>
#include <vector>

#include "services/health/system_health_snapshot.h"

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

// What the smart scan and quick clean controls show, and whether they take a press: the smart
// scan reads "Scanning…" and waits while one runs; the quick clean reads "Cleaning…" while a
// clean runs, and takes a press only with junk found and no clean running.
struct ActionStates {
  QString smartScanTitle;
  bool smartScanEnabled = false;
  QString quickCleanTitle;
  bool quickCleanEnabled = false;

  bool operator==(const ActionStates&) const = default;
};
ActionStates actionStates(bool isSmartScanning, bool isQuickCleaning, std::int64_t junkBytes);
// What a finished quick clean tells: "Nothing to clean right now." when nothing moved, else
// "Moved 2 KB to Trash.".
QString quickCleanOutcome(std::int64_t bytesMoved);

}  // namespace morvantide::app
