#include "ui/storage/folder_trend_view.h"

#include <QAreaSeries>
#include <QChart>
#include <QChartView>
#include <QDateTime>
#include <QDateTimeAxis>
#include <QEvent>
#include <QGuiApplication>
#include <QLineSeries>
#include <QValueAxis>
#include <QVBoxLayout>

#include <algorithm>

#include "app/kit/styled_label.h"
#include "app/kit/text_formats.h"
#include "app/kit/vesk_palette.h"
#include "ui/storage/trend_curve.h"

namespace morvantide::ui {
namespace {

constexpr int kPadding = 24;
constexpr int kSpacing = 16;
constexpr int kChartHeight = 200;
constexpr int kNoHistoryHeight = 160;

}  // namespace

FolderTrendView::FolderTrendView(const app::ScreenServices& services, std::string folderName, QWidget* parent)
    : QDialog(parent), folderName_(std::move(folderName)) {
  setObjectName(QStringLiteral("folderTrend"));
  setAttribute(Qt::WA_DeleteOnClose);
  setWindowTitle(app::toQString(folderName_));
  setFixedWidth(sheetWidth);

  column_ = new QVBoxLayout(this);
  column_->setContentsMargins(kPadding, kPadding, kPadding, kPadding);
  column_->setSpacing(kSpacing);
  auto* title = new app::StyledLabel(app::toQString(folderName_), app::TextStyle::title2);
  title->setObjectName(QStringLiteral("trendTitle"));
  title->setWeight(QFont::DemiBold);
  title->setTextFormat(Qt::PlainText);
  auto* note = new app::StyledLabel(
      QStringLiteral("Size recorded once per day. New folders need a few days of history before a trend appears."),
      app::TextStyle::caption, app::Foreground::secondary);
  note->setWordWrap(true);
  pending_ = new QWidget;
  pending_->setMinimumHeight(kNoHistoryHeight);
  column_->addWidget(title);
  column_->addWidget(note);
  column_->addWidget(pending_);

  load_ = services.jobs.run(
      this,
      [&history = services.storageHistory, name = folderName_](std::stop_token) { return history.trend(name, days); },
      [this](std::vector<engine::StorageHistoryStore::TrendPoint> points) { showPoints(std::move(points)); },
      [this](const QString&) { showPoints({}); });
}

FolderTrendView::~FolderTrendView() { load_.requestStop(); }

void FolderTrendView::showPoints(std::vector<engine::StorageHistoryStore::TrendPoint> points) {
  points_ = std::move(points);
  loaded_ = true;
  QWidget* shown = nullptr;
  if (points_.size() > 1) {
    shown = makeChart();
  } else {
    auto* text = new app::StyledLabel(QStringLiteral("Not enough history yet — check back after Morvantide has "
                                                     "been opened on a few different days."),
                                      app::TextStyle::body, app::Foreground::secondary);
    text->setObjectName(QStringLiteral("notEnoughHistory"));
    text->setWordWrap(true);
    text->setAlignment(Qt::AlignCenter);
    text->setMinimumHeight(kNoHistoryHeight);
    shown = text;
  }
  // The layout hands back the place holder's item, which is ours to delete.
  delete column_->replaceWidget(pending_, shown);
  delete pending_;
  pending_ = nullptr;
  adjustSize();
}

QWidget* FolderTrendView::makeChart() {
  const QList<QPointF> plotted = TrendCurve::plotted(points_);
  auto* chart = new QChart;
  chart->legend()->hide();
  chart->setBackgroundVisible(false);
  chart->setMargins(QMargins(0, 0, 0, 0));
  chart->setBackgroundRoundness(0);

  // The area under the measurements, drawn straight from point to point down to zero.
  auto* top = new QLineSeries(chart);
  top->setObjectName(QStringLiteral("trendAreaTop"));
  top->append(plotted);
  auto* bottom = new QLineSeries(chart);
  for (const auto& point : plotted) bottom->append(point.x(), 0);
  auto* area = new QAreaSeries(top, bottom);
  area->setObjectName(QStringLiteral("trendArea"));
  // The line through them, smoothed.
  auto* line = new QLineSeries;
  line->setObjectName(QStringLiteral("trendLine"));
  line->append(TrendCurve::smoothed(plotted));
  chart->addSeries(area);
  chart->addSeries(line);

  auto* dates = new QDateTimeAxis;
  dates->setObjectName(QStringLiteral("trendDateAxis"));
  dates->setFormat(QStringLiteral("MMM d"));
  dates->setTickCount(static_cast<int>(std::min<std::size_t>(points_.size(), 5)));
  dates->setRange(QDateTime::fromMSecsSinceEpoch(static_cast<qint64>(plotted.front().x())),
                  QDateTime::fromMSecsSinceEpoch(static_cast<qint64>(plotted.back().x())));
  auto* sizes = new QValueAxis;
  sizes->setObjectName(QStringLiteral("trendSizeAxis"));
  sizes->setTitleText(QStringLiteral("GB"));
  sizes->setLabelFormat(QStringLiteral("%g"));
  double highest = 0;
  for (const auto& point : plotted) highest = std::max(highest, point.y());
  sizes->setRange(0, highest > 0 ? highest * 1.1 : 1);
  sizes->applyNiceNumbers();
  QFont labels = app::Typography::font(app::TextStyle::caption);
  QFont title = labels;
  title.setWeight(QFont::DemiBold);
  for (QAbstractAxis* axis : {static_cast<QAbstractAxis*>(dates), static_cast<QAbstractAxis*>(sizes)}) {
    axis->setLabelsFont(labels);
    axis->setTitleFont(title);
  }
  chart->addAxis(dates, Qt::AlignBottom);
  chart->addAxis(sizes, Qt::AlignLeft);
  for (auto* series : chart->series()) {
    series->attachAxis(dates);
    series->attachAxis(sizes);
  }

  chart_ = new QChartView(chart);
  chart_->setObjectName(QStringLiteral("trendChart"));
  chart_->setRenderHint(QPainter::Antialiasing);
  chart_->setFixedHeight(kChartHeight);
  chart_->setFrameShape(QFrame::NoFrame);
  chart_->setBackgroundBrush(Qt::NoBrush);
  chart_->setStyleSheet(QStringLiteral("background: transparent"));
  applyChartColours();
  return chart_;
}

void FolderTrendView::applyChartColours() {
  if (chart_ == nullptr) return;
  QChart* chart = chart_->chart();
  const QPalette palette = QGuiApplication::palette();
  const QColor text = app::Typography::foreground(app::Foreground::secondary, palette);
  QColor grid = palette.color(QPalette::WindowText);
  grid.setAlphaF(0.12f);
  QColor axisLine = palette.color(QPalette::WindowText);
  axisLine.setAlphaF(0.3f);
  for (auto* axis : chart->axes()) {
    axis->setLabelsBrush(text);
    axis->setTitleBrush(text);
    axis->setGridLineColor(grid);
    axis->setLinePenColor(axisLine);
  }
  const QColor sapphire = app::VeskPalette::sapphire();
  for (auto* series : chart->series()) {
    if (auto* area = qobject_cast<QAreaSeries*>(series)) {
      QColor fill = sapphire;
      fill.setAlphaF(0.12f);
      area->setBrush(fill);
      area->setPen(Qt::NoPen);
    } else if (auto* line = qobject_cast<QLineSeries*>(series)) {
      line->setPen(QPen(sapphire, 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    }
  }
}

void FolderTrendView::changeEvent(QEvent* event) {
  QDialog::changeEvent(event);
  if (event->type() == QEvent::PaletteChange || event->type() == QEvent::ApplicationPaletteChange) {
    applyChartColours();
  }
}

}  // namespace morvantide::ui
