#include "ui/cleaning/junk_clean_screen.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QSignalBlocker>
#include <QStackedWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <mutex>
#include <utility>

#include "app/kit/busy_view.h"
#include "app/kit/clean_item_groups.h"
#include "app/kit/clean_list_view.h"
#include "app/kit/list_screen_frame.h"
#include "app/kit/styled_label.h"
#include "app/kit/symbol_badge.h"
#include "app/kit/symbol_view.h"
#include "app/kit/tinted_button.h"
#include "app/kit/vesk_palette.h"
#include "app/smart_scan_result.h"
#include "app/user_writes.h"
#include "core/saturating_sum.h"
#include "engine/cleaning/cleanup_recording.h"
#include "platform/defaults_keys.h"
#include "ui/cleaning/cleaning_screen_texts.h"

namespace morvantide::ui {
namespace {

using app::Foreground;
using app::StyledLabel;
using app::TextStyle;
using app::VeskPalette::emerald;
using engine::CleanableItem;
namespace texts = cleaning_texts;

constexpr int kHeaderPadding = 24;
constexpr int kFooterPadding = 16;
constexpr int kSuggestionsWidth = 360;

StyledLabel* label(const QString& text, TextStyle style, Foreground level, const QString& name) {
  auto* shown = new StyledLabel(text, style, level);
  shown->setObjectName(name);
  return shown;
}

// A column centred in the whole content area, as the screen's states other than the results.
QWidget* centredState(const QString& name, int spacing, QVBoxLayout*& column) {
  auto* state = new QWidget;
  state->setObjectName(name);
  auto* outer = new QVBoxLayout(state);
  outer->addStretch(1);
  column = new QVBoxLayout;
  column->setSpacing(spacing);
  outer->addLayout(column);
  outer->addStretch(1);
  return state;
}

// A suggestion of the success state: a symbol on its tinted square, the title over a line of
// explanation and a chevron, on a rounded panel; the whole panel is the button.
class SuggestionButton final : public QAbstractButton {
 public:
  explicit SuggestionButton(const JunkCleanScreen::Suggestion& suggestion) {
    setObjectName(suggestion.objectName);
    setAccessibleName(suggestion.title);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::TabFocus);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(10, 10, 10, 10);
    row->setSpacing(12);
    row->addWidget(new app::SymbolBadge(suggestion.symbol, suggestion.tint, 32, 18));
    auto* titles = new QVBoxLayout;
    titles->setSpacing(1);
    auto* title = new StyledLabel(suggestion.title, TextStyle::body);
    title->setWeight(QFont::Medium);
    titles->addWidget(title);
    titles->addWidget(new StyledLabel(suggestion.subtitle, TextStyle::caption, Foreground::secondary));
    row->addLayout(titles, 1);
    row->addWidget(new app::SymbolView("chevron.right", app::ThemedColor(std::function<QColor()>([] {
                                         return app::Typography::foreground(Foreground::tertiary,
                                                                            QGuiApplication::palette());
                                       })),
                                       12),
                   0, Qt::AlignVCenter);
    for (auto* part : findChildren<QWidget*>()) part->setAttribute(Qt::WA_TransparentForMouseEvents);
  }
  QSize sizeHint() const override { return layout()->sizeHint(); }
  QSize minimumSizeHint() const override { return layout()->minimumSize(); }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QColor fill = palette().color(QPalette::Base);
    fill.setAlphaF(underMouse() || isDown() ? 0.95f : 0.6f);
    QPainterPath panel;
    panel.addRoundedRect(QRectF(rect()), 10, 10);
    painter.fillPath(panel, fill);
  }
  void enterEvent(QEnterEvent* event) override {
    QAbstractButton::enterEvent(event);
    update();
  }
  void leaveEvent(QEvent* event) override {
    QAbstractButton::leaveEvent(event);
    update();
  }
};

}  // namespace

// What a move hands back: what it moved, what it could not move, and what it left because it was
// no longer what the list showed.
struct JunkCleanScreen::CleanOutcome {
  std::vector<CleanableItem> moved;
  std::vector<CleanableItem> notMoved;
  std::vector<CleanableItem> skipped;
  // Why each of the failed moves among `notMoved` failed.
  std::vector<engine::MoveFailureReason> failures = {};
};

