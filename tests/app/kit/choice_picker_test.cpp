/*
 * Checks that a ChoicePicker commits a choice only when an assistive tool picks an entry in its
 * open list, and not when keys merely move the list's current row. The popup is opened with
 * showPopup and closed with hidePopup, and the test waits for the view's visibility to change each
 * time. Signal spies count currentIndexChanged and activated. They are cleared before each way of
 * picking, so each way's counts stand alone.
 */
#include "app/kit/choice_picker.h"

#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QAccessible>
#include <QAccessibleInterface>
#include <QSignalSpy>
#include <QTest>

#include <functional>

#include "support/app_fixture.h"

namespace morvantide::app {
namespace {

using morvantide::testing::waitUntil;

TEST(ChoicePicker, PicksAnEntryAnAssistiveToolSelectsInTheOpenListAndNothingTheListOnlyMovesTo) {
  ChoicePicker picker;
  picker.addItems({QStringLiteral("Daily"), QStringLiteral("Weekly"), QStringLiteral("Monthly")});
  picker.setCurrentIndex(1);
  picker.show();
  QSignalSpy changes(&picker, &QComboBox::currentIndexChanged);
  QSignalSpy activations(&picker, &QComboBox::activated);
  // The picker's first accessible child is its drop-down list. It must expose a table interface,
  // because both ways of picking go through that interface.
  auto* list = QAccessible::queryAccessibleInterface(&picker)->child(0);
  ASSERT_NE(list, nullptr);
  ASSERT_NE(list->tableInterface(), nullptr);
  const auto open = [&] { return picker.view()->isVisible(); };

  // The keys move through the open list without picking; closed again, the choice is as it was.
  picker.showPopup();
  ASSERT_TRUE(waitUntil(open));
  // Starting on row 1, one Down key moves the list's current row to 2, and the following check
  // shows the key did not close the list.
  QTest::keyClick(picker.view(), Qt::Key_Down);
  EXPECT_EQ(picker.view()->currentIndex().row(), 2);
  EXPECT_TRUE(open());
  picker.hidePopup();
  ASSERT_TRUE(waitUntil([&] { return !open(); }));
  EXPECT_EQ(picker.currentIndex(), 1);
  EXPECT_EQ(changes.count(), 0);
  EXPECT_EQ(activations.count(), 0);

  // The entry's toggle action and the list's row selection each pick once, and close the list.
  const struct {
    int row;
    std::function<void(int)> select;
  } ways[] = {
      {2, [&](int row) { list->tableInterface()->cellAt(row, 0)->actionInterface()->doAction(
                             QAccessibleActionInterface::toggleAction()); }},
      {0, [&](int row) { list->tableInterface()->selectRow(row); }},
  };
  for (const auto& way : ways) {
    SCOPED_TRACE(way.row);
    changes.clear();
    activations.clear();
    picker.showPopup();
    ASSERT_TRUE(waitUntil(open));
    way.select(way.row);
    EXPECT_TRUE(waitUntil([&] { return !open(); }));
    EXPECT_EQ(picker.currentIndex(), way.row);
    EXPECT_EQ(changes.count(), 1);
    ASSERT_EQ(activations.count(), 1);
    // The first argument of the activated signal is the row that was picked.
    EXPECT_EQ(activations.front().front().toInt(), way.row);
  }
}

}  // namespace
}  // namespace morvantide::app
