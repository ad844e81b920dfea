/*
 * Builds the dashboard inside a scroll area: a header with a safety badge, the smart-scan card, a
 * banner for the last clean, a health row with the score ring and a Smart Clean button, a grid of
 * figure cards and a safety notice. Nothing here owns the scan or its result; signals from the
 * shared scan state drive refreshCard, and signals from the health monitor and the junk total
 * drive refreshHealth. A clean runs confirmClean, then a confirmation box, then clean, which hands
 * the items to the scan state and keeps the tally the banner shows. The make* builders must run
 * before the first refresh, because both refreshes write into the widgets they create.
 */
#include "ui/cleaning/dashboard_view.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

#include <utility>

#include "app/app_scan_state.h"
#include "app/kit/busy_view.h"
#include "app/kit/confirmation_dialog.h"
#include "app/kit/glass_card.h"
#include "app/kit/health_ring_view.h"
#include "app/kit/icon_registry.h"
#include "app/kit/platform_terms.h"
#include "app/kit/stat_card_grid.h"
#include "app/kit/stat_card_view.h"
#include "app/kit/styled_label.h"
#include "app/kit/symbol_view.h"
#include "app/kit/text_formats.h"
#include "app/kit/tinted_button.h"
#include "app/kit/vesk_palette.h"
#include "app/smart_scan_result.h"
#include "app/system_health_monitor.h"
#include "ui/cleaning/cleaning_screen_texts.h"

namespace morvantide::ui {
namespace {

using app::Foreground;
using app::StyledLabel;
using app::TextStyle;
using app::ThemedColor;
namespace palette = app::VeskPalette;
namespace texts = cleaning_texts;

// Handed to the adaptive grid of the summary tiles as the narrowest a tile may be and the gap
// between tiles.
constexpr int kTileMinimumWidth = 180;
constexpr int kTileSpacing = 12;

// The object name is set only when one is given, so unnamed labels keep Qt's empty default; the
// new label has no parent until a layout takes it.
StyledLabel* label(const QString& text, TextStyle style, Foreground level, const QString& name = {}) {
  auto* shown = new StyledLabel(text, style, level);
  if (!name.isEmpty()) shown->setObjectName(name);
  return shown;
}

// A widget that paints a rounded panel of its colour at an opacity behind its content.
class TintedPanel final : public QWidget {
 public:
  // With a radius the panel is a rounded rectangle; with none it becomes a capsule whose radius
  // follows the current height at each paint.
  TintedPanel(ThemedColor tint, qreal opacity, std::optional<qreal> radius)
      : tint_(std::move(tint)), opacity_(opacity), radius_(radius) {}

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QColor fill = tint_.resolve();
    // Only the alpha of the resolved theme colour is replaced, so the hue follows the theme while
    // the panel stays faint: 0.08 for tiles, 0.12 for the safety badge.
    fill.setAlphaF(static_cast<float>(opacity_));
    // No radius: a capsule, rounded by half the height.
    const qreal radius = radius_.value_or(height() / 2.0);
    // For example, a badge 26 pixels high gets a radius of 13, so both ends are half circles.
    QPainterPath shape;
    shape.addRoundedRect(QRectF(rect()), radius, radius);
    painter.fillPath(shape, fill);
  }

 private:
  ThemedColor tint_;
  qreal opacity_;
  std::optional<qreal> radius_;
};

// One tile of the scan's summary: its symbol, its title over the count and size, on its colour.
QWidget* makeTile(const texts::SummaryTile& tile) {
  const ThemedColor tint(tile.tint);
  // Fixed radius 8 and 8% opacity; the tile's title is also stored as a dynamic property on the
  // panel.
  auto* panel = new TintedPanel(tint, 0.08, 8);
  panel->setObjectName(QStringLiteral("summaryTile"));
  panel->setProperty("title", tile.title);
  auto* row = new QHBoxLayout(panel);
  row->setContentsMargins(10, 10, 10, 10);
  row->setSpacing(10);
  // A 28-pixel frame centres each symbol, so the text columns of all tiles start at the same
  // offset whatever the symbol's width.
  auto* symbolFrame = new QWidget;
  symbolFrame->setFixedWidth(28);
  auto* symbolColumn = new QVBoxLayout(symbolFrame);
  symbolColumn->setContentsMargins(0, 0, 0, 0);
  symbolColumn->addWidget(new app::SymbolView(tile.symbol, tint, 18), 0, Qt::AlignCenter);
  row->addWidget(symbolFrame);
  auto* column = new QVBoxLayout;
  column->setSpacing(2);
  auto* title = label(tile.title, TextStyle::caption, Foreground::primary, QStringLiteral("tileTitle"));
  title->setWeight(QFont::DemiBold);
  auto* detail = label(texts::tileDetail(tile), TextStyle::caption2, Foreground::secondary, QStringLiteral("tileDetail"));
  // Five tiles share a row of a wide window: a line that does not fit goes on in a second one.
  for (auto* text : {title, detail}) {
    text->setWordWrap(true);
    column->addWidget(text);
  }
  // Stretch 1 gives the text column all the width the symbol frame leaves, which is what lets the
  // word wrap above take effect.
  row->addLayout(column, 1);
  return panel;
}

}  // namespace

