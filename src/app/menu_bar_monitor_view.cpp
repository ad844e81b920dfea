/*
 * Builds the tray panel's widgets once and keeps them in step with the health monitor and the
 * shared scan state through signals. A new snapshot rebuilds the metric rows. A new junk figure
 * resizes the badge and then recomputes the buttons. Either busy flag recomputes the titles and
 * enablement of the two action buttons. Presses go straight to the scan state or to the given
 * actions, except the quick clean, which first goes through a single confirmation dialog whose
 * confirm button follows the cleaning flag. The outcome label stays hidden until a clean started
 * from this panel reports back.
 */
#include "app/menu_bar_monitor_view.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMessageBox>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

#include "app/kit/confirmation_dialog.h"
#include "app/kit/icon_registry.h"
#include "app/kit/list_screen_frame.h"
#include "app/kit/platform_terms.h"
#include "app/kit/styled_label.h"
#include "app/kit/text_formats.h"
#include "app/kit/typography.h"
#include "app/kit/vesk_palette.h"
#include "app/menu_bar_monitor_texts.h"
#include "core/byte_count_format.h"

namespace morvantide::app {
namespace {

// The junk figure on a capsule of emerald at opacity 0.15, in emerald, caption at semibold, with
// 6 pixels of room at each end and 2 above and below. Colours are read when it is painted.
class JunkBadge final : public QLabel {
 public:
  // Room between the text and the capsule's edge; sizeHint counts each side, so each value is
  // added twice.
  static constexpr int horizontalPadding = 6;
  static constexpr int verticalPadding = 2;

  explicit JunkBadge(QWidget* parent) : QLabel(parent) {
    QFont font = Typography::font(TextStyle::caption);
    font.setWeight(QFont::DemiBold);
    setFont(font);
  }

  // Example: a text 40 pixels wide in a font 14 pixels high asks for 40 + 12 by 14 + 4, that is 52
  // by 18.
  QSize sizeHint() const override {
    const QFontMetrics metrics(font());
    return {metrics.horizontalAdvance(text()) + 2 * horizontalPadding, metrics.height() + 2 * verticalPadding};
  }
  // Keeping the minimum at the full hint stops the header layout from squeezing the badge and
  // cutting off its figure.
  QSize minimumSizeHint() const override { return sizeHint(); }

 protected:
  // QLabel's own painting is not called, so only the capsule and the centred text are drawn; the
  // emerald is read on every paint, so a palette change shows at the next repaint.
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QColor fill = VeskPalette::emerald();
    fill.setAlphaF(0.15f);
    // The half-pixel inset keeps the antialiased edge inside the widget; a radius of half the
    // height makes both ends fully round.
    const QRectF capsule = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    painter.setPen(Qt::NoPen);
    painter.setBrush(fill);
    painter.drawRoundedRect(capsule, capsule.height() / 2, capsule.height() / 2);
    painter.setPen(VeskPalette::emerald());
    painter.setFont(font());
    painter.drawText(rect(), Qt::AlignCenter, text());
  }
};

// The object name is what lets a button be found by name, in the same way findChild finds the
// confirmation's button below.
QPushButton* plainButton(const QString& text, const char* name, QWidget* parent) {
  auto* button = new QPushButton(text, parent);
  button->setObjectName(QString::fromLatin1(name));
  return button;
}

}  // namespace

