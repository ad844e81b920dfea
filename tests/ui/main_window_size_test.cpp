// The main window at its smallest, with every section's real screen in it.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSplitter>
#include <QVBoxLayout>

#include <string>
#include <vector>

#include "app/main_window.h"
#include "support/app_fixture.h"
#include "ui/screen_table.h"

namespace morvantide::ui {
namespace {

// True when `widget` sits in the scrolled content of a list or view inside `screen`: such a
// control may lie outside the view until it is scrolled to.
bool insideInnerScrollArea(const QWidget* widget, const QWidget* screen) {
  for (const QWidget* up = widget->parentWidget(); up != nullptr; up = up->parentWidget()) {
    if (qobject_cast<const QAbstractScrollArea*>(up) != nullptr) return true;
    if (up == screen) break;
  }
  return false;
}

TEST(MainWindowSize, AtItsSmallestSizeEveryScreenShowsAllItsControlsAndATallOneScrolls) {
  morvantide::testing::AppFixture fixture;
  app::MainWindow window(fixture.screenServices(), screenTable(), {});
  window.show();
  // The smallest size the window asks for on a screen with room for it (this test's screen is
  // smaller, and would hold the window smaller still).
  const QSize smallest(app::MainWindow::smallestWidth, app::MainWindow::smallestHeight);
  window.resize(smallest);
  // The sidebar dragged to its widest leaves the screens the least room.
  auto* splitter = window.findChild<QSplitter*>(QStringLiteral("splitView"));
  ASSERT_NE(splitter, nullptr);
  const int sidebarWidest = window.findChild<QWidget*>(QStringLiteral("sidebar"))->maximumWidth();
  splitter->setSizes({sidebarWidest, app::MainWindow::smallestWidth - sidebarWidest});
  morvantide::testing::processEvents();
  ASSERT_EQ(window.size(), smallest);
  auto* scroll = window.findChild<QScrollArea*>(QStringLiteral("screenScroll"));
  ASSERT_NE(scroll, nullptr);

  for (const auto section : allCases<app::SidebarSection>()) {
    const std::string name(app::rawValue(section));
    window.navigator().go(section);
    morvantide::testing::processEvents();
    QWidget* screen = window.currentScreen();
    ASSERT_NE(screen, nullptr) << name;
    ASSERT_EQ(scroll->widget(), screen) << name;
    const QSize viewport = scroll->viewport()->size();
    // Its full width in view, with no sideways scrolling.
    EXPECT_LE(screen->minimumSizeHint().width(), viewport.width()) << name;
    EXPECT_FALSE(scroll->horizontalScrollBar()->isVisible()) << name;
    EXPECT_EQ(screen->width(), viewport.width()) << name;
    // Never pressed below its own smallest height: what does not fit is a scroll away.
    EXPECT_GE(screen->height(), screen->minimumSizeHint().height()) << name;
    EXPECT_EQ(scroll->verticalScrollBar()->isVisible(), screen->height() > viewport.height()) << name;
    // Each control lies within the screen, at no less than its own smallest width.
    for (auto* control : screen->findChildren<QWidget*>()) {
      const bool isControl = qobject_cast<QAbstractButton*>(control) != nullptr ||
                             qobject_cast<QLineEdit*>(control) != nullptr ||
                             qobject_cast<QComboBox*>(control) != nullptr;
      if (!isControl || !control->isVisible() || insideInnerScrollArea(control, screen)) continue;
      const QRect area(control->mapTo(screen, QPoint(0, 0)), control->size());
      const std::string label = name + " " + control->objectName().toStdString();
      EXPECT_TRUE(screen->rect().contains(area)) << label;
      EXPECT_GE(control->width(), control->minimumSizeHint().width()) << label;
    }
  }
}

TEST(MainWindowSize, AScreenTallerThanTheWindowScrollsToItsLastControl) {
  morvantide::testing::AppFixture fixture;
  std::vector<app::ScreenRow> rows;
  for (const auto section : allCases<app::SidebarSection>()) {
    rows.push_back({section, [](const app::ScreenServices&, app::AppNavigator&) {
                      auto* screen = new QWidget;
                      auto* column = new QVBoxLayout(screen);
                      for (int i = 0; i < 40; ++i) column->addWidget(new QLabel(QStringLiteral("line %1").arg(i)));
                      auto* last = new QPushButton(QStringLiteral("Last"));
                      last->setObjectName(QStringLiteral("lastButton"));
                      column->addWidget(last);
                      return screen;
                    }});
  }
  app::MainWindow window(fixture.screenServices(), rows, {});
  window.show();
  window.resize(window.minimumSize());
  morvantide::testing::processEvents();
  auto* scroll = window.findChild<QScrollArea*>(QStringLiteral("screenScroll"));
  ASSERT_NE(scroll, nullptr);
  QWidget* screen = window.currentScreen();
  ASSERT_GT(screen->minimumSizeHint().height(), scroll->viewport()->height());
  EXPECT_EQ(screen->height(), screen->minimumSizeHint().height());
  EXPECT_TRUE(scroll->verticalScrollBar()->isVisible());
  auto* last = screen->findChild<QPushButton*>(QStringLiteral("lastButton"));
  EXPECT_GT(last->mapTo(scroll->viewport(), QPoint(0, last->height())).y(), scroll->viewport()->height());
  scroll->ensureWidgetVisible(last);
  EXPECT_LE(last->mapTo(scroll->viewport(), QPoint(0, last->height())).y(), scroll->viewport()->height());
  // The next screen starts at its top again.
  window.navigator().go(app::SidebarSection::settings);
  morvantide::testing::processEvents();
  EXPECT_EQ(scroll->verticalScrollBar()->value(), 0);
}

}  // namespace
}  // namespace morvantide::ui
