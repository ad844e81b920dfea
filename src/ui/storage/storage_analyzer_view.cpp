/*
 * Runs the Storage Analyzer screen. A worker measures the top-level entries of the home folder;
 * when the measurement is whole, it records it in the storage history and asks that history for
 * growth insights. The screen then shows a busy view, a message, or the results. The result
 * widgets are rebuilt from folders_ and insights_ after each scan, while refresh() only switches
 * what is visible. Switching between Space Map and List therefore rebuilds nothing. Scan numbers
 * drop the results of a scan that a newer one replaced. Each list row opens either the file
 * manager or a FolderTrendView sheet for its folder.
 */
#include "ui/storage/storage_analyzer_view.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QEvent>
#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <array>
#include <string_view>
#include <utility>

#include "app/kit/accessible_role.h"
#include "app/kit/busy_view.h"
#include "app/kit/glass_card.h"
#include "app/kit/icon_registry.h"
#include "app/kit/platform_terms.h"
#include "app/kit/row_bands.h"
#include "app/kit/reveal_button.h"
#include "app/kit/styled_label.h"
#include "app/kit/symbol_view.h"
#include "app/kit/text_formats.h"
#include "app/kit/vesk_palette.h"
#include "core/byte_count_format.h"
#include "core/saturating_sum.h"
#include "platform/paths.h"
#include "ui/storage/folder_trend_view.h"
#include "ui/storage/storage_screen_texts.h"
#include "ui/storage/treemap_view.h"

namespace morvantide::ui {
namespace {

using app::Foreground;
using app::StyledLabel;
using app::TextStyle;
using ViewMode = StorageAnalyzerView::ViewMode;

// The view modes in picker order, each with its segment's text.
constexpr std::array<std::pair<ViewMode, std::string_view>, 2> kViewModes{{
    {ViewMode::spaceMap, "Space Map"},
    {ViewMode::list, "List"},
}};

// The gap between a section's heading and its content, and between growth cards.
constexpr int kSectionSpacing = 10;
constexpr int kListRowSpacing = 14;
constexpr int kBarHeight = 6;
constexpr int kSymbolSize = 16;
constexpr int kPickerWidth = 200;

// Sizes are formatted by formatByteCount everywhere on this screen, so the list, the growth cards
// and the partial total read alike.
QString byteCount(std::int64_t bytes) { return app::toQString(formatByteCount(bytes)); }

// A text of the screen, with what it names of another desktop put in this desktop's terms.
QString platformText(std::string_view text) { return app::toQString(app::adaptToPlatform(text)); }

// The heading is the column's first item. The column comes back through `column` so the caller can
// add the section's content under it.
QWidget* makeSection(const QString& heading, QVBoxLayout*& column) {
  auto* section = new QWidget;
  column = new QVBoxLayout(section);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(kSectionSpacing);
  column->addWidget(new StyledLabel(heading, TextStyle::headline));
  return section;
}

StyledLabel* makeCaption(const QString& text) {
  auto* caption = new StyledLabel(text, TextStyle::caption, Foreground::secondary);
  caption->setWordWrap(true);
  return caption;
}

// The view picker's track: a rounded groove that holds the segments.
class ModePicker final : public QWidget {
 public:
  ModePicker() {
    setObjectName(QStringLiteral("viewPicker"));
    setAccessibleName(QStringLiteral("View"));
    setFixedWidth(kPickerWidth);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
  }

 protected:
  // The track is the text colour at 8% opacity with a 15% edge. The half-pixel inset puts the
  // 1-pixel pen on whole pixels.
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QColor track = palette().color(QPalette::WindowText);
    track.setAlphaF(0.08f);
    QColor edge = palette().color(QPalette::WindowText);
    edge.setAlphaF(0.15f);
    painter.setPen(QPen(edge, 1));
    painter.setBrush(track);
    app::paintInRowBands(painter, rect(), [&] {
      painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 6, 6);
    });
  }
};

// One segment of the view picker: its text, on a raised thumb while it is the chosen one.
class ModeSegment final : public QAbstractButton {
 public:
  explicit ModeSegment(const QString& text) {
    setText(text);
    setCheckable(true);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  }