// Forwards the settings' change notices, which come on the thread that made the change, to the
// screen while it exists.
struct JunkCleanScreen::Relay {
  std::mutex mutex;
  JunkCleanScreen* screen = nullptr;
};

JunkCleanScreen::JunkCleanScreen(const app::ScreenServices& services, app::AppNavigator& navigator, Variant variant,
                                 QWidget* parent)
    : QWidget(parent),
      services_(services),
      navigator_(navigator),
      variant_(std::move(variant)),
      relay_(std::make_shared<Relay>()) {
  setWindowTitle(variant_.title);
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  states_ = new QStackedWidget;
  column->addWidget(states_);
  scanning_ = makeScanningState();
  empty_ = makeEmptyState();
  success_ = makeSuccessState();
  results_ = makeResults();
  for (auto* state : {scanning_, empty_, success_, results_}) states_->addWidget(state);

  if (variant_.hasSafeModeToggle) {
    relay_->screen = this;
    subscription_ = services_.defaults.subscribe([relay = relay_](const std::string& key) {
      if (key != platform::defaults_keys::safeMode) return;
      std::lock_guard lock(relay->mutex);
      if (relay->screen == nullptr) return;
      QMetaObject::invokeMethod(
          relay->screen, [screen = relay->screen] { screen->refresh(); }, Qt::QueuedConnection);
    });
  }
  // A list shows only what is still there: what any clean moved leaves it.
  connect(&services_.trashMoves, &app::TrashMoves::moved, this, [this](const std::filesystem::path& place) {
    list_->setItems(app::withoutMoved(list_->items(), place));
    refresh();
  });
  // Where the clean reaches outside the home folder, for the header.
  services_.jobs.run(
      this, [read = services_.foldersElsewhere](std::stop_token) { return read(); },
      [this](std::vector<engine::ElsewhereFolder> elsewhere) {
        elsewhere_ = std::move(elsewhere);
        refresh();
      });
  startScan(false);
}

JunkCleanScreen::~JunkCleanScreen() {
  {
    std::lock_guard lock(relay_->mutex);
    relay_->screen = nullptr;
  }
  if (subscription_ != 0) services_.defaults.unsubscribe(subscription_);
  scanJob_.requestStop();
}

const std::vector<CleanableItem>& JunkCleanScreen::items() const { return list_->items(); }

QWidget* JunkCleanScreen::makeScanningState() {
  auto* stop = new QPushButton(QStringLiteral("Stop Scanning"));
  stop->setObjectName(QStringLiteral("stopButton"));
  connect(stop, &QPushButton::clicked, this, &JunkCleanScreen::stopScan);
  auto* busy = new app::BusyView(variant_.scanningText, app::BusyView::defaultMinimumHeight, stop);
  busy->setObjectName(QStringLiteral("scanningView"));
  if (!variant_.scanningAccessibleName.isEmpty()) busy->setAccessibleName(variant_.scanningAccessibleName);
  return busy;
}

