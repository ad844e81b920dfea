/*
 * Turns a health snapshot and the scan state into the texts the status panel and the menus show:
 * the metric rows, each action's title and whether it is enabled, and the line that reports a
 * quick clean's outcome.
 */
#include "app/menu_bar_monitor_texts.h"

#include <cmath>

#include "app/kit/text_formats.h"
#include "core/byte_count_format.h"

namespace morvantide::app {
namespace {

// A fraction that is NaN or infinite shows as an em dash instead of a percentage.
QString percentOrDash(double fraction) {
  return std::isfinite(fraction) ? percentText(fraction) : QStringLiteral("\u2014");
}

}  // namespace

std::vector<MetricRow> metricRows(const services::SystemHealthSnapshot& snapshot) {
  std::vector<MetricRow> rows{
      {QStringLiteral("CPU"), percentOrDash(snapshot.cpuUsageFraction)},
      {QStringLiteral("Memory"), percentOrDash(snapshot.memoryUsedFraction)},
      {QStringLiteral("Storage"), percentOrDash(snapshot.storageUsedFraction)},
  };
  // The Battery row follows the other three only when the snapshot holds a battery fraction, so
  // there are three or four rows.
  if (snapshot.batteryFraction) rows.push_back({QStringLiteral("Battery"), percentOrDash(*snapshot.batteryFraction)});
  return rows;
}

// Quick clean is disabled while cleaning or when the junk count is exactly zero.
ActionStates actionStates(bool isSmartScanning, bool isQuickCleaning, std::int64_t junkBytes) {
  return {
      .smartScanTitle = isSmartScanning ? QStringLiteral("Scanning\u2026") : QStringLiteral("Run Smart Scan"),
      .smartScanEnabled = !isSmartScanning,
      .quickCleanTitle = isQuickCleaning ? QStringLiteral("Cleaning\u2026") : QStringLiteral("Quick Clean Junk"),
      .quickCleanEnabled = junkBytes != 0 && !isQuickCleaning,
  };
}

QString quickCleanOutcome(std::int64_t bytesMoved) {
  // Zero or negative byte counts report that there is nothing to clean.
  if (bytesMoved < 1) return QStringLiteral("Nothing to clean right now.");
  return QStringLiteral("Moved ") + toQString(formatByteCount(bytesMoved)) + QStringLiteral(" to Trash.");
}

}  // namespace morvantide::app
