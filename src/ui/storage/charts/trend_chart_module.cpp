// The module that carries the toolkit's chart library (see ui/storage/trend_chart.h). It holds this
// file alone and links Qt, nothing of the program's own libraries: what it draws with comes in
// through the chart's points and look.
#include <QAreaSeries>
#include <QChart>
#include <QChartView>
#include <QDateTime>
#include <QDateTimeAxis>
#include <QLineSeries>
#include <QValueAxis>

#include <algorithm>

#include "ui/storage/trend_chart.h"

namespace morvantide::ui {
namespace {

constexpr int kChartHeight = 200;

// Draws the storage trend with Qt Charts. The constructor builds a filled area for the measured
// points and a line for the smoothed points, both on a shared date axis and a size axis. setLook
// recolours them later without rebuilding the chart.
class QtTrendChart final : public TrendChart {
 public:
  QtTrendChart(const Points& points, const Look& look) {
    auto* chart = new QChart;
    chart->legend()->hide();
    chart->setBackgroundVisible(false);
    chart->setMargins(QMargins(0, 0, 0, 0));
    chart->setBackgroundRoundness(0);

    auto* top = new QLineSeries(chart);
    top->setObjectName(QStringLiteral("trendAreaTop"));
    top->append(points.measured);
    auto* bottom = new QLineSeries(chart);
    // The area's lower edge uses the same x values at zero, so the fill runs from each measured
    // point down to the axis.
    for (const auto& point : points.measured) bottom->append(point.x(), 0);
    area_ = new QAreaSeries(top, bottom);
    area_->setObjectName(QStringLiteral("trendArea"));
    line_ = new QLineSeries;
    line_->setObjectName(QStringLiteral("trendLine"));
    line_->append(points.smoothed);
    chart->addSeries(area_);
    chart->addSeries(line_);

    auto* dates = new QDateTimeAxis;
    dates->setObjectName(QStringLiteral("trendDateAxis"));
    dates->setFormat(QStringLiteral("MMM d"));
    // Shows at most five date ticks; with three measured points there are three ticks.
    dates->setTickCount(static_cast<int>(std::min<qsizetype>(points.measured.size(), 5)));
    // front() and back() need at least one measured point. The range runs from the first measured
    // x to the last, read as milliseconds since the epoch.
    dates->setRange(QDateTime::fromMSecsSinceEpoch(static_cast<qint64>(points.measured.front().x())),
                    QDateTime::fromMSecsSinceEpoch(static_cast<qint64>(points.measured.back().x())));
    auto* sizes = new QValueAxis;
    sizes->setObjectName(QStringLiteral("trendSizeAxis"));
    sizes->setTitleText(QStringLiteral("GB"));
    sizes->setLabelFormat(QStringLiteral("%g"));
    double highest = 0;
    for (const auto& point : points.measured) highest = std::max(highest, point.y());
    // Leaves 10% headroom: a highest value of 40 GB gives a top of 44 before applyNiceNumbers
    // rounds the ends. When no value is above zero the range is 0 to 1, so the axis never
    // collapses.
    sizes->setRange(0, highest > 0 ? highest * 1.1 : 1);
    sizes->applyNiceNumbers();
    chart->addAxis(dates, Qt::AlignBottom);
    chart->addAxis(sizes, Qt::AlignLeft);
    // Each series is attached only after both axes have been added to the chart, which attachAxis
    // requires.
    for (auto* series : chart->series()) {
      series->attachAxis(dates);
      series->attachAxis(sizes);
    }

    view_ = new QChartView(chart);
    view_->setObjectName(QStringLiteral("trendChart"));
    view_->setRenderHint(QPainter::Antialiasing);
    view_->setFixedHeight(kChartHeight);
    view_->setFrameShape(QFrame::NoFrame);
    view_->setBackgroundBrush(Qt::NoBrush);
    // Together with the hidden chart background, this lets whatever lies behind the view show
    // through.
    view_->setStyleSheet(QStringLiteral("background: transparent"));
    // This runs last because setLook walks the axes and the series built above.
    setLook(look);
  }

  QWidget* widget() override { return view_; }

  void setLook(const Look& look) override {
    for (auto* axis : view_->chart()->axes()) {
      axis->setLabelsFont(look.labels);
      axis->setTitleFont(look.titles);
      axis->setLabelsBrush(look.text);
      axis->setTitleBrush(look.text);
      axis->setGridLineColor(look.grid);
      axis->setLinePenColor(look.axisLine);
    }
    area_->setBrush(look.fill);
    area_->setPen(Qt::NoPen);
    line_->setPen(QPen(look.line, 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
  }

 private:
  // The view and the series belong to the widget the caller places.
  QChartView* view_;
  QAreaSeries* area_;
  QLineSeries* line_;
};

}  // namespace
}  // namespace morvantide::ui

// C linkage keeps this factory's name unmangled, so it can be looked up by name in the loaded
// module. The caller receives the new chart and becomes its owner.
extern "C" Q_DECL_EXPORT morvantide::ui::TrendChart* morvantideMakeTrendChart(
    const morvantide::ui::TrendChart::Points& points, const morvantide::ui::TrendChart::Look& look) {
  return new morvantide::ui::QtTrendChart(points, look);
}