// The widgets are built first and the signals connected after, so no refresh can reach a member
// pointer that is not yet set.
DashboardView::DashboardView(const app::ScreenServices& services, app::AppNavigator& navigator, QWidget* parent)
    : QScrollArea(parent), services_(services), navigator_(navigator) {
  setObjectName(QStringLiteral("dashboardView"));
  setWindowTitle(QStringLiteral("Dashboard"));
  setFrameShape(QFrame::NoFrame);
  setWidgetResizable(true);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  // The viewport and the body both stay unfilled so the window's background shows through the
  // scroll area.
  viewport()->setAutoFillBackground(false);

  auto* body = new QWidget;
  body->setObjectName(QStringLiteral("dashboardBody"));
  auto* column = new QVBoxLayout(body);
  column->setContentsMargins(padding, padding, padding, padding);
  column->setSpacing(spacing);
  column->addWidget(makeHeader());
  auto* card = new app::GlassCard(makeScanCard());
  card->setObjectName(QStringLiteral("scanCard"));
  column->addWidget(card);
  column->addWidget(makeBanner());
  column->addWidget(makeHealthRow());
  // The grid starts empty; refreshHealth clears and refills it on every call.
  stats_ = new app::StatCardGrid(statColumnWidth, nullptr);
  column->addWidget(stats_);
  column->addWidget(makeNotice());
  column->addStretch(1);
  setWidget(body);
  // This must follow setWidget, since QScrollArea turns auto-fill on for the widget it is given.
  body->setAutoFillBackground(false);

  auto& state = services_.scanState;
  // Every signal that can change the scan card's content leads to the same full refresh of the
  // card.
  for (const auto changed : {&app::AppScanState::smartScanResultChanged, &app::AppScanState::isSmartScanningChanged,
                             &app::AppScanState::smartScanPhaseChanged, &app::AppScanState::isQuickCleaningChanged}) {
    connect(&state, changed, this, &DashboardView::refreshCard);
  }
  // A clean of the shared state (this screen's, or the tray's quick clean) has moved junk the
  // figures still count: once it has ended, and the junk total it refreshed is the coordinator's
  // latest scan, the figures are read again.
  cleaning_ = state.isQuickCleaning();
  // Only the change from cleaning to not cleaning counts: with cleaning_ true and the state now
  // false, ended is true and the monitor refreshes once; a change from false to true only records
  // the new value.
  connect(&state, &app::AppScanState::isQuickCleaningChanged, this, [this] {
    const bool ended = cleaning_ && !services_.scanState.isQuickCleaning();
    cleaning_ = services_.scanState.isQuickCleaning();
    if (ended) services_.healthMonitor.refresh();
  });
  // A new junk total or a new health snapshot, or the start or end of a refresh, rebuilds the
  // title, the ring and the figure cards.
  connect(&state, &app::AppScanState::menuBarJunkBytesChanged, this, &DashboardView::refreshHealth);
  connect(&services_.healthMonitor, &app::SystemHealthMonitor::snapshotChanged, this, &DashboardView::refreshHealth);
  connect(&services_.healthMonitor, &app::SystemHealthMonitor::isRefreshingChanged, this,
          &DashboardView::refreshHealth);
  // Both refreshes run once here so the screen is filled before any signal arrives.
  refreshCard();
  refreshHealth();

  // Fresh figures each time the screen is shown; the refresh loop of the junk total starts again
  // (replacing the running one) and the total is refreshed once more at once.
  services_.healthMonitor.refresh();
  state.startMenuBarRefresh();
  state.refreshMenuBarJunk();
}

