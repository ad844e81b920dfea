#pragma once

#include <QList>
#include <QPointF>

#include <vector>

#include "engine/storage/storage_history_store.h"

namespace morvantide::ui {

// How a folder's size history is plotted: x is the measurement's date in milliseconds since
// 1970 (UTC), y its size in decimal gigabytes (1,000,000,000 bytes).
namespace TrendCurve {

inline constexpr double bytesPerGigabyte = 1'000'000'000.0;

// The points of the history as plotted, in the same order.
QList<QPointF> plotted(const std::vector<engine::StorageHistoryStore::TrendPoint>& points);

// A smooth line through `points` (x ascending): a cardinal spline of tension 0.5, sampled
// `steps` times per segment, through every point. Where the points lie unevenly far apart the
// tangents are held back so that the line never runs backwards in time.
QList<QPointF> smoothed(const QList<QPointF>& points, int steps = 16);

}  // namespace TrendCurve
}  // namespace morvantide::ui