// The column is laid out top to bottom as header, divider, metric rows, divider, the two actions
// and the outcome, divider, and then the last three buttons. The two calls at the end fill the
// panel before any signal arrives.
MenuBarMonitorView::MenuBarMonitorView(SystemHealthMonitor& monitor, AppScanState& scanState, Actions actions,
                                       QWidget* parent)
    : QWidget(parent), monitor_(monitor), scanState_(scanState), actions_(std::move(actions)) {
  setObjectName(QStringLiteral("menuBarMonitorView"));
  setFixedWidth(panelWidth);
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(padding, padding, padding, padding);
  column->setSpacing(spacing);

  auto* header = new QHBoxLayout;
  auto* title = new StyledLabel(QStringLiteral("Morvantide"), TextStyle::headline, Foreground::primary, this);
  title->setObjectName(QStringLiteral("panelTitle"));
  badge_ = new JunkBadge(this);
  badge_->setObjectName(QStringLiteral("junkBadge"));
  header->addWidget(title);
  header->addStretch(1);
  header->addWidget(badge_);
  column->addLayout(header);

  column->addWidget(makeDivider(this));
  metrics_ = new QVBoxLayout;
  metrics_->setSpacing(spacing);
  column->addLayout(metrics_);
  column->addWidget(makeDivider(this));

  // Both buttons start with no text; showJunk, called at the end of the constructor, reaches
  // showBusyStates, which gives them their titles and enabled states.
  smartScanButton_ = plainButton({}, "smartScanButton", this);
  quickCleanButton_ = plainButton({}, "quickCleanButton", this);
  column->addWidget(smartScanButton_, 0, Qt::AlignLeft);
  column->addWidget(quickCleanButton_, 0, Qt::AlignLeft);
  outcome_ = new StyledLabel({}, TextStyle::caption2, Foreground::secondary, this);
  outcome_->setObjectName(QStringLiteral("quickCleanMessage"));
  outcome_->setWordWrap(true);
  outcome_->hide();
  column->addWidget(outcome_);

  column->addWidget(makeDivider(this));
  auto* updates = plainButton(QStringLiteral("Check for Updates\u2026"), "checkForUpdatesButton", this);
  auto* open = plainButton(QStringLiteral("Open Morvantide"), "openMorvantideButton", this);
  auto* quit = plainButton(QStringLiteral("Quit"), "quitButton", this);
  for (auto* button : {updates, open, quit}) column->addWidget(button, 0, Qt::AlignLeft);

  connect(smartScanButton_, &QPushButton::clicked, this, &MenuBarMonitorView::runSmartScan);
  // The panel passes itself as `over`, so the confirmation opens over the panel rather than in a
  // window of its own.
  connect(quickCleanButton_, &QPushButton::clicked, this, [this] { requestQuickClean(this); });
  connect(updates, &QPushButton::clicked, this, &MenuBarMonitorView::checkForUpdates);
  connect(open, &QPushButton::clicked, this, &MenuBarMonitorView::openMainWindow);
  connect(quit, &QPushButton::clicked, this, &MenuBarMonitorView::quit);

  connect(&monitor_, &SystemHealthMonitor::snapshotChanged, this, &MenuBarMonitorView::showMetrics);
  connect(&scanState_, &AppScanState::menuBarJunkBytesChanged, this, &MenuBarMonitorView::showJunk);
  connect(&scanState_, &AppScanState::isSmartScanningChanged, this, &MenuBarMonitorView::showBusyStates);
  connect(&scanState_, &AppScanState::isQuickCleaningChanged, this, &MenuBarMonitorView::showBusyStates);
  showMetrics();
  showJunk();
}

// The health figures are refreshed first, then the junk refresh loop restarts, and then the junk
// figure is asked for; the results come back through the signals connected in the constructor.
void MenuBarMonitorView::appear() {
  monitor_.refresh();
  scanState_.startMenuBarRefresh();
  scanState_.refreshMenuBarJunk();
}

void MenuBarMonitorView::runSmartScan() { scanState_.runSmartScan(); }

// confirmation_ is a QPointer, so it reads null once the dialog object is destroyed. While the
// dialog still exists, another press only raises and activates it.
void MenuBarMonitorView::requestQuickClean(QWidget* over) {
  if (confirmation_ != nullptr) {
    confirmation_->raise();
    confirmation_->activateWindow();
    return;
  }
  emit quickCleanConfirmationOpened();
  // The dialog's callback can run after the panel is gone; checking the guarded pointer keeps
  // confirmQuickClean from being called on a destroyed panel.
  const QPointer<MenuBarMonitorView> self(this);
  confirmation_ = askToConfirm(
      over,
      {QStringLiteral("Quick clean junk caches?"),
       platformText("Moves home-folder junk caches to the Trash using safe mode settings. Mail, Downloads, and "
                    "browser data are not included \u2014 use Smart Scan on the Dashboard for those."),
       {}, QStringLiteral("Move to Trash"), false},
      [self] {
        if (self) self->confirmQuickClean();
      });
  // While a clean runs (started here or on the Dashboard), this confirmation cannot start another.
  if (auto* confirm = confirmation_->findChild<QPushButton*>(QStringLiteral("confirmButton"))) {
    // This is run once now for the current flag and again on each change. Because the connection's
    // context is the button, it ends when the button is destroyed.
    const auto follow = [this, confirm] { confirm->setEnabled(!scanState_.isQuickCleaning()); };
    follow();
    connect(&scanState_, &AppScanState::isQuickCleaningChanged, confirm, follow);
  }
}