QWidget* JunkCleanScreen::makeEmptyState() {
  QVBoxLayout* column = nullptr;
  auto* state = centredState(QStringLiteral("emptyState"), 12, column);
  stoppedSymbol_ = new app::SymbolView("stop.circle", app::VeskPalette::amber, 40);
  stoppedSymbol_->setObjectName(QStringLiteral("stoppedSymbol"));
  nothingFoundSymbol_ = new app::SymbolView("checkmark.circle", emerald, 40);
  nothingFoundSymbol_->setObjectName(QStringLiteral("nothingFoundSymbol"));
  column->addWidget(stoppedSymbol_, 0, Qt::AlignHCenter);
  column->addWidget(nothingFoundSymbol_, 0, Qt::AlignHCenter);
  emptyText_ = label(QString(), TextStyle::body, Foreground::secondary, QStringLiteral("emptyText"));
  emptyText_->setAlignment(Qt::AlignHCenter);
  emptyText_->setWordWrap(true);
  emptyText_->setTextFormat(Qt::PlainText);
  column->addWidget(emptyText_);
  // Nothing listed may still be much held back: the state says how much, and offers the switch.
  heldBackText_ = label(QString(), TextStyle::body, Foreground::secondary, QStringLiteral("heldBackText"));
  heldBackText_->setAlignment(Qt::AlignHCenter);
  heldBackText_->setWordWrap(true);
  column->addWidget(heldBackText_);
  if (variant_.hasSafeModeToggle) {
    emptySafeMode_ = makeSafeModeToggle(QStringLiteral("emptySafeModeToggle"));
    // Turned off here, what it held back is what the user wants to see: the scan is listed again.
    connect(emptySafeMode_, &QCheckBox::toggled, this, [this](bool on) {
      if (!on) startScan(false);
    });
    column->addWidget(emptySafeMode_, 0, Qt::AlignHCenter);
  }
  // "Scan Again" scans: the kept result is the one just shown, and it may be out of date (a
  // refresh elsewhere kept one made right after a clean, before applications wrote again).
  auto* again = new QPushButton(QStringLiteral("Scan Again"));
  again->setObjectName(QStringLiteral("scanAgainButton"));
  connect(again, &QPushButton::clicked, this, [this] { startScan(true); });
  column->addWidget(again, 0, Qt::AlignHCenter);
  return state;
}

QWidget* JunkCleanScreen::makeSuccessState() {
  QVBoxLayout* column = nullptr;
  auto* state = centredState(QStringLiteral("successState"), 20, column);
  column->addWidget(new app::SymbolView("checkmark.seal.fill", emerald, 56), 0, Qt::AlignHCenter);

  auto* freed = new QVBoxLayout;
  freed->setSpacing(6);
  freedText_ = label(QString(), TextStyle::body, Foreground::primary, QStringLiteral("freedText"));
  freedText_->setFixedFont(28, QFont::Bold);
  freed->addWidget(freedText_, 0, Qt::AlignHCenter);
  // What the move left is said under the large figure, in the size of the text around it, on as
  // many lines as the screen's width needs.
  skippedText_ = label(QString(), TextStyle::body, Foreground::secondary, QStringLiteral("skippedText"));
  auto* recoverable = new StyledLabel(
      QStringLiteral("Moved to the Trash \u2014 fully recoverable until you empty it."), TextStyle::body,
      Foreground::secondary);
  for (auto* text : {skippedText_, recoverable}) {
    text->setWordWrap(true);
    text->setAlignment(Qt::AlignHCenter);
    freed->addWidget(text);
  }
  column->addLayout(freed);

  auto* suggestions = new QWidget;
  suggestions->setObjectName(QStringLiteral("whatsNext"));
  suggestions->setMaximumWidth(kSuggestionsWidth);
  auto* list = new QVBoxLayout(suggestions);
  list->setContentsMargins(0, 0, 0, 0);
  list->setSpacing(10);
  auto* heading = new StyledLabel(QStringLiteral("What's next?"), TextStyle::headline, Foreground::secondary);
  list->addWidget(heading);
  const Suggestion all[] = {
      variant_.firstSuggestion,
      {QStringLiteral("Open Storage Analyzer"), QStringLiteral("See which folders use the most space"),
       "chart.bar.fill", app::VeskPalette::sapphire, app::SidebarSection::storageAnalyzer,
       QStringLiteral("whatsNextStorageAnalyzer")},
      {QStringLiteral("Back to Dashboard"), texts::fixed("See your Mac's overall health"),
       "gauge.with.dots.needle.67percent", app::VeskPalette::gold, app::SidebarSection::dashboard,
       QStringLiteral("whatsNextDashboard")},
  };
  for (const auto& suggestion : all) {
    auto* button = new SuggestionButton(suggestion);
    // The navigator replaces this screen: the click is handled once it has returned.
    connect(
        button, &QAbstractButton::clicked, this, [this, target = suggestion.target] { navigator_.go(target); },
        Qt::QueuedConnection);
    list->addWidget(button);
  }
  suggestions->setMinimumWidth(std::min(kSuggestionsWidth, suggestions->sizeHint().width()));
  column->addWidget(suggestions, 0, Qt::AlignHCenter);

  auto* again = new QPushButton(QStringLiteral("Scan Again"));
  again->setObjectName(QStringLiteral("scanAgainAfterCleanButton"));
  connect(again, &QPushButton::clicked, this, [this] { startScan(true); });
  column->addSpacing(4);
  column->addWidget(again, 0, Qt::AlignHCenter);
  return state;
}

