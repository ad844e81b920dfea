#include "app/menu_bar_extra.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QCursor>
#include <QFrame>
#include <QGuiApplication>
#include <QHideEvent>
#include <QResizeEvent>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QPointer>
#include <QScreen>
#include <QSystemTrayIcon>
#include <QVBoxLayout>

#include <algorithm>
#include <utility>

#include "app/app_delegate.h"
#include "app/key_shortcuts.h"
#include "app/kit/icon_registry.h"
#include "app/menu_bar_monitor_texts.h"
#include "app/menu_bar_monitor_view.h"

namespace morvantide::app {
namespace {

// A click on the tray icon that closed the panel arrives this soon after it closed.
constexpr qint64 kReopenGuardMs = 300;

// The panel's window. Under a tray icon: a frameless popup on the window background with a
// hairline border, which closes when the user clicks outside it or presses Escape. Without a
// tray: a small window with a title and a close button, which stays until the user closes it.
class PanelFrame final : public QFrame {
 public:
  enum class Kind { popup, window };

  PanelFrame(Kind kind, std::function<void()> onHide, std::function<void()> onResize, std::function<void()> onClose)
      : QFrame(nullptr, kind == Kind::popup ? Qt::Popup | Qt::FramelessWindowHint
                                            : Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                                                  Qt::WindowCloseButtonHint),
        kind_(kind),
        onHide_(std::move(onHide)),
        onResize_(std::move(onResize)),
        onClose_(std::move(onClose)) {
    setObjectName(kind == Kind::popup ? QStringLiteral("menuBarPanel") : QStringLiteral("statusPanelWindow"));
    setWindowTitle(QStringLiteral("Morvantide"));
    setAttribute(Qt::WA_DeleteOnClose, false);
  }

  bool isPopup() const { return kind_ == Kind::popup; }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.fillRect(rect(), palette().color(QPalette::Window));
    if (!isPopup()) return;
    painter.setPen(palette().color(QPalette::Mid));
    painter.drawRect(rect().adjusted(0, 0, -1, -1));
  }
  void hideEvent(QHideEvent* event) override {
    QFrame::hideEvent(event);
    if (onHide_) onHide_();
  }
  void resizeEvent(QResizeEvent* event) override {
    QFrame::resizeEvent(event);
    if (onResize_) onResize_();
  }
  void closeEvent(QCloseEvent* event) override {
    QFrame::closeEvent(event);
    if (!event->isAccepted()) return;
    // Told as closed once it is off the screen, so that whoever counts the open windows sees so.
    hide();
    if (onClose_) onClose_();
  }

 private:
  Kind kind_;
  std::function<void()> onHide_;
  std::function<void()> onResize_;
  std::function<void()> onClose_;
};

// Where a window of `size` opened at `point` goes: centred on it horizontally with its top edge
// there, or its bottom edge there where the screen has no room below (a panel at the bottom),
// always inside the screen's free area.
QPoint panelPosition(QPoint point, QSize size) {
  const QScreen* screen = QGuiApplication::screenAt(point);
  if (screen == nullptr) screen = QGuiApplication::primaryScreen();
  if (screen == nullptr) return point;
  const QRect area = screen->availableGeometry();
  int x = point.x() - size.width() / 2;
  int y = point.y() + size.height() <= area.bottom() ? point.y() : point.y() - size.height();
  x = std::clamp(x, area.left(), std::max(area.left(), area.right() + 1 - size.width()));
  y = std::clamp(y, area.top(), std::max(area.top(), area.bottom() + 1 - size.height()));
  return {x, y};
}

}  // namespace