QWidget* DashboardView::makeHeader() {
  auto* header = new QWidget;
  auto* column = new QVBoxLayout(header);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(8);
  // Left empty: refreshHealth chooses the text, depending on whether the monitor is refreshing.
  headerTitle_ = label(QString(), TextStyle::largeTitle, Foreground::primary, QStringLiteral("headerTitle"));
  headerTitle_->setWeight(QFont::DemiBold);
  column->addWidget(headerTitle_);

  // No radius is given, so the badge is drawn as a capsule.
  auto* badge = new TintedPanel(palette::emerald, 0.12, std::nullopt);
  badge->setObjectName(QStringLiteral("safetyBadge"));
  auto* row = new QHBoxLayout(badge);
  row->setContentsMargins(10, 5, 10, 5);
  row->setSpacing(6);
  row->addWidget(new app::SymbolView("arrow.uturn.backward.circle.fill", palette::emerald, 12), 0, Qt::AlignVCenter);
  auto* text = label(texts::fixed("The Safe, Undo-able Mac Cleaner \u2014 every clean goes to the Trash, never "
                                  "straight to deletion"),
                     TextStyle::caption, Foreground::primary, QStringLiteral("safetyBadgeText"));
  text->setWeight(QFont::Medium);
  text->setTint(palette::emerald);
  row->addWidget(text);
  // Left alignment keeps the badge as wide as its content instead of stretching across the column.
  column->addWidget(badge, 0, Qt::AlignLeft);
  return header;
}

QWidget* DashboardView::makeScanCard() {
  auto* content = new QWidget;
  auto* column = new QVBoxLayout(content);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(20);

  auto* titleRow = new QHBoxLayout;
  auto* titles = new QVBoxLayout;
  titles->setSpacing(6);
  auto* titleLine = new QHBoxLayout;
  titleLine->setSpacing(8);
  titleLine->addWidget(new app::SymbolView("wand.and.stars", ThemedColor::accent(), 22), 0, Qt::AlignVCenter);
  auto* title = label(QStringLiteral("Smart Scan"), TextStyle::title2, Foreground::primary);
  title->setWeight(QFont::DemiBold);
  titleLine->addWidget(title);
  titleLine->addStretch(1);
  titles->addLayout(titleLine);
  auto* description = label(app::platformText("One scan across junk, browser caches, Mail attachments, old Downloads, "
                                             "malware heuristics, and large files."),
                            TextStyle::callout, Foreground::secondary);
  description->setWordWrap(true);
  titles->addWidget(description);
  titleRow->addLayout(titles, 1);
  // Shown only while a smart scan runs, as refreshCard decides.
  scanIndicator_ = new app::ActivityIndicator;
  scanIndicator_->setObjectName(QStringLiteral("scanIndicator"));
  titleRow->addWidget(scanIndicator_, 0, Qt::AlignTop);
  column->addLayout(titleRow);

  // cardBody_ holds the phase and the prompt for the card's whole life; refreshCard adds and
  // removes the results widget after them and switches which of the three shows.
  cardBody_ = new QVBoxLayout;
  cardBody_->setSpacing(0);
  phase_ = new QWidget;
  phase_->setObjectName(QStringLiteral("scanPhase"));
  auto* phaseColumn = new QVBoxLayout(phase_);
  phaseColumn->setContentsMargins(0, 0, 0, 0);
  phaseColumn->setSpacing(6);
  phaseText_ = label(QString(), TextStyle::body, Foreground::primary, QStringLiteral("phaseText"));
  phaseColumn->addWidget(phaseText_);
  auto* bar = new QProgressBar;
  // A range of 0 to 0 turns the bar into Qt's busy indicator, since the scan reports a phase and
  // no fraction.
  bar->setRange(0, 0);
  bar->setTextVisible(false);
  bar->setMaximumHeight(8);
  phaseColumn->addWidget(bar);
  cardBody_->addWidget(phase_);

  prompt_ = new QWidget;
  prompt_->setObjectName(QStringLiteral("scanPrompt"));
  auto* promptRow = new QHBoxLayout(prompt_);
  promptRow->setContentsMargins(0, 8, 0, 8);
  promptRow->setSpacing(16);
  promptRow->addWidget(new app::SymbolView("sparkles", palette::gold, 36));
  auto* promptText = label(texts::fixed("Tap Scan Everything to find reclaimable space across your Mac."),
                           TextStyle::body, Foreground::secondary);
  promptText->setWordWrap(true);
  promptRow->addWidget(promptText, 1);
  cardBody_->addWidget(prompt_);
  column->addLayout(cardBody_);

  auto* buttons = new QHBoxLayout;
  buttons->setSpacing(12);
  // The label is chosen by refreshCard from the scanning state and whether a result exists.
  scanButton_ = new app::TintedButton(QString(), app::TintedButton::Look::filled);
  scanButton_->setObjectName(QStringLiteral("scanButton"));
  connect(scanButton_, &QPushButton::clicked, this, &DashboardView::scanEverything);
  buttons->addWidget(scanButton_);
  moveButton_ = new QPushButton(QStringLiteral("Move to Trash"));
  moveButton_->setObjectName(QStringLiteral("moveToTrashButton"));
  connect(moveButton_, &QPushButton::clicked, this, &DashboardView::confirmClean);
  buttons->addWidget(moveButton_);
  reviewButton_ = new QPushButton(QStringLiteral("Review Details"));
  reviewButton_->setObjectName(QStringLiteral("reviewDetailsButton"));
  // The navigator replaces this screen: the click is handled once it has returned.
  connect(
      reviewButton_, &QPushButton::clicked, this, [this] { navigator_.go(app::SidebarSection::smartClean); },
      Qt::QueuedConnection);
  buttons->addWidget(reviewButton_);
  buttons->addStretch(1);
  column->addLayout(buttons);
  return content;
}