  QSize sizeHint() const override {
    const QFontMetrics metrics(font());
    // The text's width plus 24 pixels and its height plus 10 pixels, leaving room for the thumb's
    // 2.5-pixel inset and rounded corners.
    return {metrics.horizontalAdvance(text()) + 24, metrics.height() + 10};
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QPalette& colours = palette();
    if (isChecked()) {
      QColor thumb = colours.color(QPalette::Base);
      // In the dark appearance the base colour would sink into the track, so the thumb is the text
      // colour at 22% instead.
      if (app::VeskPalette::appearance() == app::Appearance::dark) {
        thumb = colours.color(QPalette::WindowText);
        thumb.setAlphaF(0.22f);
      }
      QColor edge = colours.color(QPalette::WindowText);
      edge.setAlphaF(0.12f);
      painter.setPen(QPen(edge, 1));
      painter.setBrush(thumb);
      app::paintInRowBands(painter, rect(), [&] {
        painter.drawRoundedRect(QRectF(rect()).adjusted(2.5, 2.5, -2.5, -2.5), 4, 4);
      });
    }
    QColor text = colours.color(QPalette::WindowText);
    // While pressed, the text fades to 60% opacity.
    if (isDown()) text.setAlphaF(0.6f);
    painter.setPen(text);
    painter.drawText(rect(), Qt::AlignCenter, this->text());
  }
};

// A folder's size as a bar from the leading edge, as long as the row is wide times the folder's
// share of the largest size.
class ProportionBar final : public QWidget {
 public:
  ProportionBar(double fraction, bool dimmed) : fraction_(fraction), dimmed_(dimmed) {
    setObjectName(QStringLiteral("sizeBar"));
    setFixedHeight(kBarHeight);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QColor fill = app::VeskPalette::sapphire();
    fill.setAlphaF(dimmed_ ? 0.35f : 0.7f);
    QPainterPath bar;
    // A corner radius of half the height gives round ends. Example: a folder of 5 GB, a largest of
    // 20 GB and a 400-pixel row make a 100-pixel bar.
    bar.addRoundedRect(QRectF(0, 0, width() * fraction_, height()), kBarHeight / 2.0, kBarHeight / 2.0);
    painter.fillPath(bar, fill);
  }

 private:
  double fraction_;
  bool dimmed_;
};

// The symbol of a list row, by what the entry is.
std::string_view rowSymbol(engine::HomeEntryKind kind) {
  // Visible and hidden folders both fall through to the plain folder symbol; only the three
  // special kinds get their own.
  switch (kind) {
    case engine::HomeEntryKind::trash:
      return "trash";
    case engine::HomeEntryKind::ours:
      return "gearshape";
    case engine::HomeEntryKind::otherHiddenFiles:
      return "doc.on.doc";
    case engine::HomeEntryKind::visible:
    case engine::HomeEntryKind::hidden:
      break;
  }
  return "folder.fill";
}

// The body of a list row as one plain button: the folder's symbol, name and size over its bar.
class FolderRowButton final : public QAbstractButton {
 public:
  FolderRowButton(const engine::FolderSize& folder, std::int64_t maxSize) {
    setObjectName(QStringLiteral("folderRow"));
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    const QString name = app::toQString(folder.name());
    // Hidden entries are drawn dimmed, as a file manager shows what it hides by default.
    const bool dimmed = folder.isHidden();
    // Hidden entries carry ", hidden" in their name, so a screen reader tells what the dimming
    // shows.
    setAccessibleName(dimmed ? name + QStringLiteral(", hidden") : name);
    setToolTip(storage_texts::folderPlaceText(folder));
    setAccessibleDescription(app::accessibleDetails({byteCount(folder.sizeBytes), toolTip()}));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    auto* line = new QHBoxLayout;
    line->addWidget(new app::SymbolView(rowSymbol(folder.kind), dimmed ? app::VeskPalette::slate : app::VeskPalette::sapphire,
                                        kSymbolSize));
    auto* nameLabel = new StyledLabel(name, TextStyle::body, dimmed ? Foreground::secondary : Foreground::primary);
    nameLabel->setObjectName(QStringLiteral("folderName"));
    nameLabel->setTextFormat(Qt::PlainText);
    line->addWidget(nameLabel);
    line->addStretch(1);
    auto* size = new StyledLabel(byteCount(folder.sizeBytes), TextStyle::body, Foreground::secondary);
    size->setObjectName(QStringLiteral("folderSize"));
    line->addWidget(size);
    column->addLayout(line);
    column->addWidget(
        new ProportionBar(static_cast<double>(folder.sizeBytes) / static_cast<double>(maxSize), dimmed));
    // The button takes every click on the row.
    for (auto* child : findChildren<QWidget*>()) child->setAttribute(Qt::WA_TransparentForMouseEvents);
  }

