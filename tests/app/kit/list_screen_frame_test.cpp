/*
 * Checks that ListScreenFrame lays out a titled screen and swaps its content area between a busy
 * view, an empty message and widgets the screen supplies, and how BusyView places its parts and
 * animates. Each test builds real widgets, shows them and runs processEvents so the layouts settle
 * before measuring pixels. QRect's bottom() and right() are the last row and column inside a
 * widget, so a gap after a widget is written as bottom() + 1 + gap.
 */
#include "app/kit/list_screen_frame.h"

#include <gtest/gtest.h>

#include <QHBoxLayout>
#include <QListWidget>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>

#include "app/kit/busy_view.h"
#include "app/kit/styled_label.h"
#include "support/app_fixture.h"

namespace morvantide::app {
namespace {

using morvantide::testing::processEvents;

TEST(ListScreenFrame, TheContentAreaFillsTheRestAndShowsOneStateAtATime) {
  ListScreenFrame frame(QStringLiteral("Large File Finder"),
                        QStringLiteral("Files over 100 MB in your content folders, largest first."));
  frame.resize(700, 500);
  frame.show();
  processEvents();

  // The title sits 24 pixels in from both the frame's left and top edges.
  EXPECT_EQ(frame.title()->pos(), QPoint(24, 24));
  // bottom() + 1 is the first row below the title; the 6 added to it is the gap between title and
  // explanation.
  EXPECT_EQ(frame.explanation()->y(), frame.title()->geometry().bottom() + 1 + 6);
  EXPECT_TRUE(frame.explanation()->wordWrap());
  auto* area = frame.findChild<QStackedWidget*>(QStringLiteral("listContent"));
  ASSERT_NE(area, nullptr);
  // Header, divider, then the content down to the bottom edge, across the whole width.
  EXPECT_GE(area->y(), frame.explanation()->geometry().bottom() + 24);
  // In a 500-pixel-high frame, 499 is the last row, so the content area runs to the bottom edge; a
  // width of 700 likewise means no side margins.
  EXPECT_EQ(area->geometry().bottom(), 499);
  EXPECT_EQ(area->width(), 700);

  frame.showBusy();
  auto* busy = qobject_cast<BusyView*>(frame.shownContent());
  ASSERT_NE(busy, nullptr);
  EXPECT_EQ(busy->size(), area->size());
  const QRect indicator = busy->indicator()->geometry();
  EXPECT_NEAR(indicator.center().x(), busy->width() / 2, 1);
  EXPECT_NEAR(indicator.center().y(), busy->height() / 2, 1);

  frame.showEmpty(QStringLiteral("No files over 100 MB found in your content folders."));
  auto* empty = qobject_cast<QLabel*>(frame.shownContent());
  ASSERT_NE(empty, nullptr);
  EXPECT_EQ(empty->text(), QStringLiteral("No files over 100 MB found in your content folders."));
  EXPECT_TRUE(empty->isVisible());
  // The stack shows one page at a time, so showing the empty label hides the busy view.
  EXPECT_FALSE(busy->isVisible());

  // The screen's own widgets are kept while another state shows.
  QPointer<QListWidget> list = new QListWidget;
  // QPointer turns null if its widget is deleted, so progress still being non-null after other
  // states were shown means the frame kept it.
  QPointer<QWidget> progress = new QWidget;
  frame.showContent(list);
  EXPECT_EQ(frame.shownContent(), list);
  EXPECT_EQ(list->size(), area->size());
  frame.showContent(progress);
  frame.showBusy();
  frame.showContent(list);
  EXPECT_EQ(frame.shownContent(), list);
  EXPECT_FALSE(progress.isNull());
  // Four pages: the busy view, the empty label, the list and the progress widget; showing the list
  // or the busy state again adds no page.
  EXPECT_EQ(area->count(), 4);
}

TEST(ListScreenFrame, AFooterComesWithItsDividerAndPaddingOnlyWhenAskedFor) {
  ListScreenFrame withFooter(QStringLiteral("Duplicate Finder"), QStringLiteral("Files with identical contents."));
  ListScreenFrame without(QStringLiteral("File Recovery"), QStringLiteral("Items in the Trash."));
  auto* button = new QPushButton(QStringLiteral("Rescan"));
  auto* first = new QPushButton(QStringLiteral("Rescan"));
  auto* second = new QPushButton(QStringLiteral("Smart Select"));
  withFooter.footer()->addWidget(first);
  withFooter.footer()->addWidget(second);
  withFooter.footer()->addStretch(1);
  withFooter.footer()->addWidget(button);
  // Both calls return the same layout, so the footer is built on first use and reused after that.
  EXPECT_EQ(withFooter.footer(), withFooter.footer());  // made once
  for (auto* frame : {&withFooter, &without}) {
    frame->resize(700, 500);
    frame->show();
  }
  processEvents();
  // A second divider comes only with the footer, so the frame without one keeps just the header's.
  EXPECT_EQ(without.findChildren<QFrame*>(QStringLiteral("divider")).size(), 1);
  EXPECT_EQ(withFooter.findChildren<QFrame*>(QStringLiteral("divider")).size(), 2);
  // The last footer button ends 16 pixels in from the right and bottom edges: 700 - 16 - 1 is its
  // right column.
  EXPECT_EQ(button->geometry().right(), 700 - 16 - 1);
  EXPECT_EQ(button->geometry().bottom(), 500 - 16 - 1);
  EXPECT_EQ(second->x(), first->geometry().right() + 1 + 8);
  const auto* area = withFooter.findChild<QStackedWidget*>(QStringLiteral("listContent"));
  EXPECT_LT(area->geometry().bottom(), button->y() - 16);

  // More header content joins the header's column.
  auto* checkbox = new QWidget;
  checkbox->setFixedHeight(20);
  without.header()->addWidget(checkbox);
  processEvents();
  EXPECT_EQ(checkbox->y(), without.explanation()->geometry().bottom() + 1 + 6);
}

TEST(BusyView, KeepsItsMinimumHeightHoldsAnExtraWidgetAndTurnsOnlyWhileShown) {
  auto* stop = new QPushButton(QStringLiteral("Stop Scanning"));
  BusyView view(QStringLiteral("Measuring folder sizes…"), 200, stop);
  EXPECT_EQ(view.minimumHeight(), 200);
  EXPECT_EQ(view.sizePolicy().horizontalPolicy(), QSizePolicy::Expanding);
  view.resize(500, 200);
  const int before = view.indicator()->step();
  // The condition never holds, so the call only lets 250 ms pass while the view is still hidden;
  // the step must not have moved.
  morvantide::testing::waitUntil([] { return false; }, 250);
  EXPECT_EQ(view.indicator()->step(), before);  // hidden: no animation costs
  view.show();
  processEvents();
  EXPECT_TRUE(morvantide::testing::waitUntil([&] { return view.indicator()->step() != before; }, 2000));
  ASSERT_NE(view.label(), nullptr);
  EXPECT_GT(view.label()->y(), view.indicator()->geometry().bottom());
  // The extra widget sits 16 pixels below the label and is centred: 250 is half of the 500-pixel
  // width.
  EXPECT_EQ(stop->y(), view.label()->geometry().bottom() + 1 + 16);
  EXPECT_NEAR(stop->geometry().center().x(), 250, 1);
  EXPECT_EQ(view.indicator()->accessibleName(), QStringLiteral("Measuring folder sizes…"));
  EXPECT_EQ(BusyView().label(), nullptr);
}

}  // namespace
}  // namespace morvantide::app
