/*
 * Tests the main window: the grouped sidebar, the back button and brand header that lead to the
 * Dashboard, when section screens are built and destroyed, and its background tasks.
 * RecordingScreens gives the window one builder per sidebar section; each builds a plain QWidget
 * named after its section and logs the build, so tests can see when screens are built or rebuilt.
 * MainWindowTest builds the window from an AppFixture's services and that table, with no tasks.
 * Its helpers find sidebar rows by title, click them where they are drawn and read the selection.
 * The last test uses its own fixture to follow tasks through showing and destroying the window.
 */
#include "app/main_window.h"

#include <gtest/gtest.h>

#include <QListWidget>
#include <QMenu>
#include <QScreen>
#include <QTest>
#include <QToolButton>

#include <atomic>
#include <algorithm>
#include <vector>

#include "app/kit/text_formats.h"
#include "app/kit/vesk_palette.h"
#include "support/app_fixture.h"

namespace morvantide::app {
namespace {

using morvantide::testing::processEvents;
using morvantide::testing::waitUntil;

// A table whose screens are plain widgets named after their section, recording every build.
class RecordingScreens {
 public:
  // Makes one row per SidebarSection case; each builder captures this, so the table must not be
  // used after this object is gone.
  RecordingScreens() {
    for (const auto section : allCases<SidebarSection>()) {
      rows_.push_back({section, [this, section](const ScreenServices& services, AppNavigator&) {
                         auto* screen = new QWidget;
                         screen->setObjectName(toQString(rawValue(section)));
                         // The address of the services the window passed is kept, so a test can
                         // reach the shared state after the screen it built has been destroyed.
                         built.push_back({section, screen, &services});
                         return screen;
                       }});
    }
  }
  // A view over rows_, valid only while this object lives.
  std::span<const ScreenRow> table() const { return rows_; }

  struct Build {
    SidebarSection section;
    // A QPointer clears itself when its widget is deleted, so a test can see that a screen left
    // behind was destroyed.
    QPointer<QWidget> screen;
    const ScreenServices* services;
  };
  std::vector<Build> built;

 private:
  std::vector<ScreenRow> rows_;
};

class MainWindowTest : public ::testing::Test {
 protected:
  QListWidget* list() { return window_->findChild<QListWidget*>(QStringLiteral("sectionList")); }
  QToolButton* backButton() { return window_->findChild<QToolButton*>(QStringLiteral("backToDashboardButton")); }
  // Pending events are processed first so any show or hide already requested has applied;
  // isVisibleTo judges against the window, not the screen.
  bool backButtonShown() {
    processEvents();
    return backButton()->isVisibleTo(window_.get());
  }
  // Exact title match; the first match is returned, or null when no row has that title.
  QListWidgetItem* row(std::string_view title) {
    const auto found = list()->findItems(toQString(title), Qt::MatchExactly);
    return found.isEmpty() ? nullptr : found.front();
  }
  // Scrolling first matters: a row scrolled out of view has a visual rect outside the viewport,
  // and the click would miss it.
  void click(QListWidgetItem* item, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    list()->scrollToItem(item);
    QTest::mouseClick(list()->viewport(), Qt::LeftButton, modifiers, list()->visualItemRect(item).center());
  }
  std::vector<QString> selectedTitles() {
    std::vector<QString> titles;
    for (const auto* item : list()->selectedItems()) titles.push_back(item->text());
    return titles;
  }

