/*
 * Tests ToolScreenFrame, a scrollable screen with a header above a content column; the header
 * holds a symbol tile, a title, a description and trailing controls. It checks the header geometry
 * against 28-pixel margins and the tile's tinted, rounded rendering. It also checks that the title
 * keeps its demibold large-title font across a palette change, and that tall content scrolls only
 * vertically while the body tracks the viewport width.
 */
#include "app/kit/tool_screen_frame.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QFontInfo>
#include <QHBoxLayout>
#include <QImage>
#include <QPushButton>
#include <QScrollBar>

#include "app/kit/styled_label.h"
#include "app/kit/typography.h"
#include "app/kit/vesk_palette.h"
#include "support/app_fixture.h"

namespace morvantide::app {
namespace {

using morvantide::testing::processEvents;

// The image is filled with the ground first, so translucent parts of the children blend over a
// known colour, and untouched pixels keep it.
QImage renderOn(QWidget& widget, const QColor& ground) {
  QImage image(widget.size(), QImage::Format_ARGB32);
  image.fill(ground);
  // Children only: a top-level window would fill its own background.
  widget.render(&image, {}, {}, QWidget::DrawChildren);
  return image;
}

TEST(ToolScreenFrame, TheHeaderRowHoldsTheTileTheTitlesAndTheControlsAtTheTrailingEdge) {
  VeskPalette::setAppearanceOverride(Appearance::light);
  ToolScreenFrame frame("scissors", VeskPalette::emerald, QStringLiteral("File Shredder"),
                        QStringLiteral("Overwrite files before deleting them"));
  auto* refresh = new QPushButton(QStringLiteral("Refresh"));
  frame.controls()->addWidget(refresh);
  auto* content = new QWidget;
  content->setMinimumHeight(40);
  frame.addContent(content);
  frame.resize(800, 600);
  frame.show();
  processEvents();

  auto* tile = frame.findChild<SymbolTile*>(QStringLiteral("symbolTile"));
  ASSERT_NE(tile, nullptr);
  // The tile sits at the 28-pixel margin and is 56 square; the title starts 16 to its right at
  // 100, and the description starts 4 below the title.
  EXPECT_EQ(tile->geometry(), QRect(28, 28, 56, 56));
  const auto* title = frame.title();
  EXPECT_EQ(title->x(), 28 + 56 + 16);
  EXPECT_EQ(frame.description()->y(), title->geometry().bottom() + 1 + 4);
  // right() is the last pixel column, so 800 - 28 - 1 = 771 puts the controls flush against the
  // right margin.
  EXPECT_EQ(refresh->geometry().right(), 800 - 28 - 1);
  // The content starts 20 below the header and spans the column.
  EXPECT_EQ(content->geometry(), QRect(28, 28 + 56 + 20, 800 - 56, 40));

  // The tile: the colour at 12 % over whatever lies behind, rounded corners, the symbol inside.
  const QImage image = renderOn(frame, Qt::white);
  const QColor emerald = VeskPalette::emerald();
  // The sample lies 4 pixels in from the tile's left edge at half its height, clear of the corners
  // and the symbol. On white, 12 % of a channel c gives 255 - 0.12 * (255 - c), allowed to be off
  // by 3 for rounding.
  const QColor fill = image.pixelColor(28 + 4, 28 + 28);
  EXPECT_NEAR(fill.red(), 255 - 0.12 * (255 - emerald.red()), 3);
  EXPECT_NEAR(fill.green(), 255 - 0.12 * (255 - emerald.green()), 3);
  EXPECT_EQ(image.pixelColor(28, 28), QColor(Qt::white));  // outside the rounded corner
  bool symbolDrawn = false;
  // Searches the inner square from 11 to 45 for any pixel within 30 of emerald in red and green,
  // so antialiased parts of the symbol still count.
  for (int y = 28 + 11; y < 28 + 45 && !symbolDrawn; ++y) {
    for (int x = 28 + 11; x < 28 + 45 && !symbolDrawn; ++x) {
      const QColor pixel = image.pixelColor(x, y);
      symbolDrawn = std::abs(pixel.red() - emerald.red()) < 30 && std::abs(pixel.green() - emerald.green()) < 30;
    }
  }
  EXPECT_TRUE(symbolDrawn);
  // Nothing of the frame paints over the window's background.
  EXPECT_EQ(image.pixelColor(400, 500), QColor(Qt::white));
  VeskPalette::setAppearanceOverride(std::nullopt);
}

TEST(ToolScreenFrame, TheTitleKeepsItsSemiboldWeightAcrossAChangeOfPalette) {
  ToolScreenFrame frame("cpu", VeskPalette::emerald, QStringLiteral("CPU Monitor"), QStringLiteral("Load"));
  const auto check = [&] {
    EXPECT_EQ(frame.title()->font().weight(), QFont::DemiBold);
    // The pixel size must equal that of the large-title text style.
    EXPECT_EQ(frame.title()->font().pixelSize(), Typography::font(TextStyle::largeTitle).pixelSize());
  };
  check();
  const QPalette original = QApplication::palette();
  QPalette dark = original;
  dark.setColor(QPalette::Window, QColor(30, 30, 30));
  dark.setColor(QPalette::WindowText, QColor(230, 230, 230));
  // The palette change reaches the frame; its font must survive while the title's text colour
  // follows the new palette.
  QApplication::setPalette(dark);
  processEvents();
  check();
  EXPECT_EQ(frame.title()->palette().color(QPalette::WindowText), QColor(230, 230, 230));
  // Restores the palette so that later tests see the original.
  QApplication::setPalette(original);
}

TEST(ToolScreenFrame, TallContentScrollsVerticallyAndNeverSideways) {
  ToolScreenFrame frame("cpu", VeskPalette::emerald, QStringLiteral("CPU Monitor"), QStringLiteral("Load"));
  auto* wide = new QWidget;
  // The content is 2000 tall but only 200 wide, narrower than the 600-wide frame, so only a
  // vertical scroll bar should appear.
  wide->setMinimumSize(200, 2000);
  frame.addContent(wide);
  frame.resize(600, 400);
  frame.show();
  processEvents();
  EXPECT_TRUE(frame.verticalScrollBar()->isVisible());
  // A maximum above 1500 shows that most of the 2000-pixel content lies beyond the 400-pixel view.
  EXPECT_GT(frame.verticalScrollBar()->maximum(), 1500);
  EXPECT_FALSE(frame.horizontalScrollBar()->isVisible());
  // The column follows the view's width.
  EXPECT_EQ(frame.body()->width(), frame.viewport()->width());
}

}  // namespace
}  // namespace morvantide::app
