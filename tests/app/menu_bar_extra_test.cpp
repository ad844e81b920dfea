#include "app/menu_bar_extra.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QFrame>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QScreen>
#include <QSystemTrayIcon>
#include <QThread>

#include "app/menu_bar_monitor_view.h"
#include "platform/defaults_keys.h"
#include "support/app_fixture.h"

namespace morvantide::app {
namespace {

using morvantide::testing::processEvents;
using morvantide::testing::waitUntil;

// The shared objects of the run over a fixture home with a little old junk, and an extra that
// counts what its actions were asked.
class MenuBarExtraTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const auto cache = fixture_.home() / "Library/Caches/com.example.app";
    morvantide::testing::writeFileOfSize(cache / "blob", 4096);
    // Old enough for safe mode to let it go.
    for (const auto& path : {cache / "blob", cache}) {
      morvantide::testing::setModificationTime(path, fixture_.environment().now() - std::chrono::hours(72));
    }
  }
  void TearDown() override {
    for (auto* widget : QApplication::topLevelWidgets()) {
      if (widget->objectName() == QStringLiteral("confirmationDialog")) delete widget;
    }
  }

  std::unique_ptr<MenuBarExtra> makeExtra(bool useTray) {
    return std::make_unique<MenuBarExtra>(fixture_.healthMonitor(), fixture_.scanState(),
                                          fixture_.screenServices().updates,
                                          MenuBarExtra::Actions{
                                              .openMainWindow = [this] { ++opens_; },
                                              .showSettings = [this] { ++settings_; },
                                              .quit = [this] { ++quits_; },
                                          },
                                          useTray);
  }

  static QAction* action(QMenu* menu, const char* name) {
    for (auto* action : menu->actions()) {
      if (action->objectName() == QLatin1String(name)) return action;
    }
    return nullptr;
  }

  morvantide::testing::AppFixture fixture_;
  int opens_ = 0;
  int settings_ = 0;
  int quits_ = 0;
};

TEST_F(MenuBarExtraTest, WithoutATrayTheWindowsMenuBarHoldsThePanelsActionsAndFollowsTheSharedState) {
  auto extra = makeExtra(false);
  EXPECT_FALSE(extra->usesTray());
  EXPECT_EQ(extra->trayMenu(), nullptr);
  QMainWindow window;
  extra->addMenuTo(window.menuBar(), &window);
  auto* menu = window.menuBar()->findChild<QMenu*>(QStringLiteral("morvantideMenu"));
  ASSERT_NE(menu, nullptr);
  EXPECT_EQ(menu->title(), "Morvantide");
  QStringList titles;
  for (auto* entry : menu->actions()) {
    if (entry->isVisible()) titles << (entry->isSeparator() ? QStringLiteral("-") : entry->text());
  }
  EXPECT_EQ(titles, (QStringList{"Show Status Panel", "-", "Run Smart Scan", "Quick Clean Junk", "-",
                                 "Check for Updates\u2026", "Settings\u2026", "Open Morvantide", "Quit"}));

  auto& state = fixture_.scanState();
  auto* quickClean = action(menu, "quickCleanAction");
  EXPECT_FALSE(quickClean->isEnabled());
  // Opening the menu refreshes as the panel does.
  emit menu->aboutToShow();
  ASSERT_TRUE(waitUntil([&] { return state.menuBarJunkBytes() > 0; }));
  EXPECT_TRUE(quickClean->isEnabled());
  state.setIsSmartScanning(true);
  EXPECT_EQ(action(menu, "smartScanAction")->text(), "Scanning\u2026");
  EXPECT_FALSE(action(menu, "smartScanAction")->isEnabled());
  state.setIsSmartScanning(false);

  // A quick clean asked here is confirmed over the window, and the menu tells its outcome.
  ASSERT_TRUE(fixture_.services().defaults().set(platform::defaults_keys::safeMode, true));
  quickClean->trigger();
  auto* box = extra->view().quickCleanConfirmation();
  ASSERT_NE(box, nullptr);
  EXPECT_EQ(box->parentWidget(), &window);
  box->findChild<QPushButton*>(QStringLiteral("confirmButton"))->click();
  processEvents();
  auto* outcome = action(menu, "quickCleanMessageAction");
  ASSERT_TRUE(waitUntil([&] { return outcome->isVisible(); }));
  EXPECT_TRUE(outcome->text().startsWith(QStringLiteral("Moved "))) << outcome->text().toStdString();
  EXPECT_FALSE(outcome->isEnabled());
  EXPECT_FALSE(std::filesystem::exists(fixture_.home() / "Library/Caches/com.example.app"));

  action(menu, "settingsAction")->trigger();
  action(menu, "openMorvantideAction")->trigger();
  action(menu, "quitAction")->trigger();
  EXPECT_EQ(settings_, 1);
  EXPECT_EQ(opens_, 1);
  EXPECT_EQ(quits_, 1);
}