  // Size comes from the layout of symbol, name, size and bar, since a QAbstractButton does not
  // take its size from its layout.
  QSize sizeHint() const override { return layout()->sizeHint(); }
  QSize minimumSizeHint() const override { return layout()->minimumSize(); }

 protected:
  // QAbstractButton leaves painting to its subclass. This button draws nothing itself; its
  // children draw the row.
  void paintEvent(QPaintEvent*) override {}
};

// The chart button of a list row: the trend symbol in the secondary colour.
class TrendButton final : public QToolButton {
 public:
  TrendButton() {
    setObjectName(QStringLiteral("trendButton"));
    setToolTip(QStringLiteral("View size history"));
    setAccessibleName(QStringLiteral("View size history"));
    setAutoRaise(true);
    setIconSize(QSize(kSymbolSize, kSymbolSize));
    refreshSymbol();
  }

 protected:
  void changeEvent(QEvent* event) override {
    QToolButton::changeEvent(event);
    // The tinted icon is a fixed image, so a palette change, such as a switch to the dark
    // appearance, has to tint it again.
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::ApplicationPaletteChange) refreshSymbol();
  }

 private:
  void refreshSymbol() {
    setIcon(app::IconRegistry::tintedIcon("chart.line.uptrend.xyaxis",
                                          app::Typography::foreground(Foreground::secondary, palette())));
  }
};

void clearLayout(QVBoxLayout* layout) {
  while (auto* item = layout->takeAt(0)) {
    // deleteLater lets a widget still in the middle of handling an event go once control is back
    // in the event loop; the layout item itself is deleted at once.
    if (auto* widget = item->widget()) widget->deleteLater();
    delete item;
  }
}

}  // namespace

// What a measurement hands back: the folders, and the growth insights when it was whole.
struct StorageAnalyzerView::Measurement {
  // The folders, and whether the measurement covered all of them.
  engine::StorageScanner::TopLevelFolders measured;
  // Empty unless the measurement was whole.
  std::vector<engine::GrowthInsight> insights;
};

