/*
 * Shows a dialog with a folder's size trend. The constructor puts a placeholder under the title
 * and note and starts a job that reads the folder's trend points. When the job ends, or fails,
 * showPoints swaps the placeholder for a chart or for a text saying why there is none. The chart
 * comes from a module opened through openChartModule_, and its colours follow the application
 * palette, applied again whenever the palette changes. The dialog deletes itself on close, and its
 * destructor asks the reading job to stop.
 */
#include "ui/storage/folder_trend_view.h"

#include <QEvent>
#include <QGuiApplication>
#include <QVBoxLayout>

#include <utility>

#include "app/kit/styled_label.h"
#include "app/kit/text_formats.h"
#include "app/kit/vesk_palette.h"
#include "ui/storage/trend_curve.h"

namespace morvantide::ui {
namespace {

constexpr int kPadding = 24;
constexpr int kSpacing = 16;
// The placeholder and the texts that replace it share this height, so the dialog keeps its height
// when one takes the other's place.
constexpr int kNoHistoryHeight = 160;

// A text in the chart's place.
QWidget* inPlaceOfTheChart(const QString& text, const QString& name) {
  // Made without a parent; it gets one when the layout takes it in place of the placeholder.
  auto* label = new app::StyledLabel(text, app::TextStyle::body, app::Foreground::secondary);
  label->setObjectName(name);
  label->setWordWrap(true);
  label->setAlignment(Qt::AlignCenter);
  label->setMinimumHeight(kNoHistoryHeight);
  return label;
}

}  // namespace

FolderTrendView::FolderTrendView(const app::ScreenServices& services, std::string folderName, QWidget* parent,
                                 std::function<MakeTrendChart()> openChartModule)
    : QDialog(parent), folderName_(std::move(folderName)), openChartModule_(std::move(openChartModule)) {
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
  // Shows the folder name as written, never read as rich text.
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

  // Turns a failed read into no points, so it ends in the not-enough-history text rather than in
  // an error.
  load_ = services.jobs.run(
      this,
      [&history = services.storageHistory, name = folderName_](std::stop_token) { return history.trend(name, days); },
      [this](std::vector<engine::StorageHistoryStore::TrendPoint> points) { showPoints(std::move(points)); },
      [this](const QString&) { showPoints({}); });
}

// The dialog deletes itself on close while the read may still be running, so the job is asked to
// stop here.
FolderTrendView::~FolderTrendView() { load_.requestStop(); }

void FolderTrendView::showPoints(std::vector<engine::StorageHistoryStore::TrendPoint> points) {
  points_ = std::move(points);
  loaded_ = true;
  // Needs at least two points for a trend: no points, or a single day's size, gets the text
  // instead.
  QWidget* shown = points_.size() > 1
                       ? makeChart()
                       : inPlaceOfTheChart(QStringLiteral("Not enough history yet — check back after Morvantide has "
                                                          "been opened on a few different days."),
                                           QStringLiteral("notEnoughHistory"));
  // The layout hands back the place holder's item, which is ours to delete.
  delete column_->replaceWidget(pending_, shown);
  // Deletes the placeholder widget itself too once the layout has let it go; pending_ is cleared
  // so nothing points at it.
  delete pending_;
  pending_ = nullptr;
  // Fits the fixed-width dialog's height to what now shows.
  adjustSize();
}

QWidget* FolderTrendView::makeChart() {
  // An empty maker means the chart module could not be opened.
  if (const MakeTrendChart make = openChartModule_()) {
    const QList<QPointF> plotted = TrendCurve::plotted(points_);
    // Gives the chart the plotted points and a smoothed curve through them; chart_ owns it, and
    // changeEvent restyles it through chart_.
    chart_.reset(make({plotted, TrendCurve::smoothed(plotted)}, chartLook()));
    return chart_->widget();
  }
  return inPlaceOfTheChart(QStringLiteral("The chart cannot be drawn: Morvantide's chart module "
                                          "(morvantide-charts) is missing from its installation."),
                          QStringLiteral("chartModuleMissing"));
}

TrendChart::Look FolderTrendView::chartLook() {
  const QPalette palette = QGuiApplication::palette();
  TrendChart::Look look;
  look.labels = app::Typography::font(app::TextStyle::caption);
  look.titles = look.labels;
  look.titles.setWeight(QFont::DemiBold);
  look.text = app::Typography::foreground(app::Foreground::secondary, palette);
  look.grid = palette.color(QPalette::WindowText);
  // Grid, axis and fill take the window-text or line colour at partial opacity (12% or 30%), so
  // they follow the palette's own colours.
  look.grid.setAlphaF(0.12f);
  look.axisLine = palette.color(QPalette::WindowText);
  look.axisLine.setAlphaF(0.3f);
  look.line = app::VeskPalette::sapphire();
  look.fill = look.line;
  look.fill.setAlphaF(0.12f);
  return look;
}

void FolderTrendView::changeEvent(QEvent* event) {
  QDialog::changeEvent(event);
  if (event->type() == QEvent::PaletteChange || event->type() == QEvent::ApplicationPaletteChange) {
    // Finds no chart to restyle before the points have loaded, or when a text shows in its place.
    if (chart_ != nullptr) chart_->setLook(chartLook());
  }
}

}  // namespace morvantide::ui
