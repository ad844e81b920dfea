#include "app/app.h"

#include <QAction>
#include <QApplication>
#include <QIcon>
#include <QMenuBar>
#include <QMessageBox>
#include <QTimer>

#include <algorithm>

#include "app/feed_updater.h"
#include "app/key_shortcuts.h"
#include "app/kit/application_style.h"
#include "app/kit/confirmation_dialog.h"
#include "app/kit/desktop_palette.h"
#include "app/kit/icon_registry.h"
#include "app/kit/toolkit_texts.h"
#include "core/command_option.h"

#ifndef MORVANTIDE_VERSION
#define MORVANTIDE_VERSION "0.0.0"
#endif

namespace morvantide::app {
namespace {

// Tells the user the outcome of an update check in a message box over the active window. The box
// does not block: it is opened, not run.
class MessageBoxUserDriver final : public UpdateUserDriver {
 public:
  void show(const UpdateCheckOutcome& outcome) override {
    auto* box = new QMessageBox(QApplication::activeWindow());
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setWindowTitle(QStringLiteral("Software Update"));
    box->setIcon(outcome.kind == UpdateCheckOutcome::Kind::failed ? QMessageBox::Warning : QMessageBox::Information);
    // The detail can quote the update feed: shown as written, never as markup.
    setPlainTexts(box, outcome.title, outcome.detail);
    box->setStandardButtons(QMessageBox::Ok);
    box->open();
  }
};

}  // namespace

QString applicationVersion() { return QStringLiteral(MORVANTIDE_VERSION); }

void configureApplication() {
  QApplication::setApplicationName(QStringLiteral("Morvantide"));
  QApplication::setApplicationVersion(applicationVersion());
  QApplication::setDesktopFileName(QStringLiteral("com.brellowfield.morvantide"));
  // The window is not the application: closing it decides for itself whether the run ends.
  QApplication::setQuitOnLastWindowClosed(false);
  installApplicationStyle();
  installToolkitTexts();
}

void runLaunchSequence(engine::TrashDigestChecker& trashDigest, engine::BackgroundScanService& backgroundScan,
                       std::stop_token stop) {
  trashDigest.requestAuthorizationIfNeeded();
  if (stop.stop_requested()) return;
  trashDigest.checkAndNotifyIfNeeded();
  if (stop.stop_requested()) return;
  backgroundScan.runOnLaunchIfNeeded(std::move(stop));
}

App::App(PlatformServices platform, std::span<const ScreenRow> screens, QObject* parent)
    : QObject(parent),
      services_(std::move(platform)),
      healthMonitor_(services_.healthSource(), services_.scanCoordinator(), services_.fullDiskAccess(), jobs_),
      scanState_(scanStateServices(services_, jobs_)),
      duplicateMoves_(jobs_, services_.cleanupHistory(), services_.environment()),
      updateUserDriver_(std::make_unique<MessageBoxUserDriver>()),
      delegate_([this] { return std::make_unique<FeedUpdater>(services_.defaults(), applicationVersion(),
                                                               *updateUserDriver_); }),
      updates_(delegate_),
      screenServices_(makeScreenServices(services_, jobs_, updates_, healthMonitor_, scanState_, duplicateMoves_)),
      screens_(screens),
      menuBarExtra_(std::make_unique<MenuBarExtra>(healthMonitor_, scanState_, updates_,
                                                   MenuBarExtra::Actions{
                                                       .openMainWindow = [this] { showMainWindow(); },
                                                       .showSettings = [this] { showSettingsWindow(); },
                                                       .quit = [this] { quit(); },
                                                   },
                                                   services_.hasSystemTray())) {
  connect(menuBarExtra_.get(), &MenuBarExtra::panelWindowClosed, this, &App::quitWhenNoWindowIsLeft);
  // The palette's appearance is the desktop's: asked now, answered and then followed from the
  // event loop.
  if (auto* scheme = services_.colorScheme()) scheme->watch(followColorScheme);
}

App::~App() {
  // The window and its screens go before the runner waits for the last jobs to end.
  delete window_;
}

void App::start() {
  const auto arguments = services_.environment().arguments();
  if (std::any_of(arguments.begin() + std::min<std::size_t>(1, arguments.size()), arguments.end(),
                  [](const std::string& argument) { return isOption(argument, panelArgument); })) {
    finishLaunching();
    showPanel();
    return;
  }
  // The screens' work, the launch sequence and the tray wait until the window is on the screen.
  jobs_.holdJobs();
  // Started in the background, the window comes up without taking the user's focus.
  openMainWindow(!engine::AutomationScheduler::isScheduledStart(arguments));
  connect(window_, &MainWindow::firstFramePainted, this, &App::finishLaunching);
  QTimer::singleShot(firstFrameWait, this, &App::finishLaunching);
}

void App::finishLaunching() {
  if (launched_) return;
  launched_ = true;
  // The windows' icon, which the window manager shows beside the window, comes once the window is
  // up: on X11 it is drawn at four sizes as the window is made, which would hold up the first frame.
  QApplication::setWindowIcon(IconRegistry::brandIcon());
  // Only other screens' application icons and the style's standard icons come from the icon
  // theme, never the first screen: the theme's fallbacks, whose setting starts the toolkit's icon
  // loader and reads its icon engines, wait until the window is up too.
  IconRegistry::installFallbacks();
  delegate_.applicationDidFinishLaunching();
  jobs_.run(this, [&services = services_](std::stop_token) { services.tidyUpAfterEarlierRuns(); }, [] {});
  menuBarExtra_->showIcon();
  jobs_.releaseJobs();
}

void App::activate(const QStringList& arguments) {
  if (std::any_of(arguments.begin(), arguments.end(),
                  [](const QString& argument) { return isOption(argument.toStdString(), panelArgument); })) {
    showPanel();
  } else {
    showMainWindow();
  }
}

void App::showPanel() { menuBarExtra_->showPanel(); }

void App::quitWhenNoWindowIsLeft() {
  if (menuBarExtra_->usesTray() || menuBarExtra_->isPanelWindowOpen()) return;
  if (window_ != nullptr && window_->isVisible()) return;
  quit();
}

MainWindow::Tasks App::windowTasks() {
  MainWindow::Tasks tasks;
  tasks.launch = [this](std::stop_token stop) {
    runLaunchSequence(services_.trashDigest(), services_.backgroundScan(), std::move(stop));
  };
  // Each window watches for runaway growth as long as it exists.
  tasks.whileOpen.push_back([this](std::stop_token stop) { services_.runawaySpace().runForever(std::move(stop)); });
  return tasks;
}

void App::showMainWindow() { openMainWindow(true); }

void App::openMainWindow(bool takeFocus) {
  if (window_ == nullptr) {
    window_ = new MainWindow(screenServices_, screens_, windowTasks());
    window_->setAttribute(Qt::WA_DeleteOnClose);
    if (menuBarExtra_->usesTray()) {
      // The tray's menu has no shortcuts; the window keeps the keys for its settings and quitting.
      auto* settings = new QAction(window_);
      settings->setShortcut(KeyShortcuts::settings());
      connect(settings, &QAction::triggered, this, &App::showSettingsWindow);
      auto* quitting = new QAction(window_);
      quitting->setShortcut(KeyShortcuts::quit());
      connect(quitting, &QAction::triggered, this, &App::quit);
      window_->addActions({settings, quitting});
    } else {
      menuBarExtra_->addMenuTo(window_->menuBar(), window_);
      // Without a tray to come back from, closing the window ends the run, unless the panel's
      // window is still open.
      connect(window_, &MainWindow::closed, this, [this] {
        if (!menuBarExtra_->isPanelWindowOpen()) quit();
      });
    }
  }
  window_->setAttribute(Qt::WA_ShowWithoutActivating, !takeFocus);
  window_->show();
  if (!takeFocus) return;
  window_->raise();
  window_->activateWindow();
}

void App::showSettingsWindow() {
  if (!settingsWindow_) settingsWindow_ = std::make_unique<SettingsWindow>(screenServices_);
  settingsWindow_->show();
  settingsWindow_->raise();
  settingsWindow_->activateWindow();
}

void App::quit() {
  // A clean that is moving files ends with its history entry written; the windows go first.
  menuBarExtra_->hidePanel();
  if (settingsWindow_) settingsWindow_->hide();
  if (window_ != nullptr) window_->hide();
  const auto deadline = std::chrono::steady_clock::now() + quitWaitForCleans;
  const auto left = [&] {
    return std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
  };
  if (!scanState_.waitForCleans(left()) || !duplicateMoves_.waitForMoves(left())) {
    // The runner stops what is left between two items as the App goes, and each records what it moved.
    qWarning("A clean is still moving files; the run ends when it has.");
  }
  emit ending();
  QCoreApplication::quit();
}

void App::runHeadlessAndExit() {
  jobs_.run(
      this, [this](std::stop_token stop) { services_.backgroundScan().runScheduledScan(true, std::move(stop)); },
      [this] { quit(); }, [this](const QString&) { quit(); });
}

}  // namespace morvantide::app