  // Declared before window_, so the fixture and table exist when the window is built from them,
  // and are destroyed only after it.
  morvantide::testing::AppFixture fixture_;
  RecordingScreens screens_;
  std::unique_ptr<MainWindow> window_ =
      std::make_unique<MainWindow>(fixture_.screenServices(), screens_.table(), MainWindow::Tasks{});
};

TEST_F(MainWindowTest, ANewWindowShowsTheDashboardSelectedWithoutTheBackButton) {
  window_->show();
  // The window asks for no wider than its screen leaves once the frame has its room.
  const QSize available = window_->screen()->availableGeometry().size();
  // With a 1920-pixel-wide available area the minimum is min(1100, 1904) = 1100; with 1024 pixels
  // it is 1008.
  EXPECT_EQ(window_->minimumWidth(), std::min(1100, available.width() - 16));
  // Only the Dashboard screen is built when the window opens, not one screen for every section.
  ASSERT_EQ(screens_.built.size(), 1u);
  EXPECT_EQ(screens_.built[0].section, SidebarSection::dashboard);
  EXPECT_EQ(window_->currentScreen()->objectName(), QStringLiteral("Dashboard"));
  EXPECT_EQ(selectedTitles(), std::vector<QString>{QStringLiteral("Dashboard")});
  EXPECT_FALSE(backButtonShown());

  // The sidebar: six group headers, each followed by its sections, the headers not selectable.
  std::vector<QString> headers;
  // Headers are the rows without the ItemIsSelectable flag.
  for (int i = 0; i < list()->count(); ++i) {
    if (!(list()->item(i)->flags() & Qt::ItemIsSelectable)) headers.push_back(list()->item(i)->text());
  }
  EXPECT_EQ(headers, (std::vector<QString>{QStringLiteral("Overview"), QStringLiteral("Cleaning"),
                                           QStringLiteral("Storage & Apps"), QStringLiteral("Performance"),
                                           QStringLiteral("Protection"), QStringLiteral("System")}));
  // 30 rows are the 6 headers plus their sections; the next checks place each header directly
  // after the last row of the group before it.
  EXPECT_EQ(list()->count(), 30);
  EXPECT_EQ(list()->row(row("Benchmarks")) + 1, list()->row(row("Protection")));
  EXPECT_EQ(list()->row(row("System")) + 1, list()->row(row("Automation")));
}

TEST_F(MainWindowTest, TheSelectedSectionsTextReadsWellInBothAppearances) {
  for (const auto appearance : {Appearance::light, Appearance::dark}) {
    VeskPalette::setAppearanceOverride(appearance);
    MainWindow window(fixture_.screenServices(), screens_.table(), MainWindow::Tasks{});
    window.show();
    const QPalette sidebar = window.findChild<QListWidget*>()->palette();
    // Both colour groups are checked so the selected row stays readable when the window loses
    // focus.
    for (const auto group : {QPalette::Active, QPalette::Inactive}) {
      EXPECT_GE(VeskPalette::contrastRatio(sidebar.color(group, QPalette::Highlight),
                                           sidebar.color(group, QPalette::HighlightedText)),
                VeskPalette::minimumTextContrast);
    }
    // The selection keeps the accent's hue.
    EXPECT_NEAR(sidebar.color(QPalette::Highlight).toHsl().hslHueF(), VeskPalette::gold().toHsl().hslHueF(), 0.005);
  }
  // Cleared so later tests use the system's appearance again.
  VeskPalette::setAppearanceOverride(std::nullopt);
}

TEST_F(MainWindowTest, ChoosingASectionShowsItsScreenAndTheBackButtonAndBothWaysLeadHome) {
  window_->show();
  // A click on the row's rectangle tests the path from the list to the navigator and on to the
  // screen.
  click(row("Battery"));
  EXPECT_EQ(window_->navigator().selection(), SidebarSection::battery);
  EXPECT_EQ(window_->currentScreen()->objectName(), QStringLiteral("Battery"));
  EXPECT_TRUE(backButtonShown());
  EXPECT_EQ(backButton()->toolTip(), QStringLiteral("Back to Dashboard"));
  EXPECT_EQ(backButton()->text(), QStringLiteral("Dashboard")) << "it says where it leads";

  QTest::mouseClick(backButton(), Qt::LeftButton);
  EXPECT_EQ(window_->navigator().selection(), SidebarSection::dashboard);
  EXPECT_EQ(window_->currentScreen()->objectName(), QStringLiteral("Dashboard"));
  EXPECT_FALSE(backButtonShown());
  EXPECT_EQ(selectedTitles(), std::vector<QString>{QStringLiteral("Dashboard")});

  click(row("History"));
  auto* header = window_->findChild<QAbstractButton*>(QStringLiteral("brandHeader"));
  ASSERT_NE(header, nullptr);
  EXPECT_EQ(header->toolTip(), QStringLiteral("Back to Dashboard"));
  // The click lands near the header's bottom-right corner, so the whole header reacts, not just
  // its centre.
  QTest::mouseClick(header, Qt::LeftButton, Qt::NoModifier, QPoint(header->width() - 5, header->height() - 5));
  EXPECT_EQ(window_->currentScreen()->objectName(), QStringLiteral("Dashboard"));
  EXPECT_FALSE(backButtonShown());

  // The header on the Dashboard changes nothing: no new screen.
  const auto builds = screens_.built.size();
  // Clicking the header while the Dashboard is shown must build no new screen.
  QTest::mouseClick(header, Qt::LeftButton);
  EXPECT_EQ(screens_.built.size(), builds);
}

// A toolbar 43 pixels high ran across every screen to hold one button, and a right click on it
// offered the window's menu of bars, whose one entry was the toolbar's: an unnamed tick box.
TEST_F(MainWindowTest, NoStripRunsAboveTheScreensAndTheWindowHasNoMenuToOffer) {
  window_->show();
  auto* pane = window_->findChild<QWidget*>(QStringLiteral("detailPane"));
  for (const auto section : {SidebarSection::dashboard, SidebarSection::battery}) {
    window_->navigator().go(section);
    processEvents();
    // The detail pane's top-left maps to y 0 in the window, so nothing is laid out above the
    // screens.
    EXPECT_EQ(pane->mapTo(window_.get(), QPoint(0, 0)).y(), 0) << "the screen starts at the window's top";
    const std::unique_ptr<QMenu> menu(window_->createPopupMenu());
    // QMainWindow::createPopupMenu returns null when the window has no toolbars or dock widgets.
    EXPECT_EQ(menu.get(), nullptr);
  }
}

TEST_F(MainWindowTest, AClearedSelectionKeepsTheDashboardAndOffersTheWayBack) {
  window_->show();
  const auto builds = screens_.built.size();
  // Control-clicking the row that is already selected clears the selection.
  click(row("Dashboard"), Qt::ControlModifier);
  EXPECT_EQ(window_->navigator().selection(), std::nullopt);
  EXPECT_TRUE(selectedTitles().empty());
  EXPECT_EQ(window_->currentScreen()->objectName(), QStringLiteral("Dashboard"));
  // With no selection, the Dashboard screen stays and is not rebuilt.
  EXPECT_EQ(screens_.built.size(), builds);
  EXPECT_TRUE(backButtonShown());

  QTest::mouseClick(backButton(), Qt::LeftButton);
  EXPECT_EQ(selectedTitles(), std::vector<QString>{QStringLiteral("Dashboard")});
  EXPECT_FALSE(backButtonShown());
}

TEST_F(MainWindowTest, AScreenThatMovesTheNavigatorMovesTheWindowAndLeavingRebuilds) {
  window_->show();
  // The navigator is moved directly, as a screen would move it; the window and the list follow.
  window_->navigator().go(SidebarSection::smartClean);
  EXPECT_EQ(window_->currentScreen()->objectName(), QStringLiteral("Smart Clean"));
  EXPECT_EQ(selectedTitles(), std::vector<QString>{QStringLiteral("Smart Clean")});
  const QPointer<QWidget> first = window_->currentScreen();
  // A value written into the shared scan state is read back after the screen has been rebuilt.
  screens_.built.back().services->scanState.setMenuBarJunkBytes(4242);

  // The same section written again keeps its screen.
  window_->navigator().go(SidebarSection::smartClean);
  EXPECT_EQ(window_->currentScreen(), first.data());

  click(row("Deep Clean"));
  // Events are processed so the old screen's deletion has happened before the QPointer is checked.
  processEvents();
  EXPECT_TRUE(first.isNull()) << "the screen left behind is destroyed";
  click(row("Smart Clean"));
  EXPECT_NE(window_->currentScreen(), nullptr);
  EXPECT_EQ(window_->currentScreen()->objectName(), QStringLiteral("Smart Clean"));
  EXPECT_EQ(screens_.built.back().services->scanState.menuBarJunkBytes(), 4242) << "the shared state outlives screens";
  std::vector<SidebarSection> sections;
  for (const auto& build : screens_.built) sections.push_back(build.section);
  // Four builds in all: going to Smart Clean a second time with go() reused its screen.
  EXPECT_EQ(sections, (std::vector<SidebarSection>{SidebarSection::dashboard, SidebarSection::smartClean,
                                                   SidebarSection::deepClean, SidebarSection::smartClean}));
}

TEST(MainWindowTasks, RunOnceFromTheFirstShowAndAreStoppedWhenTheWindowGoes) {
  morvantide::testing::AppFixture fixture;
  RecordingScreens screens;
  // Atomics, because the tasks run on the fixture's job threads while the test thread reads them.
  std::atomic<int> launches{0};
  std::atomic<bool> loopStopped{false};
  MainWindow::Tasks tasks;
  tasks.launch = [&](std::stop_token) { ++launches; };
  // Polls its stop token every 2 ms and sets the flag only once a stop is requested.
  tasks.whileOpen.push_back([&](std::stop_token stop) {
    while (!stop.stop_requested()) std::this_thread::sleep_for(std::chrono::milliseconds(2));
    loopStopped = true;
  });
  auto window = std::make_unique<MainWindow>(fixture.screenServices(), screens.table(), std::move(tasks));
  // Waiting for idle jobs before the check shows that creating the window launched nothing.
  fixture.jobs().waitForIdle();
  EXPECT_EQ(launches, 0) << "nothing runs before the window is shown";
  window->show();
  // Show, hide, show: the launch task must still run only once.
  window->hide();
  window->show();
  // The launch runs asynchronously, so the count is polled instead of read at once.
  ASSERT_TRUE(waitUntil([&] { return launches == 1; }));
  EXPECT_FALSE(loopStopped);
  // Destroying the window must stop its tasks; waiting for idle jobs lets the loop finish before
  // its flag is checked.
  window.reset();
  fixture.jobs().waitForIdle();
  EXPECT_TRUE(loopStopped);
  EXPECT_EQ(launches, 1);
}

}  // namespace
}  // namespace morvantide::app