QWidget* DashboardView::makeResults() {
  // Dereferences the result without a check: refreshCard calls this only when a result is present.
  const auto& result = *services_.scanState.smartScanResult();
  auto* results = new QWidget;
  results->setObjectName(QStringLiteral("scanResults"));
  auto* column = new QVBoxLayout(results);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(16);

  // Formatted once and used for both the large figure and the headline's accessible name.
  const QString reclaimable = texts::bytes(result.reclaimableBytes());
  auto* headline = new QWidget;
  headline->setAccessibleName(QStringLiteral("%1 reclaimable").arg(reclaimable));
  auto* headlineRow = new QHBoxLayout(headline);
  headlineRow->setContentsMargins(0, 0, 0, 0);
  headlineRow->setSpacing(8);
  auto* bytes = label(reclaimable, TextStyle::body, Foreground::primary, QStringLiteral("reclaimableBytes"));
  bytes->setFixedFont(42, QFont::Bold);
  bytes->setTint(palette::emerald);
  // Baseline alignment lines up the 42-point figure and the smaller word beside it.
  headlineRow->addWidget(bytes, 0, Qt::AlignBaseline);
  headlineRow->addWidget(label(QStringLiteral("reclaimable"), TextStyle::title3, Foreground::secondary), 0,
                         Qt::AlignBaseline);
  headlineRow->addStretch(1);
  column->addWidget(headline);

  auto* tiles = new QWidget;
  tiles->setObjectName(QStringLiteral("summaryTiles"));
  auto* grid = new app::AdaptiveGridLayout(kTileMinimumWidth, kTileSpacing, tiles);
  grid->setContentsMargins(0, 0, 0, 0);
  // Whether a Mail location is known is passed along with the result to decide the summary tiles.
  for (const auto& tile : texts::summaryTiles(result, services_.locations.mail.has_value())) {
    grid->addWidget(makeTile(tile));
  }
  // The tiles' height depends on their width, so the column asks for height-for-width when it lays
  // them out.
  QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Preferred);
  policy.setHeightForWidth(true);
  tiles->setSizePolicy(policy);
  column->addWidget(tiles);

  // No malware findings gives a green shield; any finding gives a garnet warning and a
  // medium-weight line.
  const bool clean = result.malwareFindings.empty();
  const ThemedColor tint = clean ? ThemedColor(palette::emerald) : ThemedColor(palette::garnet);
  auto* malware = new QHBoxLayout;
  malware->setSpacing(6);
  malware->addWidget(new app::SymbolView(clean ? "checkmark.shield.fill" : "exclamationmark.triangle.fill", tint, 12),
                     0, Qt::AlignVCenter);
  auto* malwareText = label(texts::malwareText(result.malwareFindings.size()), TextStyle::caption, Foreground::primary,
                            QStringLiteral("malwareText"));
  if (!clean) malwareText->setWeight(QFont::Medium);
  malwareText->setTint(tint);
  malware->addWidget(malwareText);
  malware->addStretch(1);
  column->addLayout(malware);

  column->addWidget(
      label(texts::scanFooter(result), TextStyle::caption2, Foreground::tertiary, QStringLiteral("scanFooter")));
  return results;
}