QWidget* JunkCleanScreen::makeResults() {
  auto* results = new QWidget;
  results->setObjectName(QStringLiteral("resultsView"));
  auto* column = new QVBoxLayout(results);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);

  auto* header = new QHBoxLayout;
  header->setContentsMargins(kHeaderPadding, kHeaderPadding, kHeaderPadding, kHeaderPadding);
  header->setSpacing(20);
  auto* titles = new QVBoxLayout;
  titles->setSpacing(4);
  auto* title = label(variant_.title, TextStyle::largeTitle, Foreground::primary, QStringLiteral("screenTitle"));
  title->setWeight(QFont::DemiBold);
  titles->addWidget(title);
  subtitle_ = label(QString(), TextStyle::body, Foreground::secondary, QStringLiteral("screenSubtitle"));
  subtitle_->setWordWrap(true);
  titles->addWidget(subtitle_);
  auto* badge = new QHBoxLayout;
  badge->setSpacing(6);
  badge->addWidget(new app::SymbolView("arrow.uturn.backward.circle.fill", emerald, 12), 0, Qt::AlignVCenter);
  auto* badgeText = new StyledLabel(
      QStringLiteral("Nothing is deleted permanently \u2014 everything moves to the Trash."), TextStyle::caption);
  badgeText->setWeight(QFont::Medium);
  badgeText->setTint(emerald);
  badge->addWidget(badgeText);
  badge->addStretch(1);
  titles->addLayout(badge);
  header->addLayout(titles, 1);
  auto* totals = new QVBoxLayout;
  totals->setSpacing(2);
  totalBytes_ = label(QString(), TextStyle::body, Foreground::primary, QStringLiteral("totalBytes"));
  totalBytes_->setFixedFont(30, QFont::Bold);
  totalBytes_->setTint(emerald);
  totals->addWidget(totalBytes_, 0, Qt::AlignRight);
  itemsFound_ = label(QString(), TextStyle::caption, Foreground::secondary, QStringLiteral("itemsFound"));
  totals->addWidget(itemsFound_, 0, Qt::AlignRight);
  totals->addStretch(1);
  header->addLayout(totals);
  column->addLayout(header);

  column->addWidget(app::makeDivider());
  list_ = new app::CleanListView;
  list_->setDescribesRows(variant_.describesRows);
  // A screen reader finds the list under the screen's name.
  list_->setAccessibleName(variant_.title);
  connect(list_, &app::CleanListView::selectionChanged, this, &JunkCleanScreen::refresh);
  column->addWidget(list_, 1);
  column->addWidget(app::makeDivider());
  column->addWidget(makeFooter());
  return results;
}

QWidget* JunkCleanScreen::makeFooter() {
  auto* footer = new QWidget;
  footer->setObjectName(QStringLiteral("footer"));
  auto* row = new QHBoxLayout(footer);
  row->setContentsMargins(kFooterPadding, kFooterPadding, kFooterPadding, kFooterPadding);
  rescanButton_ = new QPushButton(QStringLiteral("Rescan"));
  rescanButton_->setObjectName(QStringLiteral("rescanButton"));
  connect(rescanButton_, &QPushButton::clicked, this, [this] { startScan(true); });
  if (variant_.hasSafeModeToggle) {
    // Only the setting changes: the list is filtered anew at the next scan.
    safeMode_ = makeSafeModeToggle(QStringLiteral("safeModeToggle"));
    row->addWidget(safeMode_);
    row->addStretch(1);
  } else {
    row->addWidget(rescanButton_);
    row->addStretch(1);
  }
  // Always there: a failure the user can act on is said on every variant.
  notMoved_ = label(QString(), TextStyle::caption, Foreground::primary, QStringLiteral("notMovedText"));
  notMoved_->setTint(app::VeskPalette::garnet);
  // It takes the room the buttons leave and wraps within it: the footer never grows wider than
  // the screen.
  notMoved_->setWordWrap(true);
  notMoved_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  row->addWidget(notMoved_, 1);
  if (variant_.hasSafeModeToggle) row->addWidget(rescanButton_);
  moveButton_ = new app::TintedButton(QString(), app::TintedButton::Look::filled);
  moveButton_->setObjectName(QStringLiteral("moveToTrashButton"));
  moveButton_->setDefault(true);
  // While the move runs, a small indicator stands in the button's place of its text.
  moving_ = new app::ActivityIndicator(nullptr, app::ActivityIndicator::smallSize);
  auto* inside = new QHBoxLayout(moveButton_);
  inside->setContentsMargins(0, 0, 0, 0);
  inside->addWidget(moving_, 0, Qt::AlignCenter);
  moving_->hide();
  connect(moveButton_, &QPushButton::clicked, this, &JunkCleanScreen::clean);
  row->addWidget(moveButton_);
  return footer;
}

