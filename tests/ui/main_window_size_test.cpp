// The main window at its smallest, with every section's real screen in it.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QComboBox>
#include <QLineEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QSplitter>

#include <string>

#include "app/main_window.h"
#include "support/app_fixture.h"
#include "ui/screen_table.h"

namespace morvantide::ui {
namespace {

// True when `widget` sits in the scrolled content of a list or view inside `screen`: such a
// control may lie outside the view until it is scrolled to.
bool insideInnerScrollArea(const QWidget* widget, const QWidget* screen) {
  for (const QWidget* up = widget->parentWidget(); up != nullptr && up != screen; up = up->parentWidget()) {
    if (qobject_cast<const QAbstractScrollArea*>(up) != nullptr) return true;
  }
  return false;
}

TEST(MainWindowSize, AtItsSmallestSizeEveryScreenShowsAllItsControlsAndATallOneScrolls) {
  morvantide::testing::AppFixture fixture;
  app::MainWindow window(fixture.screenServices(), screenTable(), {});
  window.show();
  window.resize(window.minimumSize());
  EXPECT_EQ(window.minimumSize(), QSize(app::MainWindow::smallestWidth, app::MainWindow::smallestHeight));
  // The sidebar dragged to its widest leaves the screens the least room.
  auto* splitter = window.findChild<QSplitter*>(QStringLiteral("splitView"));
  ASSERT_NE(splitter, nullptr);
  splitter->setSizes({10'000, 1});
  auto* scroll = window.findChild<QScrollArea*>(QStringLiteral("screenScroll"));
  ASSERT_NE(scroll, nullptr);

  bool someScreenScrolls = false;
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
    const bool taller = screen->height() > viewport.height();
    EXPECT_EQ(scroll->verticalScrollBar()->isVisible(), taller) << name;
    if (taller) {
      someScreenScrolls = true;
      EXPECT_EQ(scroll->verticalScrollBar()->maximum(), screen->height() - viewport.height()) << name;
    }
    // Each control lies within the screen, at no less than its own smallest width.
    for (auto* control : screen->findChildren<QWidget*>()) {
      const bool isControl = qobject_cast<QAbstractButton*>(control) != nullptr ||
                             qobject_cast<QLineEdit*>(control) != nullptr ||
                             qobject_cast<QComboBox*>(control) != nullptr;
      if (!isControl || !control->isVisibleTo(screen) || insideInnerScrollArea(control, screen)) continue;
      const QRect area(control->mapTo(screen, QPoint(0, 0)), control->size());
      const std::string label = name + " " + control->objectName().toStdString();
      EXPECT_TRUE(screen->rect().contains(area)) << label;
      EXPECT_GE(control->width(), control->minimumSizeHint().width()) << label;
    }
  }
  // At the smallest height at least one screen is taller than the window.
  EXPECT_TRUE(someScreenScrolls);
}

}  // namespace
}  // namespace morvantide::ui