void MenuBarMonitorView::confirmQuickClean() {
  // The flag is checked again here, because a clean could have started on the Dashboard while the
  // dialog was open.
  if (scanState_.isQuickCleaning()) return;
  // The flag rises within this call: nothing can start a second clean after it.
  scanState_.quickCleanJunk(this, [this](std::int64_t bytesMoved) {
    // Example: a report of 0 bytes moved stores and shows "Nothing to clean right now.".
    quickCleanMessage_ = quickCleanOutcome(bytesMoved);
    outcome_->setText(*quickCleanMessage_);
    outcome_->show();
    emit quickCleanMessageChanged();
  });
}

void MenuBarMonitorView::checkForUpdates() {
  // When no function was supplied, the press does nothing.
  if (actions_.checkForUpdates) actions_.checkForUpdates();
}

void MenuBarMonitorView::openMainWindow() {
  if (actions_.openMainWindow) actions_.openMainWindow();
}

void MenuBarMonitorView::quit() {
  if (actions_.quit) actions_.quit();
}

// Every row is deleted and rebuilt from the current snapshot; takeAt(0) returns null once the
// layout is empty, which ends the loop. There are three rows, or four when the snapshot has a
// battery reading.
void MenuBarMonitorView::showMetrics() {
  while (auto* item = metrics_->takeAt(0)) {
    delete item->widget();
    delete item;
  }
  for (const auto& metric : metricRows(monitor_.snapshot())) {
    auto* row = new QWidget(this);
    row->setObjectName(QStringLiteral("metricRow"));
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* label = new StyledLabel(metric.label, TextStyle::caption, Foreground::primary, row);
    label->setObjectName(QStringLiteral("metricLabel"));
    // Shown as it is written: the labels are names, not sentences to translate.
    label->setTextFormat(Qt::PlainText);
    auto* value = new StyledLabel(metric.value, TextStyle::caption, Foreground::secondary, row);
    value->setObjectName(QStringLiteral("metricValue"));
    layout->addWidget(label);
    layout->addStretch(1);
    layout->addWidget(value);
    metrics_->addWidget(row);
  }
}

// A figure of zero or less hides the badge and clears its text. updateGeometry makes the header
// take the badge's new width from sizeHint.
void MenuBarMonitorView::showJunk() {
  const auto bytes = scanState_.menuBarJunkBytes();
  // At 0 there is no badge, and nothing takes its place.
  badge_->setVisible(bytes >= 1);
  badge_->setText(bytes >= 1 ? toQString(formatByteCount(bytes)) : QString());
  badge_->updateGeometry();
  // The quick clean's enablement depends on the junk figure, so the buttons are recomputed after
  // every change to it.
  showBusyStates();
}

void MenuBarMonitorView::showBusyStates() {
  const auto states =
      actionStates(scanState_.isSmartScanning(), scanState_.isQuickCleaning(), scanState_.menuBarJunkBytes());
  smartScanButton_->setText(states.smartScanTitle);
  smartScanButton_->setEnabled(states.smartScanEnabled);
  quickCleanButton_->setText(states.quickCleanTitle);
  quickCleanButton_->setEnabled(states.quickCleanEnabled);
  // The icons are tinted again on every call, so they follow the panel's current ButtonText
  // colour.
  const QColor ink = palette().color(QPalette::ButtonText);
  smartScanButton_->setIcon(IconRegistry::tintedIcon("wand.and.stars", ink));
  quickCleanButton_->setIcon(IconRegistry::tintedIcon("trash", ink));
}

void MenuBarMonitorView::changeEvent(QEvent* event) {
  QWidget::changeEvent(event);
  // The symbols are drawn in the colours of the current appearance.
  if (event->type() == QEvent::PaletteChange) showBusyStates();
}

}  // namespace morvantide::app