QCheckBox* JunkCleanScreen::makeSafeModeToggle(const QString& name) {
  auto* toggle = new QCheckBox(QStringLiteral("Safe mode (skip files modified in the last 24 hours)"));
  toggle->setObjectName(name);
  toggle->setFont(app::Typography::font(TextStyle::caption));
  connect(toggle, &QCheckBox::toggled, this, [this](bool on) {
    if (services_.defaults.boolValue(platform::defaults_keys::safeMode) != on) {
      (void)app::storeSetting(this, services_.defaults, platform::defaults_keys::safeMode, on);
    }
  });
  return toggle;
}

void JunkCleanScreen::startScan(bool forceRefresh) {
  scanJob_.requestStop();
  isScanning_ = true;
  wasStopped_ = false;
  scanFailure_.reset();
  lastCleanedBytes_.reset();
  failedItems_.clear();
  const auto number = ++scanNumber_;
  refresh();
  scanJob_ = services_.jobs.run(
      this,
      [scan = variant_.scan, makeOwners = services_.makeItemOwners, forceRefresh](std::stop_token stop) {
        auto outcome = scan(forceRefresh, std::move(stop));
        // Naming reads the desktop's entries: here, never while the list is built.
        outcome.names = makeOwners()->names(engine::pathsOf(outcome.items));
        return outcome;
      },
      [this, number](ScanOutcome outcome) { finishScan(number, std::move(outcome)); },
      [this, number](const QString& message) { failScan(number, message); });
}

void JunkCleanScreen::stopScan() { scanJob_.requestStop(); }

void JunkCleanScreen::finishScan(std::uint64_t number, ScanOutcome outcome) {
  if (number != scanNumber_) return;
  wasStopped_ = outcome.stopped;
  heldBackCount_ = outcome.heldBackCount;
  heldBackBytes_ = outcome.heldBackBytes;
  list_->setItems(std::move(outcome.items), std::move(outcome.names));
  isScanning_ = false;
  refresh();
}

void JunkCleanScreen::failScan(std::uint64_t number, const QString& message) {
  if (number != scanNumber_) return;
  finishScan(number, {});
  scanFailure_ = QStringLiteral("The scan failed: %1").arg(message);
  refresh();
}

void JunkCleanScreen::clean() {
  if (isScanning_ || isCleaning_) return;
  auto selection = app::selectedItems(list_->items());
  if (selection.empty()) return;
  isCleaning_ = true;
  refresh();
  // The move and its history entry belong together: both run on the worker, which goes on to
  // the end when the screen is left, so neither is lost.
  services_.jobs.run(
      this,
      [&coordinator = services_.scanCoordinator, &history = services_.cleanupHistory, &env = services_.environment,
       &defaults = services_.defaults, systemWide = variant_.cleansSystemWide, source = variant_.source,
       safeModeApplies = variant_.hasSafeModeToggle, selection](std::stop_token) {
        // Safe mode, as it is set now, is asked again at each move.
        const engine::CleanRules rules{
            .includeSystemWide = systemWide(),
            .safeMode = safeModeApplies && defaults.boolValue(platform::defaults_keys::safeMode)};
        auto result = engine::cleanAndRecord(coordinator, history, env, selection, rules, source);
        CleanOutcome outcome;
        outcome.notMoved = std::move(result.notMoved);
        outcome.skipped = std::move(result.skipped);
        for (const auto& failure : result.failed) outcome.failures.push_back(failure.reason);
        auto left = outcome.notMoved;
        left.insert(left.end(), outcome.skipped.begin(), outcome.skipped.end());
        outcome.moved = app::movedItems(selection, left);
        return outcome;
      },
      [this](const CleanOutcome& outcome) { finishClean(outcome); },
      // A move that failed as a whole has moved nothing the screen knows of.
      [this, selection](const QString&) {
        finishClean({{}, selection, {}});
      });
}

