#include "ui/storage/lazy_row_list.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QStringListModel>
#include <QThread>

#include <vector>

#include "support/app_fixture.h"

namespace morvantide::ui {
namespace {

// Rows 20 pixels high whose widgets take 2 ms each to make, as rows of many parts take on a busy
// machine; it notes the order they are made in.
class SlowRows final : public RowMaker {
 public:
  int rowHeight(int) const override { return 20; }
  QWidget* makeRow(int row) override {
    QThread::msleep(2);
    made.push_back(row);
    return new QWidget;
  }
  void refreshRow(QWidget*, int) override {}

  std::vector<int> made;
};

// A list that fills at once makes its rows a slice a round, the rows in view first and then those
// just below them, so that no round of the event loop waits for all of them; the list is whole
// once the slices end, and a jump elsewhere fills the new view the same way.
TEST(LazyRowList, MakesTheRowsInViewASliceARoundThoseInViewFirst) {
  QStringList lines;
  for (int i = 0; i < 1000; ++i) lines << QString::number(i);
  QStringListModel model;
  SlowRows rows;
  LazyRowList list(model, rows);
  list.resize(300, 200 + 2 * LazyRowList::topPadding);
  list.show();
  morvantide::testing::processEvents();

  model.setStringList(lines);
  // A slice: at least one row, and no more than its time holds (a row takes 2 ms of its 3).
  const auto firstSlice = rows.made.size();
  EXPECT_GE(firstSlice, 1u);
  EXPECT_LE(firstSlice, 2u);
  EXPECT_TRUE(list.isFilling());
  QCoreApplication::processEvents();
  EXPECT_GT(rows.made.size(), firstSlice) << "the next round makes the next slice";
  EXPECT_LE(rows.made.size(), 2 * firstSlice + 2);
  ASSERT_TRUE(morvantide::testing::waitUntil([&] { return !list.isFilling(); }));

  // Rows 0 to 10 are in view (the view is 10 rows high and starts a little down), 11 to 14 below it.
  const int lastInView = 10;
  std::vector<int> expected;
  for (int row = 0; row <= lastInView + LazyRowList::rowsBeyondView; ++row) expected.push_back(row);
  EXPECT_EQ(rows.made, expected);
  EXPECT_EQ(list.madeRowCount(), static_cast<int>(expected.size()));

  rows.made.clear();
  list.scrollToRow(500);
  EXPECT_LE(rows.made.size(), 2u);
  ASSERT_FALSE(rows.made.empty());
  ASSERT_TRUE(morvantide::testing::waitUntil([&] { return !list.isFilling(); }));
  EXPECT_NE(list.rowWidget(500), nullptr);
  EXPECT_EQ(list.rowWidget(0), nullptr);
  // The rows in view came before those beyond its edges.
  const auto inView = [&](int row) { return row >= 490 && row <= 500; };
  const auto firstBeyond = std::find_if(rows.made.begin(), rows.made.end(), [&](int row) { return !inView(row); });
  EXPECT_TRUE(std::all_of(firstBeyond, rows.made.end(), [&](int row) { return !inView(row); }));
}

}  // namespace
}  // namespace morvantide::ui
