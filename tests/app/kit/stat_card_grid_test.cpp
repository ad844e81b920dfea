/*
 * Checks StatCardGrid's column rule and its layout. AdaptiveGridLayout picks the column count from
 * the width, using a 200-pixel minimum column and 16-pixel spacing. A card with no value is
 * refused. The grid reflows its cards into rows whose cards share one height, both as the window
 * widens and as it narrows, and it empties on clear.
 */
#include "app/kit/stat_card_grid.h"

#include <gtest/gtest.h>

#include <QVBoxLayout>

#include "app/kit/stat_card_view.h"
#include "support/app_fixture.h"

namespace morvantide::app {
namespace {

using morvantide::testing::processEvents;

TEST(StatCardGrid, FitsAsManyColumnsOfAtLeast200AsTheWidthAllows) {
  struct Case {
    int width;
    int columns;
  };
  // n columns need n * 200 + (n - 1) * 16.
  const Case cases[] = {{0, 1}, {150, 1}, {415, 1}, {416, 2}, {631, 2}, {632, 3}, {848, 4}, {1100, 5}};
  AdaptiveGridLayout layout(StatCardGrid::minimumColumnWidth, StatCardGrid::spacing);
  for (const auto& c : cases) EXPECT_EQ(layout.columnsFor(c.width), c.columns) << c.width;
}

TEST(StatCardGrid, LeavesOutAbsentFiguresAndReflowsOnResize) {
  QWidget window;
  auto* column = new QVBoxLayout(&window);
  column->setContentsMargins(0, 0, 0, 0);
  auto* grid = new StatCardGrid;
  column->addWidget(grid);
  column->addStretch(1);
  // A card with no value is not added and null is returned, so only the five cards that follow
  // count.
  EXPECT_EQ(grid->addCard(QStringLiteral("Cycle Count"), std::nullopt, std::nullopt, "battery.100"), nullptr);
  for (int i = 0; i < 5; ++i) {
    // The first card has a note and is the tallest.
    const auto note = i == 0 ? std::optional(QStringLiteral("8 cores")) : std::nullopt;
    ASSERT_NE(grid->addCard(QStringLiteral("Card %1").arg(i), QStringLiteral("%1").arg(i), note, "cpu"), nullptr);
  }
  const auto cards = grid->cards();
  ASSERT_EQ(cards.size(), 5);
  EXPECT_EQ(cards[0]->title(), QStringLiteral("Card 0"));

  // At 632 wide there is room for exactly three 200-pixel columns, which start at 0, 216 and 432.
  window.resize(632, 800);
  window.show();
  processEvents();
  EXPECT_EQ(grid->columnCount(), 3);
  const int row = cards[0]->height();
  EXPECT_EQ(cards[0]->geometry(), QRect(0, 0, 200, row));
  EXPECT_EQ(cards[2]->geometry(), QRect(432, 0, 200, row));
  // The cards of a row are equally tall, their content at the top; the next row is lower.
  EXPECT_EQ(cards[1]->geometry(), QRect(216, 0, 200, row));
  const auto valueTop = [](StatCardView* card) {
    return card->findChild<QWidget*>(QStringLiteral("statCardValue"))->mapTo(card, QPoint(0, 0)).y();
  };
  EXPECT_EQ(valueTop(cards[1]), valueTop(cards[0]));
  // The fourth card has no note, so it is shorter than the first row, and in its own row it keeps
  // its hint height rather than the first row's.
  EXPECT_LT(cards[3]->sizeHint().height(), row);
  EXPECT_EQ(cards[3]->geometry(), QRect(0, row + 16, 200, cards[3]->sizeHint().height()));
  EXPECT_EQ(grid->height(), row + 16 + cards[3]->height());

  window.resize(1000, 800);
  processEvents();
  EXPECT_EQ(grid->columnCount(), 4);
  // At 1000 wide, four columns share the width less three gaps: (1000 - 48) / 4 = 238, which puts
  // the fourth card at 3 * 254 = 762.
  const int width = (1000 - 3 * 16) / 4;
  EXPECT_EQ(cards[3]->geometry().topLeft(), QPoint(3 * (width + 16), 0));
  EXPECT_EQ(cards[4]->geometry().topLeft(), QPoint(0, row + 16));

  // A narrow grid stacks the cards and grows to hold them all.
  window.resize(300, 1200);
  processEvents();
  EXPECT_EQ(grid->columnCount(), 1);
  for (int i = 1; i < 5; ++i) EXPECT_EQ(cards[i]->y(), cards[i - 1]->geometry().bottom() + 1 + 16) << i;
  EXPECT_GE(grid->height(), cards[4]->geometry().bottom() + 1);

  grid->clear();
  processEvents();
  EXPECT_TRUE(grid->cards().isEmpty());
  // With no cards, the grid asks for no height at any width.
  EXPECT_EQ(grid->heightForWidth(300), 0);
}

}  // namespace
}  // namespace morvantide::app