MenuBarExtra::MenuBarExtra(SystemHealthMonitor& monitor, AppScanState& scanState, UpdateManager& updates,
                           Actions actions, bool useTray, QObject* parent)
    : QObject(parent),
      monitor_(monitor),
      scanState_(scanState),
      updates_(updates),
      actions_(std::move(actions)),
      popupPanel_(useTray) {
  if (!useTray) return;
  trayMenu_.reset(buildMenu(nullptr, nullptr));
  trayIcon_ = std::make_unique<QSystemTrayIcon>();
  trayIcon_->setObjectName(QStringLiteral("trayIcon"));
  QIcon icon = IconRegistry::icon("sparkles.square.filled.on.square");
  trayIcon_->setIcon(icon.isNull() ? IconRegistry::brandIcon() : icon);
  trayIcon_->setToolTip(QStringLiteral("Morvantide"));
  trayIcon_->setContextMenu(trayMenu_.get());
  connect(trayIcon_.get(), &QSystemTrayIcon::activated, this,
          [this](QSystemTrayIcon::ActivationReason reason) { trayActivated(reason); });
}

void MenuBarExtra::makePanel() {
  if (panel_) return;
  // A popup that grows while open (the outcome row appears) keeps to the point it opened at, so
  // one opened upwards from a tray at the bottom does not run off the screen.
  const bool popup = popupPanel_;
  panel_ = std::make_unique<PanelFrame>(
      popup ? PanelFrame::Kind::popup : PanelFrame::Kind::window, [this] { sinceHidden_.start(); },
      [this, popup] {
        if (popup && panel_ && panel_->isVisible()) panel_->move(panelPosition(anchor_, panel_->size()));
      },
      [this] { emit panelWindowClosed(); });
  auto* layout = new QVBoxLayout(panel_.get());
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSizeConstraint(QLayout::SetFixedSize);
  // The actions that leave a popup close it first; a window stays until the user closes it.
  const auto leave = [this, popup](const std::function<void()>& action) {
    return [this, popup, action] {
      if (popup) hidePanel();
      if (action) action();
    };
  };
  view_ = new MenuBarMonitorView(monitor_, scanState_,
                                 {
                                     .checkForUpdates = leave([this] { updates_.checkForUpdates(); }),
                                     .openMainWindow = leave([this] {
                                       if (actions_.openMainWindow) actions_.openMainWindow();
                                     }),
                                     .quit = leave([this] {
                                       if (actions_.quit) actions_.quit();
                                     }),
                                 },
                                 panel_.get());
  layout->addWidget(view_);
  for (const auto& [menu, follow] : menuFollowers_) {
    if (menu) connect(view_, &MenuBarMonitorView::quickCleanMessageChanged, menu, follow);
  }
  // The confirmation is a window of its own, and a popup closes as soon as another window takes
  // the input: the panel steps aside for it. Its outcome shows in the panel and the menus.
  if (popup) connect(view_, &MenuBarMonitorView::quickCleanConfirmationOpened, this, &MenuBarExtra::hidePanel);
}

MenuBarMonitorView& MenuBarExtra::view() {
  makePanel();
  return *view_;
}

QFrame& MenuBarExtra::panel() {
  makePanel();
  return *panel_;
}

MenuBarExtra::~MenuBarExtra() = default;

void MenuBarExtra::showIcon() {
  if (trayIcon_) trayIcon_->show();
}

void MenuBarExtra::addMenuTo(QMenuBar* menuBar, QWidget* window) {
  auto* menu = buildMenu(menuBar, window);
  menuBar->addMenu(menu);
}

void MenuBarExtra::showPanelAt(QPoint point) {
  makePanel();
  anchor_ = point;
  panel_->adjustSize();
  panel_->move(panelPosition(point, panel_->size()));
  panel_->show();
  panel_->raise();
  panel_->activateWindow();
  view_->appear();
}

void MenuBarExtra::showPanel() {
  if (popupPanel_) {
    const QRect icon = trayIcon_ ? trayIcon_->geometry() : QRect();
    showPanelAt(icon.isValid() ? QPoint(icon.center().x(), icon.bottom() + 1) : QCursor::pos());
    return;
  }
  makePanel();
  if (!panelPlaced_) {
    panel_->adjustSize();
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
      panel_->move(screen->availableGeometry().center() - QPoint(panel_->width() / 2, panel_->height() / 2));
    }
    panelPlaced_ = true;
  }
  panel_->show();
  panel_->raise();
  panel_->activateWindow();
  view_->appear();
}