StorageAnalyzerView::StorageAnalyzerView(const app::ScreenServices& services, QWidget* parent)
    : app::ToolScreenFrame("chart.bar.fill", app::VeskPalette::sapphire, QStringLiteral("Storage Analyzer"),
                           QStringLiteral("Space Map visual map and folder breakdown for your home directory."),
                           parent),
      services_(services),
      scanner_(services.makeStorageScanner()) {
  setObjectName(QStringLiteral("storageAnalyzer"));

  // The view picker: one segment per mode.
  auto* picker = new ModePicker;
  auto* segments = new QHBoxLayout(picker);
  segments->setContentsMargins(0, 0, 0, 0);
  segments->setSpacing(0);
  modes_ = new QButtonGroup(this);
  for (const auto& [mode, text] : kViewModes) {
    auto* segment = new ModeSegment(app::toQString(text));
    segment->setObjectName(mode == ViewMode::spaceMap ? QStringLiteral("spaceMapMode") : QStringLiteral("listMode"));
    // Exactly one segment starts checked, the one for the initial viewMode_.
    segment->setChecked(mode == viewMode_);
    segments->addWidget(segment);
    // The button id is the mode's value, so idToggled can turn it back into a ViewMode.
    modes_->addButton(segment, static_cast<int>(mode));
  }
  // The segment checked, however it was checked (a click, a key, an assistive tool's toggle), is
  // the view shown.
  connect(modes_, &QButtonGroup::idToggled, this, [this](int id, bool on) {
    // Toggling one segment in the exclusive group also unchecks the other. That unchecking reports
    // on == false and is ignored.
    if (on) setViewMode(static_cast<ViewMode>(id));
  });
  rescanButton_ = new QPushButton(QStringLiteral("Rescan"));
  rescanButton_->setObjectName(QStringLiteral("rescanButton"));
  // Asked again, the user wants the sizes as they are now, not as the cache remembers them.
  connect(rescanButton_, &QPushButton::clicked, this, [this] { startScan(Sizes::measuredAfresh); });
  controls()->addWidget(picker, 0, Qt::AlignVCenter);
  controls()->addWidget(rescanButton_, 0, Qt::AlignVCenter);

  // While measuring.
  auto* stop = new QPushButton(QStringLiteral("Stop Scanning"));
  stop->setObjectName(QStringLiteral("stopButton"));
  connect(stop, &QPushButton::clicked, this, [this] { scanJob_.requestStop(); });
  // Its 200-pixel minimum height keeps the screen from jumping when it switches between the busy
  // view and the results.
  busy_ = new app::BusyView(QStringLiteral("Measuring folder sizes…"), 200, stop);
  busy_->indicator()->setAccessibleName(QStringLiteral("Measuring folder sizes"));
  // Nothing measured, or the measurement failed (refresh says which).
  empty_ = new StyledLabel(QString(), TextStyle::body, Foreground::secondary);
  empty_->setObjectName(QStringLiteral("emptyText"));
  // The failure text carries a system message, which is shown as plain text, never as markup.
  empty_->setTextFormat(Qt::PlainText);
  empty_->setWordWrap(true);

  // The results: the partial mark, the growth, then the map or the list.
  results_ = new QWidget;
  results_->setObjectName(QStringLiteral("results"));
  auto* sections = new QVBoxLayout(results_);
  sections->setContentsMargins(0, 0, 0, 0);
  sections->setSpacing(spacing);

  partialNotice_ = new QWidget;
  partialNotice_->setObjectName(QStringLiteral("partialNotice"));
  auto* notice = new QHBoxLayout(partialNotice_);
  notice->setContentsMargins(0, 0, 0, 0);
  partialTotal_ = new StyledLabel(QString(), TextStyle::headline);
  partialTotal_->setObjectName(QStringLiteral("partialTotal"));
  notice->addWidget(partialTotal_);
  notice->addWidget(new app::SymbolView("exclamationmark.triangle.fill", app::VeskPalette::amber, 14));
  auto* partialMark = new StyledLabel(QStringLiteral("partial"), TextStyle::callout);
  partialMark->setWeight(QFont::DemiBold);
  notice->addWidget(partialMark);
  auto* partialWhy = new StyledLabel(
      QStringLiteral("Some folders were not measured, so these sizes are not kept in the size history."),
      TextStyle::callout, Foreground::secondary);
  partialWhy->setWordWrap(true);
  notice->addWidget(partialWhy, 1);
  sections->addWidget(partialNotice_);

  QVBoxLayout* growth = nullptr;
  growthSection_ = makeSection(QStringLiteral("Growing fast"), growth);
  growthSection_->setObjectName(QStringLiteral("growthSection"));
  growthRows_ = new QVBoxLayout;
  growthRows_->setSpacing(kSectionSpacing);
  growth->addLayout(growthRows_);
  sections->addWidget(growthSection_);

  QVBoxLayout* spaceMap = nullptr;
  spaceMapSection_ = makeSection(QStringLiteral("Space Map"), spaceMap);
  spaceMapSection_->setObjectName(QStringLiteral("spaceMapSection"));
  // The map reports only a URL. The click finds the matching entry in folders_ and does nothing if
  // that entry has since gone.
  treemap_ = new TreemapView({}, [this](const std::filesystem::path& url) {
    const auto folder = std::find_if(folders_.begin(), folders_.end(),
                                     [&](const engine::FolderSize& each) { return each.url == url; });
    if (folder != folders_.end()) reveal(*folder);
  });
  // The map has a fixed height: the results scroll as a whole instead of the map growing with the
  // window.
  treemap_->setFixedHeight(spaceMapHeight);
  treemap_->setAccessibleName(QStringLiteral("Space Map"));
  spaceMap->addWidget(treemap_);
  spaceMap->addWidget(makeCaption(platformText("Click any block to reveal that folder in Finder.")));
  sections->addWidget(spaceMapSection_);

  QVBoxLayout* list = nullptr;
  listSection_ = new QWidget;
  listSection_->setObjectName(QStringLiteral("listSection"));
  list = new QVBoxLayout(listSection_);
  list->setContentsMargins(0, 0, 0, 0);
  list->setSpacing(kSectionSpacing);
  auto* rows = new QWidget;
  rows->setObjectName(QStringLiteral("folderList"));
  listRows_ = new QVBoxLayout(rows);
  listRows_->setContentsMargins(0, 0, 0, 0);
  listRows_->setSpacing(kListRowSpacing);
  list->addWidget(new app::GlassCard(rows));
  list->addWidget(makeCaption(
      platformText("Click a folder to reveal it in Finder, or the chart icon to see its size history.")));
  sections->addWidget(listSection_);

  // All three are content of the frame at once; refresh() shows only one of them at a time.
  addContent(busy_);
  addContent(empty_);
  addContent(results_);
  // The first visit may take sizes from the cache if they are less than an hour old; Rescan always
  // measures afresh.
  startScan(Sizes::cachedWithinTheHour);
}

