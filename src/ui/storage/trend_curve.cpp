#include "ui/storage/trend_curve.h"

#include <algorithm>
#include <chrono>

namespace morvantide::ui::TrendCurve {

QList<QPointF> plotted(const std::vector<engine::StorageHistoryStore::TrendPoint>& points) {
  QList<QPointF> result;
  result.reserve(static_cast<qsizetype>(points.size()));
  for (const auto& point : points) {
    const auto milliseconds =
        std::chrono::duration_cast<std::chrono::milliseconds>(point.date.time_since_epoch()).count();
    result.append({static_cast<double>(milliseconds), static_cast<double>(point.sizeBytes) / bytesPerGigabyte});
  }
  return result;
}

QList<QPointF> smoothed(const QList<QPointF>& points, int steps) {
  const qsizetype count = points.size();
  if (count < 2 || steps < 1) return points;
  // Cardinal tangents with tension 0.5: a quarter of the step from the point before to the point
  // after (the end points stand in for their missing neighbours).
  QList<QPointF> tangents(count);
  for (qsizetype i = 0; i < count; ++i) {
    const QPointF& before = points[std::max<qsizetype>(i - 1, 0)];
    const QPointF& after = points[std::min<qsizetype>(i + 1, count - 1)];
    QPointF tangent = (after - before) * 0.25;
    // A segment's x runs forwards as long as neither end's x tangent exceeds three times its width.
    double limit = tangent.x();
    if (i > 0) limit = std::min(limit, 3 * (points[i].x() - points[i - 1].x()));
    if (i + 1 < count) limit = std::min(limit, 3 * (points[i + 1].x() - points[i].x()));
    tangent.setX(std::max(0.0, limit));
    tangents[i] = tangent;
  }
  QList<QPointF> curve;
  curve.reserve((count - 1) * steps + 1);
  for (qsizetype i = 0; i + 1 < count; ++i) {
    curve.append(points[i]);
    for (int step = 1; step < steps; ++step) {
      const double t = static_cast<double>(step) / steps;
      const double t2 = t * t;
      const double t3 = t2 * t;
      curve.append(points[i] * (2 * t3 - 3 * t2 + 1) + tangents[i] * (t3 - 2 * t2 + t) +
                   points[i + 1] * (-2 * t3 + 3 * t2) + tangents[i + 1] * (t3 - t2));
    }
  }
  curve.append(points.back());
  return curve;
}

}  // namespace morvantide::ui::TrendCurve