void MenuBarExtra::hidePanel() {
  if (panel_) panel_->hide();
}

bool MenuBarExtra::isPanelWindowOpen() const { return !popupPanel_ && panel_ && panel_->isVisible(); }

void MenuBarExtra::trayActivated(int reason) {
  if (reason != QSystemTrayIcon::Trigger) return;
  if (panel_ && panel_->isVisible()) {
    hidePanel();
    return;
  }
  if (sinceHidden_.isValid() && sinceHidden_.elapsed() < kReopenGuardMs) return;
  showPanelAt(QCursor::pos());
}

QMenu* MenuBarExtra::buildMenu(QWidget* parent, QWidget* confirmOver) {
  auto* menu = new QMenu(QStringLiteral("Morvantide"), parent);
  menu->setObjectName(QStringLiteral("morvantideMenu"));
  menu->addAction(QStringLiteral("Show Status Panel"), this, &MenuBarExtra::showPanel)
      ->setObjectName(QStringLiteral("showPanelAction"));
  menu->addSeparator();
  auto* smartScan = menu->addAction(QString(), this, [this] { view().runSmartScan(); });
  smartScan->setObjectName(QStringLiteral("smartScanAction"));
  auto* quickClean = menu->addAction(QString(), this, [this, over = QPointer<QWidget>(confirmOver)] {
    view().requestQuickClean(over);
  });
  quickClean->setObjectName(QStringLiteral("quickCleanAction"));
  auto* outcome = menu->addAction(QString());
  outcome->setObjectName(QStringLiteral("quickCleanMessageAction"));
  outcome->setEnabled(false);
  menu->addSeparator();
  menu->addAction(QStringLiteral("Check for Updates\u2026"), this, [this] { view().checkForUpdates(); })
      ->setObjectName(QStringLiteral("checkForUpdatesAction"));
  auto* settings = menu->addAction(QStringLiteral("Settings\u2026"), this, [this] {
    if (actions_.showSettings) actions_.showSettings();
  });
  settings->setObjectName(QStringLiteral("settingsAction"));
  menu->addAction(QStringLiteral("Open Morvantide"), this, [this] { view().openMainWindow(); })
      ->setObjectName(QStringLiteral("openMorvantideAction"));
  auto* quit = menu->addAction(QStringLiteral("Quit"), this, [this] { view().quit(); });
  quit->setObjectName(QStringLiteral("quitAction"));
  // Where the menu sits in a window's menu bar, the window's keys for these, shown beside them.
  if (confirmOver != nullptr) {
    settings->setShortcut(KeyShortcuts::settings());
    quit->setShortcut(KeyShortcuts::quit());
  }

  const auto follow = [this, smartScan, quickClean, outcome] {
    const auto states =
        actionStates(scanState_.isSmartScanning(), scanState_.isQuickCleaning(), scanState_.menuBarJunkBytes());
    smartScan->setText(states.smartScanTitle);
    smartScan->setEnabled(states.smartScanEnabled);
    quickClean->setText(states.quickCleanTitle);
    quickClean->setEnabled(states.quickCleanEnabled);
    // The outcome is the panel's; there is none before the panel is first made.
    const auto message = view_ != nullptr ? view_->quickCleanMessage() : std::nullopt;
    outcome->setText(message.value_or(QString()));
    outcome->setVisible(message.has_value());
  };
  follow();
  connect(&scanState_, &AppScanState::isSmartScanningChanged, menu, follow);
  connect(&scanState_, &AppScanState::isQuickCleaningChanged, menu, follow);
  connect(&scanState_, &AppScanState::menuBarJunkBytesChanged, menu, follow);
  if (view_ != nullptr) {
    connect(view_, &MenuBarMonitorView::quickCleanMessageChanged, menu, follow);
  } else {
    menuFollowers_.emplace_back(menu, follow);
  }
  // The menu stands in for the panel where a click never opens it: it refreshes as the panel does.
  connect(menu, &QMenu::aboutToShow, this, [this] { view().appear(); });
  return menu;
}

}  // namespace morvantide::app