// The scan job holds its own share of the scanner, so it can end on its own after the screen is
// gone.
StorageAnalyzerView::~StorageAnalyzerView() { scanJob_.requestStop(); }

std::int64_t StorageAnalyzerView::maxSize() const { return folders_.empty() ? 1 : folders_.front().sizeBytes; }

void StorageAnalyzerView::startScan(Sizes sizes) {
  scanJob_.requestStop();
  scanning_ = true;
  // Example: a Rescan during scan 2 makes this 3. When scan 2 hands back, its number no longer
  // matches and its result is dropped in the lambdas below.
  const auto number = ++scanNumber_;
  refresh();
  scanJob_ = services_.jobs.run(
      this,
      [scanner = scanner_, &history = services_.storageHistory, sizes](std::stop_token stop) {
        Measurement result;
        result.measured = scanner->largestTopLevelFolders(engine::StorageScanner::everyEntry, stop, sizes);
        // Only a whole measurement is the day's size and a fair ground for growth: one that was
        // stopped, or that left a folder out, changes neither the history nor the insights.
        if (result.measured.complete) {
          // The history is written on the worker, so a whole measurement is recorded even if the
          // screen has been left by the time it ends.
          history.recordSnapshot(result.measured);
          result.insights = history.growthInsights(result.measured.folders, growthDays);
        }
        return result;
      },
      [this, number](Measurement measurement) {
        if (number == scanNumber_) finishScan(std::move(measurement));
      },
      [this, number](const QString& message) {
        if (number == scanNumber_) failScan(message);
      });
}

void StorageAnalyzerView::finishScan(Measurement measurement) {
  failure_.reset();
  folders_ = std::move(measurement.measured.folders);
  partial_ = !measurement.measured.complete;
  // A partial measurement brings no insights, so the ones from the last whole measurement stay on
  // screen.
  if (!partial_) insights_ = std::move(measurement.insights);
  scanning_ = false;
  rebuildResults();
  refresh();
}

void StorageAnalyzerView::failScan(const QString& message) {
  // A measurement that broke off says so: an empty home would tell the user there is nothing here.
  failure_ = QStringLiteral("The home folder could not be measured: %1").arg(message);
  // Clearing the folders is what makes refresh show empty_, and with it the failure text.
  folders_.clear();
  insights_.clear();
  // The partial notice belongs to a measurement, and there is none now.
  partial_ = false;
  scanning_ = false;
  rebuildResults();
  refresh();
}

void StorageAnalyzerView::setViewMode(ViewMode mode) {
  viewMode_ = mode;
  // setChecked on an already checked segment emits nothing, so calling this from the group's own
  // signal does not loop.
  if (auto* segment = modes_->button(static_cast<int>(mode))) segment->setChecked(true);
  refresh();
}