void JunkCleanScreen::finishClean(const CleanOutcome& outcome) {
  // What was no longer what the list showed leaves it with what moved.
  auto gone = outcome.moved;
  gone.insert(gone.end(), outcome.skipped.begin(), outcome.skipped.end());
  list_->setItems(app::withoutItems(list_->items(), gone));
  failedItems_ = outcome.notMoved;
  failureReasons_ = outcome.failures;
  skippedCount_ = outcome.skipped.size();
  lastCleanedBytes_ = app::totalBytes(outcome.moved);
  isCleaning_ = false;
  refresh();
}

void JunkCleanScreen::refresh() {
  const auto& items = list_->items();
  if (isScanning_) {
    states_->setCurrentWidget(scanning_);
  } else if (lastCleanedBytes_ && items.empty()) {
    freedText_->setText(texts::freedText(*lastCleanedBytes_));
    skippedText_->setText(texts::skippedText(skippedCount_));
    skippedText_->setVisible(skippedCount_ > 0);
    states_->setCurrentWidget(success_);
  } else if (items.empty()) {
    // A scan that did not finish, stopped or failed, shows no all-clear.
    const bool unfinished = wasStopped_ || scanFailure_;
    stoppedSymbol_->setVisible(unfinished);
    nothingFoundSymbol_->setVisible(!unfinished);
    emptyText_->setText(scanFailure_ ? *scanFailure_
                        : wasStopped_ ? QStringLiteral("Scan stopped before anything was found.")
                                      : variant_.emptyText);
    heldBackText_->setText(texts::heldBackText(heldBackCount_, heldBackBytes_));
    heldBackText_->setVisible(heldBackCount_ > 0);
    if (emptySafeMode_ != nullptr) emptySafeMode_->setVisible(heldBackCount_ > 0);
    states_->setCurrentWidget(empty_);
  } else {
    states_->setCurrentWidget(results_);
  }

  subtitle_->setText(variant_.subtitle(elsewhere_));
  totalBytes_->setText(texts::bytes(app::totalBytes(items)));
  itemsFound_->setText(texts::itemsFoundText(items.size()));
  for (auto* toggle : {safeMode_, emptySafeMode_}) {
    if (toggle == nullptr) continue;
    const QSignalBlocker quiet(toggle);
    toggle->setChecked(services_.defaults.boolValue(platform::defaults_keys::safeMode));
  }
  if (notMoved_ != nullptr) {
    QStringList parts;
    if (variant_.countsNotMoved) {
      parts.append(texts::notMovedTexts(failedItems_.size(), failureReasons_));
      if (skippedCount_ > 0) parts.append(texts::skippedText(skippedCount_));
    } else {
      auto said = failureReasons_;
      std::erase_if(said, [](engine::MoveFailureReason reason) { return !engine::reasonText(reason); });
      parts.append(texts::notMovedTexts(said.size(), said));
    }
    notMoved_->setVisible(!parts.empty());
    notMoved_->setText(parts.join(QStringLiteral(" \u00b7 ")));
  }
  rescanButton_->setEnabled(!isScanning_ && !isCleaning_);
  const auto selected = app::selectedItems(items);
  moveButton_->setEnabled(!selected.empty() && !isScanning_ && !isCleaning_);
  if (isCleaning_) {
    // The button keeps its width while the indicator stands in for its text.
    moveButton_->setMinimumWidth(moveButton_->width());
    moveButton_->setText(QString());
    moving_->show();
  } else {
    moving_->hide();
    moveButton_->setMinimumWidth(0);
    moveButton_->setText(texts::moveButtonLabel(selected.size(), app::totalBytes(selected)));
  }
}

}  // namespace morvantide::ui
