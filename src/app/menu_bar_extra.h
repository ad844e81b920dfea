#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QPoint>
#include <QPointer>

#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "app/app_scan_state.h"
#include "app/system_health_monitor.h"

class QFrame;
class QMenu;
class QMenuBar;
class QSystemTrayIcon;

namespace morvantide::app {

class MenuBarMonitorView;
class UpdateManager;

// The application's place outside its window. Where the desktop has a tray: an icon there whose
// click opens the panel (MenuBarMonitorView in a frameless popup at the pointer) and whose
// context menu holds the same actions, since many panels never pass a plain click on. Where it
// has none: the same menu in the main window's menu bar, and the panel in a small window of its
// own, opened from that menu (or by a start that asks for it) and left open until the user closes
// it. One panel serves the run, so its last quick-clean outcome stays; the menus show that
// outcome too. GUI thread only.
class MenuBarExtra final : public QObject {
  Q_OBJECT

 public:
  // What the actions that leave the panel do.
  struct Actions {
    std::function<void()> openMainWindow;
    std::function<void()> showSettings;
    std::function<void()> quit;
  };

  // With `useTray`, the icon is put in the tray by showIcon(); without it, nothing shows until a
  // window takes the menu (addMenuTo).
  MenuBarExtra(SystemHealthMonitor& monitor, AppScanState& scanState, UpdateManager& updates, Actions actions,
               bool useTray, QObject* parent = nullptr);
  ~MenuBarExtra() override;

  bool usesTray() const { return trayIcon_ != nullptr; }
  // Puts the icon in the tray (nothing without a tray).
  void showIcon();
  // Adds the actions as a "Morvantide" menu to a window's menu bar; a quick clean asked there is
  // confirmed over `window`.
  void addMenuTo(QMenuBar* menuBar, QWidget* window);

  // Opens the panel with its top edge at `point` (above it where the screen has no room below),
  // and does what the panel does when it comes on screen.
  void showPanelAt(QPoint point);
  // Opens the panel where it belongs: below the tray icon (or at the pointer where the tray does
  // not say where its icon is); without a tray, its window, centred on the screen the first time
  // and where the user left it after, brought to the front.
  void showPanel();
  void hidePanel();
  // Whether the panel is a window of its own (there is no tray) that is open now.
  bool isPanelWindowOpen() const;

  // The panel and its view, made the first time they are asked for: a run that never opens the
  // panel or acts from the menus never makes them.
  MenuBarMonitorView& view();
  QFrame& panel();
  QSystemTrayIcon* trayIcon() const { return trayIcon_.get(); }
  // The tray icon's context menu; none without a tray.
  QMenu* trayMenu() const { return trayMenu_.get(); }

 signals:
  // The user closed the panel's window (there is no tray).
  void panelWindowClosed();

 private:
  // The actions as a menu under `parent`; a quick clean is confirmed over `confirmOver`.
  QMenu* buildMenu(QWidget* parent, QWidget* confirmOver);
  // Makes the panel and its view when there are none.
  void makePanel();
  void trayActivated(int reason);

  SystemHealthMonitor& monitor_;
  AppScanState& scanState_;
  UpdateManager& updates_;
  Actions actions_;
  // Under a tray icon the panel is a popup; without a tray, a window of its own.
  const bool popupPanel_;
  std::unique_ptr<QFrame> panel_;
  MenuBarMonitorView* view_ = nullptr;
  // The menus built before the panel, each with what refreshes it when the panel's outcome changes.
  std::vector<std::pair<QPointer<QMenu>, std::function<void()>>> menuFollowers_;
  std::unique_ptr<QMenu> trayMenu_;
  std::unique_ptr<QSystemTrayIcon> trayIcon_;
  // When the panel last closed: the click on the icon that closed it must not open it again.
  QElapsedTimer sinceHidden_;
  // Where the panel was last opened.
  QPoint anchor_;
  // Whether the panel's window has been placed once.
  bool panelPlaced_ = false;
};

}  // namespace morvantide::app