void StorageAnalyzerView::reveal(const engine::FolderSize& folder) {
  // Selected in its parent, the Trash would only show the folder it lies in.
  if (folder.kind == engine::HomeEntryKind::trash) {
    app::showFolderInFileManager(this, services_.workspace, "trash:///", folder.url / "files");
  } else {
    app::revealInFileManager(this, services_.workspace, folder.url);
  }
}

void StorageAnalyzerView::openTrend(const engine::FolderSize& folder) {
  trendFolderName_ = folder.name();
  // The sheet is this screen's child, and open() returns at once. trendFolderName_ names the
  // folder only while the sheet is up and is cleared when it finishes.
  auto* sheet = new FolderTrendView(services_, *trendFolderName_, this);
  connect(sheet, &QDialog::finished, this, [this] { trendFolderName_.reset(); });
  sheet->open();
}

void StorageAnalyzerView::refresh() {
  rescanButton_->setEnabled(!scanning_);
  busy_->setVisible(scanning_);
  // empty_ shows either the failure message or, after a scan that found nothing, the plain text.
  empty_->setText(failure_.value_or(QStringLiteral("No folders found.")));
  empty_->setVisible(!scanning_ && folders_.empty());
  results_->setVisible(!scanning_ && !folders_.empty());
  // The notice sits inside results_, so it only appears when there are folders to show.
  partialNotice_->setVisible(partial_);
  growthSection_->setVisible(!insights_.empty());
  // Both sections are always built; the mode only chooses which of them is visible.
  spaceMapSection_->setVisible(viewMode_ == ViewMode::spaceMap);
  listSection_->setVisible(viewMode_ == ViewMode::list);
}

void StorageAnalyzerView::rebuildResults() {
  // A saturating sum: adding the sizes of many large folders cannot wrap around the 64-bit range.
  const std::int64_t measuredBytes =
      saturatingSum(folders_, [](const engine::FolderSize& folder) { return folder.sizeBytes; });
  // The total is set on every rebuild but is seen only when the partial notice is visible.
  partialTotal_->setText(byteCount(measuredBytes));

  clearLayout(growthRows_);
  for (const auto& insight : insights_) {
    auto* row = new QWidget;
    auto* line = new QHBoxLayout(row);
    line->setContentsMargins(0, 0, 0, 0);
    line->addWidget(new app::SymbolView("arrow.up.right.circle.fill", app::VeskPalette::garnet, kSymbolSize));
    auto* name = new StyledLabel(app::toQString(insight.folderName), TextStyle::callout);
    name->setObjectName(QStringLiteral("growthFolder"));
    name->setTextFormat(Qt::PlainText);
    name->setWeight(QFont::Medium);
    line->addWidget(name);
    // Reads, for example, as "grew by" followed by the formatted delta and "over the last 7 days",
    // with the day count from the insight.
    auto* growth = new StyledLabel(QStringLiteral("grew by %1 over the last %2")
                                       .arg(byteCount(insight.deltaBytes),
                                            app::countText(insight.overDays, "day", "days")),
                                   TextStyle::callout, Foreground::secondary);
    growth->setObjectName(QStringLiteral("growthText"));
    line->addWidget(growth);
    line->addStretch(1);
    auto* card = new app::GlassCard(row);
    card->setObjectName(QStringLiteral("growthCard"));
    growthRows_->addWidget(card);
  }

  treemap_->setFolders(folders_);

  clearLayout(listRows_);
  // The first folder is taken as the largest, and each bar is a share of its size. The value is 1
  // when there are no folders, though no rows are built then.
  const std::int64_t largest = maxSize();
  for (const auto& folder : folders_) {
    auto* row = new QWidget;
    auto* line = new QHBoxLayout(row);
    line->setContentsMargins(0, 0, 0, 0);
    auto* body = new FolderRowButton(folder, largest);
    // The lambda holds its own copy of the folder, so a click still reaches the right folder after
    // folders_ has changed.
    connect(body, &QAbstractButton::clicked, this, [this, folder] { reveal(folder); });
    line->addWidget(body, 1);
    auto* chart = new TrendButton;
    connect(chart, &QToolButton::clicked, this, [this, folder] { openTrend(folder); });
    line->addWidget(chart);
    listRows_->addWidget(row);
  }
}

}  // namespace morvantide::ui