// The banner is shown only while lastCleanedBytes_ holds a value; Dismiss clears it and
// refreshCard then hides the banner.
QWidget* DashboardView::makeBanner() {
  auto* content = new QWidget;
  auto* row = new QHBoxLayout(content);
  row->setContentsMargins(0, 0, 0, 0);
  row->addWidget(new app::SymbolView("checkmark.circle.fill", palette::emerald, 16), 0, Qt::AlignVCenter);
  bannerText_ = label(QString(), TextStyle::callout, Foreground::primary, QStringLiteral("bannerText"));
  row->addWidget(bannerText_);
  row->addStretch(1);
  auto* dismiss = new QPushButton(QStringLiteral("Dismiss"));
  dismiss->setObjectName(QStringLiteral("dismissButton"));
  dismiss->setFlat(true);
  connect(dismiss, &QPushButton::clicked, this, [this] {
    lastCleanedBytes_.reset();
    refreshCard();
  });
  row->addWidget(dismiss);
  banner_ = new app::GlassCard(content);
  banner_->setObjectName(QStringLiteral("cleanBanner"));
  return banner_;
}

QWidget* DashboardView::makeHealthRow() {
  auto* row = new QWidget;
  auto* layout = new QHBoxLayout(row);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(24);
  // Each stop reads the icon gradient through a function, so its colour is looked up whenever it
  // is resolved instead of being fixed here.
  const auto stops = [](int index) {
    return ThemedColor(std::function<QColor()>([index] { return palette::iconGradientStops()[index]; }));
  };
  // Starts at fraction 0; refreshHealth sets the real score from the monitor's snapshot.
  ring_ = new app::HealthRingView(texts::fixed("Mac Health Score"), 0, palette::gold,
                                  app::HealthRingView::defaultLineWidth, std::vector<ThemedColor>{stops(0), stops(1)});
  ring_->setObjectName(QStringLiteral("healthRing"));
  layout->addWidget(ring_);
  layout->addStretch(1);
  auto* smartClean = new QPushButton(app::IconRegistry::icon("wand.and.stars"), QStringLiteral("Smart Clean"));
  smartClean->setObjectName(QStringLiteral("smartCleanButton"));
  smartClean->setFont(app::Typography::font(TextStyle::headline));
  smartClean->setIconSize(QSize(20, 20));
  const QSize hint = smartClean->sizeHint();
  // The minimum is the hint plus 20 on each side and 12 above and below, less 8: a hint of 120 by
  // 30 gives 160 by 46.
  smartClean->setMinimumSize(hint.width() + 2 * 20, hint.height() + 2 * 12 - 8);
  // Queued like Review Details, so the navigator replaces this screen only after the click handler
  // has returned.
  connect(
      smartClean, &QPushButton::clicked, this, [this] { navigator_.go(app::SidebarSection::smartClean); },
      Qt::QueuedConnection);
  layout->addWidget(smartClean, 0, Qt::AlignVCenter);
  return row;
}

QWidget* DashboardView::makeNotice() {
  auto* content = new QWidget;
  auto* row = new QHBoxLayout(content);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(10);
  row->addWidget(new app::SymbolView("shield.checkered", palette::sapphire, 18), 0, Qt::AlignTop);
  auto* text = label(
      texts::fixed("Modern macOS protects itself with System Integrity Protection and a read-only system volume \u2014 "
                   "and so does Morvantide. It only ever touches your own home folder, never System or other "
                   "accounts, and nothing is ever permanently deleted: every clean moves files to the Trash, so a "
                   "wrong guess costs you nothing. All metrics shown are measured directly from this Mac's hardware "
                   "\u2014 nothing here is simulated."),
      TextStyle::callout, Foreground::primary, QStringLiteral("noticeText"));
  text->setWordWrap(true);
  row->addWidget(text, 1);
  auto* card = new app::GlassCard(content);
  card->setObjectName(QStringLiteral("notice"));
  return card;
}

// The run belongs to the shared scan state, so it goes on if this screen is left.
void DashboardView::scanEverything() { services_.scanState.runSmartScan(); }

void DashboardView::confirmClean() {
  const auto& result = services_.scanState.smartScanResult();
  // With no result shown there is nothing to list or move.
  if (!result) return;
  // What the box lists is what moves: a scan that ends while it is open changes neither.
  auto items = result->allCleanableItems();
  // The names are shown in the box; the items captured below are what actually moves.
  QStringList names;
  for (const auto& name : result->allItemNames()) names.append(app::toQString(name));
  const app::Confirmation question{QStringLiteral("Move reclaimable items to Trash?"),
                                   texts::cleanConfirmationText(items.size(), result->reclaimableBytes()), names,
                                   QStringLiteral("Move to Trash"), false};
  // The items move into the callback, so clean acts on exactly the list shown, and only if the
  // user confirms.
  app::askToConfirm(this, question, [this, items = std::move(items)] { clean(items); });
}

