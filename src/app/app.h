#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <chrono>
#include <memory>
#include <span>
#include <stop_token>
#include <string>
#include <vector>

#include "app/app_delegate.h"
#include "app/app_scan_state.h"
#include "app/app_services.h"
#include "app/duplicate_moves.h"
#include "app/job_runner.h"
#include "app/main_window.h"
#include "app/menu_bar_extra.h"
#include "app/screen_row.h"
#include "app/screen_services.h"
#include "app/settings_window.h"
#include "app/system_health_monitor.h"

namespace morvantide::app {

// The version of this build, as the updater compares it.
QString applicationVersion();

// What the process sets up before its first window, once the QApplication exists: the
// application's names and its style (the windows' icon and the fallback icon theme follow once the
// first window is up); closing the last window does not end the run by itself.
void configureApplication();

// The window's launch sequence, in this order: ask for permission to notify (not waited for),
// the weekly Trash digest, then the scheduled junk scan unless the process was started with
// "--background-scan".
void runLaunchSequence(engine::TrashDigestChecker& trashDigest, engine::BackgroundScanService& backgroundScan,
                       std::stop_token stop);

// The application: the one owner of the platform objects, the settings, the engines, the job
// runner, the health monitor, the shared scan state, the application delegate with the updater,
// the tray with its panel, the Settings window, and the main window, which runs the launch
// sequence once and the runaway-space monitor for as long as it exists. Where the desktop has a
// tray, closing the main window leaves the run going there; where it has none, the tray's menu
// sits in the main window's menu bar, its panel opens as a window of its own, and closing the last
// of those two windows ends the run. Nothing else is global; screens get what they call through
// the screen services.
class App final : public QObject {
  Q_OBJECT

 public:
  // How long quitting waits for the cleans and moves that are moving files to finish and record
  // them.
  static constexpr std::chrono::seconds quitWaitForCleans{20};
  // How long the launch waits for the window's first frame, should it never come.
  static constexpr std::chrono::seconds firstFrameWait{2};
  // The option (of the desktop entry's action) that asks for the tray's panel instead of the main
  // window; "-panel" is taken too (see isOption).
  static constexpr const char* panelArgument = "--panel";

  // `screens` names the builder of each section's screen and must outlive the App.
  App(PlatformServices platform, std::span<const ScreenRow> screens, QObject* parent = nullptr);
  ~App() override;

  // Finishes launching: shows the main window, which does not take the focus when the automation
  // schedule started the run, and once its first frame is on the display (at the latest
  // firstFrameWait after) the windows' icon, the delegate's launch step, the tidying up after
  // earlier runs (off the GUI thread), the tray icon and every job started meanwhile: nothing that
  // can wait runs before the window appears. Started with panelArgument, it finishes launching at
  // once and shows the panel alone.
  void start();
  // What a later start of the application, with `arguments`, asks of this one: the panel when
  // they hold panelArgument, else the main window.
  void activate(const QStringList& arguments);
  // Shows the main window, making a new one when there is none, and brings it to the front.
  void showMainWindow();
  // Shows the tray's panel: below the tray icon, or without a tray in its own window.
  void showPanel();
  // Shows the Settings window, made the first time, and brings it to the front.
  void showSettingsWindow();
  // Ends the run, once the cleans and duplicate moves under way have moved their items and
  // recorded them (waiting at most quitWaitForCleans).
  void quit();
  // Runs the scheduled junk scan whatever its schedule, then ends the run.
  void runHeadlessAndExit();

  MainWindow* mainWindow() const { return window_; }
  // None until first shown.
  SettingsWindow* settingsWindow() const { return settingsWindow_.get(); }
  MenuBarExtra& menuBarExtra() { return *menuBarExtra_; }
  AppServices& services() { return services_; }
  const ScreenServices& screenServices() const { return screenServices_; }
  JobRunner& jobs() { return jobs_; }
  SystemHealthMonitor& healthMonitor() { return healthMonitor_; }
  AppScanState& scanState() { return scanState_; }
  UpdateManager& updates() { return updates_; }

 signals:
  // The run is about to end: the event loop stops once this returns.
  void ending();

 private:
  MainWindow::Tasks windowTasks();
  // The part of the launch that waits for the window: runs once.
  void finishLaunching();
  // Makes the main window when there is none and shows it, brought to the front with the focus
  // or, without `takeFocus`, left where the window manager puts a window that is not active.
  void openMainWindow(bool takeFocus);
  // Without a tray, ends the run once neither the main window nor the panel's window is open.
  void quitWhenNoWindowIsLeft();

  AppServices services_;
  // Declared after the engines so that it is destroyed first: its jobs use them until they end.
  JobRunner jobs_;
  // Declared after the runner: destroying them asks their jobs to stop and drops late results.
  SystemHealthMonitor healthMonitor_;
  AppScanState scanState_;
  DuplicateMoves duplicateMoves_;
  std::unique_ptr<UpdateUserDriver> updateUserDriver_;
  AppDelegate delegate_;
  UpdateManager updates_;
  ScreenServices screenServices_;
  std::span<const ScreenRow> screens_;
  QPointer<MainWindow> window_;
  // Declared after the shared objects they show: they go first.
  std::unique_ptr<MenuBarExtra> menuBarExtra_;
  std::unique_ptr<SettingsWindow> settingsWindow_;
  bool launched_ = false;
};

}  // namespace morvantide::app
