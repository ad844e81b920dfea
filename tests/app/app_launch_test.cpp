#include "app/app.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QAction>
#include <QFile>
#include <QIcon>
#include <QMap>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QScreen>
#include <QTest>

#include <atomic>
#include <string>
#include <vector>

#include "app/settings_view.h"
#include "app/settings_window.h"
#include "engine/cleaning/cleanup_recording.h"
#include "platform/defaults_keys.h"
#include "platform/testing/recording_audit_log.h"
#include "platform/testing/recording_notifier.h"
#include "platform/freedesktop/freedesktop_trash.h"
#include "support/app_fixture.h"
#include "support/shown_item.h"

namespace morvantide::app {
namespace {

namespace keys = platform::defaults_keys;

// A table of plain screens, one per section.
class RecordingScreensForApp {
 public:
  RecordingScreensForApp() {
    for (const auto section : allCases<SidebarSection>()) {
      rows_.push_back({section, [](const ScreenServices&, AppNavigator&) { return new QWidget; }});
    }
  }
  std::span<const ScreenRow> table() const { return rows_; }

 private:
  std::vector<ScreenRow> rows_;
};

struct ArgumentCase {
  std::vector<std::string> arguments;
  bool scheduledScan;
};

TEST(LaunchSequence, OnlyTheOptionInEitherSpellingSkipsTheScheduledScanAndTheDigestAlwaysRuns) {
  const std::vector<ArgumentCase> cases{
      {{"morvantide"}, true},
      {{"morvantide", "-background-scan"}, false},
      {{"morvantide", "--open", "-background-scan"}, false},
      {{"morvantide", "--background-scan"}, false},
      {{"-background-scan"}, true},
      {{"morvantide", "-background-scan=1"}, true},
      {{"morvantide", "---background-scan"}, true},
      {{"morvantide", "-background-scanner"}, true},
      {{"morvantide", "-Background-scan"}, true},
  };
  for (const auto& c : cases) {
    morvantide::testing::AppFixture fixture(c.arguments);
    auto& defaults = fixture.services().defaults();
    ASSERT_TRUE(defaults.set(keys::autoScanEnabled, true));
    runLaunchSequence(fixture.services().trashDigest(), fixture.services().backgroundScan(), {});
    const std::string name = c.arguments.back();
    EXPECT_EQ(fixture.notifier().authorizationRequests(), 1) << name;
    EXPECT_TRUE(defaults.dateValue(keys::trashDigestLastCheckDate)) << name;
    EXPECT_EQ(defaults.dateValue(keys::lastBackgroundJunkScanDate).has_value(), c.scheduledScan) << name;
  }
}

TEST(LaunchSequence, AStoppedSequenceEndsBeforeItsNextStep) {
  morvantide::testing::AppFixture fixture;
  ASSERT_TRUE(fixture.services().defaults().set(keys::autoScanEnabled, true));
  std::stop_source stop;
  stop.request_stop();
  runLaunchSequence(fixture.services().trashDigest(), fixture.services().backgroundScan(), stop.get_token());
  EXPECT_FALSE(fixture.services().defaults().dateValue(keys::trashDigestLastCheckDate));
  EXPECT_FALSE(fixture.services().defaults().dateValue(keys::lastBackgroundJunkScanDate));
}

// The Dashboard's result after Smart Clean moved its items, and a program has made one of them
// anew since: the result no longer offers what moved, and moving what it offered moves nothing of
// what was made since.
TEST(App, AResultDropsWhatAnyCleanMovedAndMovesNothingMadeAnewUnderItsNames) {
  morvantide::testing::TempDir home;
  RecordingScreensForApp screens;
  App app(morvantide::testing::fakePlatformServices(home.path(), {"morvantide"}), screens.table());
  const auto caches = home / "Library/Caches";
  const auto aDayAgo = app.services().environment().now() - std::chrono::hours(48);
  for (const char* name : {"app-alpha", "app-beta"}) {
    morvantide::testing::writeFileOfSize(caches / name / "blob", 2 * 1024 * 1024);
    for (const auto& path : {caches / name / "blob", caches / name}) morvantide::testing::setModificationTime(path, aDayAgo);
  }
  app.scanState().runSmartScan();
  ASSERT_TRUE(morvantide::testing::waitUntil([&] { return !app.scanState().isSmartScanning(); }, 30'000));
  ASSERT_TRUE(app.scanState().smartScanResult().has_value());
  const auto shown = app.scanState().smartScanResult()->allCleanableItems();
  ASSERT_EQ(shown.size(), 2u);

  // Smart Clean moves them through the same engines, as its screen does.
  const auto moved = engine::cleanAndRecord(app.services().scanCoordinator(), app.services().cleanupHistory(),
                                            app.services().environment(), shown, {}, "Smart Clean");
  ASSERT_TRUE(moved.notMoved.empty() && moved.skipped.empty());
  ASSERT_TRUE(morvantide::testing::waitUntil(
      [&] { return app.scanState().smartScanResult()->allCleanableItems().empty(); }));

  // A program makes its cache anew, a minute ago.
  morvantide::testing::writeFile(caches / "app-alpha/c/fresh.txt", "written just now");
  std::optional<AppScanState::CleanTally> tally;
  app.scanState().cleanSmartScanItems(shown, nullptr, [&](AppScanState::CleanTally done) { tally = done; });
  ASSERT_TRUE(morvantide::testing::waitUntil([&] { return tally.has_value(); }));
  EXPECT_EQ(tally->bytesMoved, 0);
  EXPECT_EQ(tally->skipped, 2u);
  EXPECT_EQ(morvantide::testing::readFile(caches / "app-alpha/c/fresh.txt"), "written just now");
}

}  // namespace
}  // namespace morvantide::app

namespace morvantide::app {
namespace {

TEST(App, StartsOnTheDashboardRunsItsLaunchStepsAndEndsWhenTheWindowIsClosed) {
  morvantide::testing::TempDir home;
  RecordingScreensForApp screens;
  auto platform = morvantide::testing::fakePlatformServices(home.path(), {"morvantide"});
  const auto& notifier = static_cast<platform::testing::RecordingNotifier&>(*platform.notifier);
  // A Dashboard that starts work as it is built, as the real one does.
  std::atomic<bool> screenWorkRan{false};
  std::vector<ScreenRow> rows(screens.table().begin(), screens.table().end());
  rows.front().build = [&](const ScreenServices& services, AppNavigator&) {
    auto* screen = new QWidget;
    services.jobs.run(screen, [&](std::stop_token) { screenWorkRan = true; }, [] {});
    return screen;
  };
  // The test program set the icon theme's fallback for every test; the application sets it itself.
  QIcon::setFallbackThemeName(QString());
  App app(std::move(platform), rows);
  app.start();
  ASSERT_NE(app.mainWindow(), nullptr);
  EXPECT_TRUE(app.mainWindow()->isVisible());
  EXPECT_EQ(app.mainWindow()->shownSection(), SidebarSection::dashboard);
  // Nothing that can wait runs before the window's first frame: neither the screen's work nor
  // the launch sequence has started.
  EXPECT_FALSE(screenWorkRan);
  EXPECT_EQ(notifier.authorizationRequests(), 0);
  ASSERT_TRUE(morvantide::testing::waitUntil([&] { return screenWorkRan.load(); }));
  // Once the frame is on the display the window carries the application's icon, other screens
  // find the icons the desktop's theme lacks in Breeze, and the delegate's launch step and the
  // window's launch sequence both run.
  EXPECT_FALSE(app.mainWindow()->windowIcon().isNull());
  EXPECT_EQ(QIcon::fallbackThemeName(), QStringLiteral("breeze"));
  ASSERT_TRUE(morvantide::testing::waitUntil([&] {
    return app.services().defaults().dateValue(platform::defaults_keys::trashDigestLastCheckDate).has_value();
  }));
  EXPECT_TRUE(app.updates().automaticallyChecksForUpdates());

  // A second start's request shows the same window, not a new one.
  const QPointer<MainWindow> window = app.mainWindow();
  app.showMainWindow();
  EXPECT_EQ(app.mainWindow(), window.data());

  // Without a tray, closing the window ends the run.
  bool ended = false;
  QObject::connect(&app, &App::ending, [&] { ended = true; });
  window->close();
  EXPECT_TRUE(ended);
}

TEST(App, AStartByTheScheduleOpensTheWindowWithoutTakingTheFocus) {
  for (const bool scheduled : {false, true}) {
    SCOPED_TRACE(scheduled);
    morvantide::testing::TempDir home;
    RecordingScreensForApp screens;
    std::vector<std::string> arguments{"morvantide"};
    if (scheduled) arguments.emplace_back(engine::AutomationScheduler::scheduledStartArgument);
    App app(morvantide::testing::fakePlatformServices(home.path(), arguments), screens.table());
    app.start();
    ASSERT_NE(app.mainWindow(), nullptr);
    EXPECT_TRUE(app.mainWindow()->isVisible());
    morvantide::testing::processEvents();
    // What the window system is told: show the window without activating it. (The offscreen
    // platform of the tests activates every window it shows, so the request is what is checked.)
    EXPECT_EQ(app.mainWindow()->testAttribute(Qt::WA_ShowWithoutActivating), scheduled);
    if (!scheduled) {
      EXPECT_TRUE(app.mainWindow()->isActiveWindow());
    }
    // Its launch sequence runs all the same: the scheduled scan is what the start is for.
    EXPECT_TRUE(morvantide::testing::waitUntil([&] {
      return app.services().defaults().dateValue(platform::defaults_keys::trashDigestLastCheckDate).has_value();
    }));
    // Asked for later, the window comes forward.
    app.showMainWindow();
    morvantide::testing::processEvents();
    EXPECT_FALSE(app.mainWindow()->testAttribute(Qt::WA_ShowWithoutActivating));
    EXPECT_TRUE(app.mainWindow()->isActiveWindow());
    app.mainWindow()->hide();
  }
}

TEST(App, WithoutATrayTheWindowsMenuBarHoldsTheTraysMenu) {
  morvantide::testing::TempDir home;
  RecordingScreensForApp screens;
  App app(morvantide::testing::fakePlatformServices(home.path(), {"morvantide"}), screens.table());
  app.start();
  EXPECT_FALSE(app.menuBarExtra().usesTray());
  auto* menu = app.mainWindow()->menuBar()->findChild<QMenu*>(QStringLiteral("morvantideMenu"));
  ASSERT_NE(menu, nullptr);
  EXPECT_TRUE(app.mainWindow()->menuBar()->actions().contains(menu->menuAction()));
}

TEST(App, WithoutATrayStartedForThePanelShowsItAloneAndEndsWhenTheLastWindowCloses) {
  morvantide::testing::TempDir home;
  RecordingScreensForApp screens;
  App app(morvantide::testing::fakePlatformServices(home.path(), {"morvantide", App::panelArgument}),
          screens.table());
  bool ended = false;
  QObject::connect(&app, &App::ending, [&] { ended = true; });
  app.start();
  EXPECT_EQ(app.mainWindow(), nullptr);
  auto& panel = app.menuBarExtra().panel();
  EXPECT_TRUE(panel.isVisible());

  // "Open Morvantide" opens the window beside it; the window closed, the panel keeps the run.
  panel.findChild<QPushButton*>(QStringLiteral("openMorvantideButton"))->click();
  ASSERT_NE(app.mainWindow(), nullptr);
  EXPECT_TRUE(app.mainWindow()->isVisible());
  app.mainWindow()->close();
  morvantide::testing::processEvents();
  EXPECT_FALSE(ended);
  panel.close();
  EXPECT_TRUE(ended);
}

TEST(App, ALaterStartShowsThePanelWhenItAsksForItAndTheWindowOtherwise) {
  morvantide::testing::TempDir home;
  RecordingScreensForApp screens;
  App app(morvantide::testing::fakePlatformServices(home.path(), {"morvantide"}), screens.table());
  bool ended = false;
  QObject::connect(&app, &App::ending, [&] { ended = true; });
  app.start();
  auto& panel = app.menuBarExtra().panel();
  EXPECT_FALSE(panel.isVisible());
  // The option with two dashes or one, as the launcher's action gave it before.
  for (const char* spelling : {"--panel", "-panel"}) {
    app.activate({QStringLiteral("--ignored"), QString::fromLatin1(spelling)});
    EXPECT_TRUE(panel.isVisible()) << spelling;
    // The panel closed, the window keeps the run.
    panel.close();
    EXPECT_FALSE(ended);
  }
  app.mainWindow()->hide();
  app.activate({});
  EXPECT_TRUE(app.mainWindow()->isVisible());
}

TEST(App, TheDesktopEntryOffersThePanelAsAnActionOfTheApplication) {
  QFile file(QStringLiteral(MORVANTIDE_DESKTOP_ENTRY));
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  QString group;
  QMap<QString, QMap<QString, QString>> groups;
  for (const auto& line : QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'))) {
    if (line.startsWith(QLatin1Char('['))) {
      group = line.mid(1, line.size() - 2);
    } else if (const auto equals = line.indexOf(QLatin1Char('=')); equals > 0) {
      groups[group][line.left(equals)] = line.mid(equals + 1);
    }
  }
  const QStringList actions = groups[QStringLiteral("Desktop Entry")][QStringLiteral("Actions")].split(
      QLatin1Char(';'), Qt::SkipEmptyParts);
  ASSERT_EQ(actions, QStringList{QStringLiteral("status-panel")});
  const auto action = groups[QStringLiteral("Desktop Action status-panel")];
  EXPECT_EQ(action[QStringLiteral("Name")], "Show Status Panel");
  // The application's own program with the argument that opens the panel.
  EXPECT_EQ(action[QStringLiteral("Exec")],
            groups[QStringLiteral("Desktop Entry")][QStringLiteral("Exec")] + QLatin1Char(' ') + App::panelArgument);
}

TEST(App, WithATrayClosingTheWindowLeavesTheRunAndOpeningBuildsANewWindow) {
  morvantide::testing::TempDir home;
  RecordingScreensForApp screens;
  auto platform = morvantide::testing::fakePlatformServices(home.path(), {"morvantide"});
  platform.hasSystemTray = true;
  App app(std::move(platform), screens.table());
  bool ended = false;
  QObject::connect(&app, &App::ending, [&] { ended = true; });
  app.start();
  ASSERT_TRUE(app.menuBarExtra().usesTray());
  EXPECT_TRUE(app.mainWindow()->menuBar()->actions().isEmpty()) << "the menu is the tray's";

  const QPointer<MainWindow> first = app.mainWindow();
  first->navigator().go(SidebarSection::history);
  first->close();
  morvantide::testing::processEvents();
  EXPECT_FALSE(ended);
  EXPECT_TRUE(first.isNull()) << "a closed window goes";

  // "Open Morvantide" in the tray's menu builds the window anew, on the Dashboard.
  for (auto* action : app.menuBarExtra().trayMenu()->actions()) {
    if (action->objectName() == QStringLiteral("openMorvantideAction")) action->trigger();
  }
  ASSERT_NE(app.mainWindow(), nullptr);
  EXPECT_TRUE(app.mainWindow()->isVisible());
  EXPECT_EQ(app.mainWindow()->shownSection(), SidebarSection::dashboard);
  app.quit();
  EXPECT_TRUE(ended);
}

TEST(App, TheSettingsWindowIsMadeOnceAndShownAgain) {
  morvantide::testing::TempDir home;
  RecordingScreensForApp screens;
  App app(morvantide::testing::fakePlatformServices(home.path(), {"morvantide"}), screens.table());
  EXPECT_EQ(app.settingsWindow(), nullptr);
  app.showSettingsWindow();
  auto* window = app.settingsWindow();
  ASSERT_NE(window, nullptr);
  EXPECT_TRUE(window->isVisible());
  EXPECT_EQ(window->windowTitle(), "Settings");
  EXPECT_GE(window->minimumSizeHint().width(), SettingsView::smallestWidth);
  // It fits the screen it opens on, and what does not fit is a scroll away.
  const QRect available = window->screen()->availableGeometry();
  EXPECT_LE(window->height(), available.height());
  auto* last = window->findChild<QWidget*>(QStringLiteral("checkForUpdatesNowButton"));
  ASSERT_NE(last, nullptr);
  window->form().ensureWidgetVisible(last);
  EXPECT_LE(last->mapTo(window, QPoint(0, last->height())).y(), window->height());
  window->close();
  EXPECT_FALSE(window->isVisible());
  app.showSettingsWindow();
  EXPECT_EQ(app.settingsWindow(), window);
  EXPECT_TRUE(window->isVisible());
}

TEST(App, ItsStartTidiesUpAfterAKilledRunAndTellsOnceOfAHistoryThatWasSetAside) {
  morvantide::testing::TempDir home;
  const auto data = home / ".local/share";
  morvantide::testing::writeFile(data / "morvantide/cleanup-history.sqlite", "not a database");
  // A run killed between writing an info file and moving its entry.
  const auto infoFile = data / "Trash/info/a.log.trashinfo";
  const std::string info = platform::FreedesktopTrash::infoFileContents(home / "a.log", {});
  morvantide::testing::writeFile(home / "a.log", "still in place");
  morvantide::testing::writeFile(infoFile, info);
  if (const pid_t child = ::fork(); child == 0) {
    auto note = platform::TrashMoveJournal(platform::systemFileSystem(), data / "morvantide/trash-moves")
                    .begin(std::vector<platform::TrashMoveJournal::Move>{{infoFile, home / "a.log", info}});
    ::_exit(note ? 0 : 1);
  } else {
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
  }

  RecordingScreensForApp screens;
  {
    auto platform = morvantide::testing::fakePlatformServices(home.path(), {"morvantide"});
    auto& notifier = static_cast<platform::testing::RecordingNotifier&>(*platform.notifier);
    auto& log = static_cast<platform::testing::RecordingAuditLog&>(*platform.auditLog);
    App app(std::move(platform), screens.table());
    app.start();
    ASSERT_TRUE(morvantide::testing::waitUntil([&] { return log.lines().size() == 2; }));
    ASSERT_EQ(notifier.posted().size(), 1u);
    EXPECT_EQ(notifier.posted()[0].identifier, "cleanup-history-unusable");
    EXPECT_EQ(notifier.posted()[0].title, "Your cleanup history could not be read");
    const auto aside = app.services().cleanupHistory().setAsideFile();
    ASSERT_TRUE(aside);
    EXPECT_NE(notifier.posted()[0].body.find(aside->string()), std::string::npos);
    EXPECT_EQ(morvantide::testing::readFile(*aside), "not a database");
    EXPECT_EQ(log.lines()[0].category, "trash");
    EXPECT_EQ(log.lines()[1].category, "store");
    EXPECT_FALSE(std::filesystem::exists(infoFile));
    EXPECT_EQ(morvantide::testing::readFile(home / "a.log"), "still in place");
  }
  // The next start finds the new history: nothing to tell.
  App restarted(morvantide::testing::fakePlatformServices(home.path(), {"morvantide"}), screens.table());
  EXPECT_EQ(restarted.services().cleanupHistory().setAsideFile(), std::nullopt);
  EXPECT_TRUE(restarted.services().cleanupHistory().isOnDisk());
}

// A note of moves that cannot be read is kept for a later start, and the log says so.
TEST(App, ItsStartKeepsANoteOfMovesItCannotReadAndLogsIt) {
  morvantide::testing::TempDir home;
  const auto note = home / ".local/share/morvantide/trash-moves/note";
  std::filesystem::create_directories(note.parent_path());
  ASSERT_EQ(::mkfifo(note.c_str(), 0600), 0);

  RecordingScreensForApp screens;
  auto platform = morvantide::testing::fakePlatformServices(home.path(), {"morvantide"});
  auto& log = static_cast<platform::testing::RecordingAuditLog&>(*platform.auditLog);
  App app(std::move(platform), screens.table());
  app.start();
  ASSERT_TRUE(morvantide::testing::waitUntil([&] { return !log.lines().empty(); }));
  EXPECT_EQ(log.lines()[0].category, "trash");
  EXPECT_NE(log.lines()[0].message.find(note.string()), std::string::npos) << log.lines()[0].message;
  EXPECT_TRUE(std::filesystem::is_fifo(note));
}

TEST(App, TheKeyboardQuitsTheRunAndClosesTheSettingsAsTheDesktopsDo) {
  for (const bool tray : {false, true}) {
    SCOPED_TRACE(tray);
    morvantide::testing::TempDir home;
    RecordingScreensForApp screens;
    auto platform = morvantide::testing::fakePlatformServices(home.path(), {"morvantide"});
    platform.hasSystemTray = tray;
    App app(std::move(platform), screens.table());
    app.start();
    morvantide::testing::processEvents();
    MainWindow* window = app.mainWindow();
    ASSERT_TRUE(window->isActiveWindow());

    if (!tray) {
      // The window's menu shows each action's keys.
      auto* menu = window->menuBar()->findChild<QMenu*>(QStringLiteral("morvantideMenu"));
      ASSERT_NE(menu, nullptr);
      const auto keysOf = [menu](const char* name) {
        for (auto* action : menu->actions()) {
          if (action->objectName() == QLatin1String(name)) return action->shortcut().toString();
        }
        return QStringLiteral("no such action");
      };
      EXPECT_EQ(keysOf("settingsAction"), QStringLiteral("Ctrl+,"));
      EXPECT_EQ(keysOf("quitAction"), QStringLiteral("Ctrl+Q"));
    }

    // Ctrl+, opens the Settings window; Escape and Ctrl+W close it.
    for (const auto& close : {QKeySequence(Qt::Key_Escape), QKeySequence(Qt::CTRL | Qt::Key_W)}) {
      QTest::keyClick(window, Qt::Key_Comma, Qt::ControlModifier);
      morvantide::testing::processEvents();
      auto* settings = app.settingsWindow();
      ASSERT_NE(settings, nullptr);
      ASSERT_TRUE(settings->isVisible());
      ASSERT_TRUE(settings->isActiveWindow());
      QTest::keySequence(settings, close);
      morvantide::testing::processEvents();
      EXPECT_FALSE(settings->isVisible()) << close.toString().toStdString();
      window->activateWindow();
      morvantide::testing::processEvents();
    }

    bool ended = false;
    QObject::connect(&app, &App::ending, [&] { ended = true; });
    QTest::keyClick(window, Qt::Key_Q, Qt::ControlModifier);
    EXPECT_TRUE(ended);
  }
}

TEST(App, QuitWaitsForACleanToMoveItsItemsAndRecordThem) {
  morvantide::testing::TempDir home;
  const auto cache = home / "Library/Caches/com.example.app";
  morvantide::testing::writeFileOfSize(cache / "blob", 64 * 1024);
  RecordingScreensForApp screens;
  App app(morvantide::testing::fakePlatformServices(home.path(), {"morvantide"}), screens.table());
  // Safe mode, on by default, asks again at the move: nothing in the cache is newer than a day.
  for (const auto& path : {cache / "blob", cache}) {
    morvantide::testing::setModificationTime(path, app.services().environment().now() - std::chrono::hours(48));
  }
  SmartScanResult result;
  result.junkItems.push_back(morvantide::testing::shownItem(cache, engine::CleanCategory::userCaches, 65'536));
  app.scanState().setSmartScanResult(std::move(result));

  app.scanState().cleanSmartScanSelection();
  app.quit();
  EXPECT_FALSE(std::filesystem::exists(cache));
  const auto entries = app.services().cleanupHistory().recentEntries();
  ASSERT_EQ(entries.size(), 1u);
  EXPECT_EQ(entries[0].itemNames, std::vector<std::string>{cache.string()});
}

}  // namespace
}  // namespace morvantide::app