void DashboardView::clean(std::vector<engine::CleanableItem> items) {
  // A clean, or the tray's quick clean, started while the box was open: nothing more is moved.
  if (services_.scanState.isQuickCleaning()) return;
  // When the scan state reports the tally, the moved bytes, the skipped count and the texts for
  // what was not moved are kept for the banner, then the card is redrawn.
  services_.scanState.cleanSmartScanItems(std::move(items), this, [this](app::AppScanState::CleanTally tally) {
    lastCleanedBytes_ = tally.bytesMoved;
    lastSkipped_ = tally.skipped;
    lastNotMoved_ = texts::notMovedTexts(tally.notMoved, tally.failures);
    refreshCard();
  });
}

// The card reads the scan state fresh on each call and rebuilds everything that depends on it.
void DashboardView::refreshCard() {
  const auto& state = services_.scanState;
  const auto& result = state.smartScanResult();
  const bool scanning = state.isSmartScanning();

  scanIndicator_->setVisible(scanning);
  // The results widget is rebuilt on every call, even with an unchanged result; it is taken out of
  // the layout before it is deleted.
  if (results_ != nullptr) {
    cardBody_->removeWidget(results_);
    delete results_;
    results_ = nullptr;
  }
  // A scan with no phase reported yet shows the last result or the prompt instead of the phase.
  const bool showsPhase = scanning && state.smartScanPhase().has_value();
  phase_->setVisible(showsPhase);
  if (showsPhase) {
    const QString text = app::toQString(rawValue(*state.smartScanPhase()));
    phaseText_->setText(text);
    phase_->setAccessibleName(text);
  }
  // Cases: scanning with a phase shows only the phase; otherwise a result shows the results, and
  // no result shows the prompt.
  if (!showsPhase && result) {
    results_ = makeResults();
    cardBody_->addWidget(results_);
  }
  prompt_->setVisible(!showsPhase && !result);

  // Scanning gives "Scanning…", otherwise a result gives "Scan Again", and no result gives "Scan
  // Everything".
  scanButton_->setText(scanning ? QStringLiteral("Scanning\u2026")
                       : result ? QStringLiteral("Scan Again")
                                : QStringLiteral("Scan Everything"));
  scanButton_->setEnabled(!scanning);
  moveButton_->setVisible(result.has_value());
  reviewButton_->setVisible(result.has_value());
  // Moving needs a result, no scan, no clean already running from this screen or the tray, and at
  // least one cleanable item.
  moveButton_->setEnabled(result && !scanning && !state.isQuickCleaning() && !result->allCleanableItems().empty());

  banner_->setVisible(lastCleanedBytes_.has_value());
  if (lastCleanedBytes_) {
    // The banner is one line of sentences: the moved figure first, then each not-moved text with a
    // full stop added, then the skipped count only when above zero.
    QStringList sentences{texts::movedText(*lastCleanedBytes_)};
    for (const auto& left : lastNotMoved_) sentences.append(left + QStringLiteral("."));
    if (lastSkipped_ > 0) sentences.append(texts::skippedText(lastSkipped_) + QStringLiteral("."));
    bannerText_->setText(sentences.join(QStringLiteral(" ")));
  }
}

// Runs on every monitor or junk-total signal; the header title also says when figures are being
// refreshed.
void DashboardView::refreshHealth() {
  const auto& monitor = services_.healthMonitor;
  headerTitle_->setText(monitor.isRefreshing() ? QStringLiteral("Refreshing system metrics\u2026")
                                               : texts::fixed("Today's overview of your Mac."));
  const auto& snapshot = monitor.snapshot();
  ring_->setFraction(snapshot.healthScore());
  // The cards are cleared and built anew from the snapshot, the junk total and whether full disk
  // access is active for scanning.
  stats_->clear();
  for (const auto& card : texts::statCards(snapshot, services_.scanState.menuBarJunkBytes(),
                                           services_.fullDiskAccess.isActiveForScanning())) {
    stats_->addCard(card.title, card.value, card.subtitle, card.symbol, ThemedColor(card.tint))
        ->setObjectName(QStringLiteral("statCard"));
  }
}

}  // namespace morvantide::ui