TEST_F(MenuBarExtraTest, WithoutATrayTheMenuOpensThePanelAsASmallWindowThatStaysOpen) {
  auto extra = makeExtra(false);
  QMainWindow window;
  extra->addMenuTo(window.menuBar(), &window);
  auto* menu = window.menuBar()->findChild<QMenu*>(QStringLiteral("morvantideMenu"));
  ASSERT_NE(menu, nullptr);
  auto& panel = extra->panel();
  action(menu, "showPanelAction")->trigger();
  ASSERT_TRUE(panel.isVisible());
  // A window of its own, with a title and a frame, not a popup that any click elsewhere closes.
  EXPECT_TRUE(panel.isWindow());
  EXPECT_NE(panel.windowType(), Qt::Popup);
  EXPECT_EQ(panel.windowTitle(), "Morvantide");
  EXPECT_EQ(panel.width(), MenuBarMonitorView::panelWidth);
  // The same panel: live figures, the junk badge and the quick clean.
  EXPECT_EQ(panel.findChildren<QWidget*>(QStringLiteral("metricRow")).size(), 3);
  ASSERT_TRUE(waitUntil([&] { return fixture_.scanState().menuBarJunkBytes() > 0; }));
  processEvents();
  EXPECT_TRUE(panel.findChild<QWidget*>(QStringLiteral("junkBadge"))->isVisible());

  // Its confirmation opens over it, and it stays; so it does for the main window and updates.
  extra->view().findChild<QPushButton*>(QStringLiteral("quickCleanButton"))->click();
  auto* box = extra->view().quickCleanConfirmation();
  ASSERT_NE(box, nullptr);
  EXPECT_TRUE(panel.isVisible());
  EXPECT_EQ(box->parentWidget()->window(), &panel);
  box->findChild<QPushButton*>(QStringLiteral("cancelButton"))->click();
  processEvents();
  extra->view().findChild<QPushButton*>(QStringLiteral("openMorvantideButton"))->click();
  EXPECT_EQ(opens_, 1);
  EXPECT_TRUE(panel.isVisible());

  // Asked again, it comes forward where it is; closed, it says so.
  bool closed = false;
  QObject::connect(extra.get(), &MenuBarExtra::panelWindowClosed, [&] { closed = true; });
  panel.move(panel.pos() + QPoint(30, 20));
  const QPoint moved = panel.pos();
  extra->showPanel();
  EXPECT_EQ(panel.pos(), moved);
  panel.close();
  EXPECT_FALSE(panel.isVisible());
  EXPECT_TRUE(closed);
}

TEST_F(MenuBarExtraTest, ThePanelOpensAtThePointerAndClosesForItsConfirmationAndForWhatLeavesIt) {
  auto extra = makeExtra(true);
  auto& panel = extra->panel();
  const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
  // At the bottom right corner, where a tray sits: the panel opens above the point, inside the screen.
  const QPoint corner = area.bottomRight() - QPoint(4, 4);
  extra->showPanelAt(corner);
  ASSERT_TRUE(panel.isVisible());
  EXPECT_TRUE(area.contains(panel.geometry())) << "panel at " << panel.x() << "," << panel.y();
  EXPECT_LE(panel.geometry().bottom(), corner.y());
  EXPECT_EQ(panel.width(), MenuBarMonitorView::panelWidth);
  ASSERT_TRUE(waitUntil([&] { return fixture_.scanState().menuBarJunkBytes() > 0; }));

  extra->view().findChild<QPushButton*>(QStringLiteral("quickCleanButton"))->click();
  EXPECT_FALSE(panel.isVisible());
  auto* box = extra->view().quickCleanConfirmation();
  ASSERT_NE(box, nullptr);
  box->findChild<QPushButton*>(QStringLiteral("cancelButton"))->click();
  processEvents();

  // Opened again while a quick clean runs, it grows by the outcome and keeps above the point.
  extra->view().requestQuickClean(nullptr);
  extra->view().quickCleanConfirmation()->findChild<QPushButton*>(QStringLiteral("confirmButton"))->click();
  processEvents();
  extra->showPanelAt(corner);
  const int shorter = panel.height();
  ASSERT_TRUE(waitUntil([&] { return extra->view().quickCleanMessage().has_value(); }));
  processEvents();
  ASSERT_TRUE(panel.isVisible());
  EXPECT_GT(panel.height(), shorter);
  EXPECT_TRUE(area.contains(panel.geometry()));
  EXPECT_LE(panel.geometry().bottom(), corner.y());

  extra->view().findChild<QPushButton*>(QStringLiteral("openMorvantideButton"))->click();
  EXPECT_FALSE(panel.isVisible());
  EXPECT_EQ(opens_, 1);

  // "Check for Updates…" asks the updater once it exists.
  fixture_.delegate().applicationDidFinishLaunching();
  processEvents();
  extra->showPanelAt(corner);
  extra->view().findChild<QPushButton*>(QStringLiteral("checkForUpdatesButton"))->click();
  EXPECT_FALSE(panel.isVisible());
  EXPECT_EQ(static_cast<morvantide::testing::CountingUpdater*>(fixture_.delegate().updaterController())->checks, 1);
}

TEST_F(MenuBarExtraTest, WithATrayAClickOpensAndClosesThePanelAndTheIconsMenuHoldsTheActions) {
  auto extra = makeExtra(true);
  ASSERT_TRUE(extra->usesTray());
  extra->showIcon();
  ASSERT_NE(extra->trayIcon(), nullptr);
  EXPECT_EQ(extra->trayIcon()->contextMenu(), extra->trayMenu());
  EXPECT_FALSE(extra->trayIcon()->icon().isNull());
  EXPECT_NE(action(extra->trayMenu(), "quickCleanAction"), nullptr);

  emit extra->trayIcon()->activated(QSystemTrayIcon::Trigger);
  EXPECT_TRUE(extra->panel().isVisible());
  emit extra->trayIcon()->activated(QSystemTrayIcon::Trigger);
  EXPECT_FALSE(extra->panel().isVisible());
  // The click that closed the panel from outside reaches the icon right after: it stays closed.
  extra->showPanelAt(QPoint(100, 100));
  extra->hidePanel();
  emit extra->trayIcon()->activated(QSystemTrayIcon::Trigger);
  EXPECT_FALSE(extra->panel().isVisible());
  QThread::msleep(350);
  emit extra->trayIcon()->activated(QSystemTrayIcon::Trigger);
  EXPECT_TRUE(extra->panel().isVisible());
  extra->hidePanel();
}

}  // namespace
}  // namespace morvantide::app
