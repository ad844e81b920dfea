#include "app/app.h"

#include <gtest/gtest.h>

#include <QMenu>
#include <QMenuBar>
#include <QScreen>

#include <atomic>
#include <string>
#include <vector>

#include "app/settings_view.h"
#include "app/settings_window.h"
#include "platform/defaults_keys.h"
#include "support/app_fixture.h"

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

TEST(LaunchSequence, OnlyTheExactArgumentSkipsTheScheduledScanAndTheDigestAlwaysRuns) {
  const std::vector<ArgumentCase> cases{
      {{"morvantide"}, true},
      {{"morvantide", "-background-scan"}, false},
      {{"morvantide", "--open", "-background-scan"}, false},
      {{"morvantide", "--background-scan"}, true},
      {{"morvantide", "-background-scan=1"}, true},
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
  // Once the frame is on the display, the delegate's launch step and the window's launch
  // sequence both run.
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

TEST(App, QuitWaitsForACleanToMoveItsItemsAndRecordThem) {
  morvantide::testing::TempDir home;
  const auto cache = home / "Library/Caches/com.example.app";
  morvantide::testing::writeFileOfSize(cache / "blob", 64 * 1024);
  RecordingScreensForApp screens;
  App app(morvantide::testing::fakePlatformServices(home.path(), {"morvantide"}), screens.table());
  SmartScanResult result;
  result.junkItems.emplace_back(cache, engine::CleanCategory::userCaches, 65'536);
  app.scanState().setSmartScanResult(std::move(result));

  app.scanState().cleanSmartScanSelection();
  app.quit();
  EXPECT_FALSE(std::filesystem::exists(cache));
  const auto entries = app.services().cleanupHistory().recentEntries();
  ASSERT_EQ(entries.size(), 1u);
  EXPECT_EQ(entries[0].itemNames, std::vector<std::string>{"com.example.app"});
}

}  // namespace
}  // namespace morvantide::app
