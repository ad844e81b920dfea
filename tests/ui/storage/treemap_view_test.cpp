#include "ui/storage/treemap_view.h"

#include <gtest/gtest.h>

#include <QAccessible>
#include <QApplication>
#include <QHelpEvent>
#include <QImage>
#include <QTest>
#include <QToolTip>

#include "app/kit/vesk_palette.h"
#include "support/app_fixture.h"

namespace morvantide::ui {
namespace {

using morvantide::testing::processEvents;

TEST(TreemapView, AClickOnATileHandsOverItsFolderOnce) {
  std::vector<std::filesystem::path> selected;
  TreemapView view({{"/home/bob/Music", 10}, {"/home/bob/Movies", 60}, {"/home/bob/Documents", 30}},
                   [&](const std::filesystem::path& folder) { selected.push_back(folder); });
  view.resize(400, 300);
  view.show();
  processEvents();

  QTest::mouseClick(&view, Qt::LeftButton, {}, QPoint(100, 100));
  QTest::mouseClick(&view, Qt::LeftButton, {}, QPoint(300, 260));
  EXPECT_EQ(selected, (std::vector<std::filesystem::path>{"/home/bob/Movies", "/home/bob/Music"}));
  // The gap between two tiles is no tile; a press that ends on another tile clicks neither.
  QTest::mouseClick(&view, Qt::LeftButton, {}, QPoint(240, 100));
  QTest::mousePress(&view, Qt::LeftButton, {}, QPoint(100, 100));
  QTest::mouseRelease(&view, Qt::LeftButton, {}, QPoint(300, 100));
  EXPECT_EQ(selected.size(), 2u);
  EXPECT_EQ(view.folders().size(), 3u) << "the map changes nothing";
}

// As the list's rows do, a tile tells what it is: its name, its size and where it lies, also where
// it is too small to show its label.
TEST(TreemapView, EachTileTellsItsNameSizeAndPlaceInItsTooltip) {
  TreemapView view({{"/home/bob/Movies", 60'000'000},
                    {"/home/bob/.cache", 39'000'000, engine::HomeEntryKind::hidden},
                    {"/home/bob/notes", 1'000'000}});
  view.resize(400, 300);
  view.show();
  processEvents();
  const auto tiles = view.tiles();
  ASSERT_EQ(tiles.size(), 3u);
  const auto toolTipAt = [&](QPoint point) {
    QHelpEvent help(QEvent::ToolTip, point, view.mapToGlobal(point));
    QApplication::sendEvent(&view, &help);
    return QToolTip::isVisible() ? QToolTip::text() : QString();
  };
  EXPECT_EQ(toolTipAt(tiles[0].rect.center().toPoint()), QStringLiteral("Movies\n60 MB\n/home/bob/Movies"));
  EXPECT_EQ(toolTipAt(tiles[1].rect.center().toPoint()), QStringLiteral(".cache\n39 MB\n/home/bob/.cache (hidden)"));
  EXPECT_EQ(toolTipAt(tiles[2].rect.center().toPoint()), QStringLiteral("notes\n1 MB\n/home/bob/notes"));
  QToolTip::hideText();
}

// The map's tiles are reached without a mouse: the arrow keys go from tile to tile in size order
// and Return hands the tile's folder over; a screen reader reads the map as a list of its drawn
// tiles, each named by its folder and described by its size and place, follows the tile the
// keyboard is on, and presses one as a click does.
TEST(TreemapView, TheKeyboardAndAScreenReaderReachEveryDrawnTile) {
  std::vector<std::filesystem::path> selected;
  TreemapView view({{"/home/bob/Music", 10'000'000},
                    {"/home/bob/Movies", 60'000'000},
                    {"/home/bob/.cache", 30'000'000, engine::HomeEntryKind::hidden},
                    {"/home/bob/empty", 0}},
                   [&](const std::filesystem::path& folder) { selected.push_back(folder); });
  view.setAccessibleName(QStringLiteral("Space Map"));
  view.resize(400, 300);
  view.show();
  QApplication::setActiveWindow(&view);
  processEvents();
  // The empty folder's tile is too thin to draw: nothing reaches it.
  ASSERT_EQ(view.drawnTiles(), (std::vector<std::size_t>{0, 1, 2}));

  auto* reader = QAccessible::queryAccessibleInterface(&view);
  EXPECT_EQ(reader->role(), QAccessible::List);
  EXPECT_EQ(reader->text(QAccessible::Name), QStringLiteral("Space Map"));
  ASSERT_EQ(reader->childCount(), 3);
  const auto tile = [&](int index) { return reader->child(index); };
  EXPECT_EQ(tile(0)->role(), QAccessible::ListItem);
  EXPECT_EQ(tile(0)->text(QAccessible::Name), QStringLiteral("Movies"));
  EXPECT_EQ(tile(0)->text(QAccessible::Description), QStringLiteral("60 MB, /home/bob/Movies"));
  EXPECT_EQ(tile(1)->text(QAccessible::Name), QStringLiteral(".cache"));
  EXPECT_EQ(tile(1)->text(QAccessible::Description), QStringLiteral("30 MB, /home/bob/.cache (hidden)"));
  EXPECT_EQ(tile(2)->text(QAccessible::Name), QStringLiteral("Music"));
  EXPECT_EQ(reader->indexOfChild(tile(2)), 2);
  const auto tiles = view.tiles();
  EXPECT_TRUE(tile(1)->rect().contains(view.mapToGlobal(tiles[1].rect.center().toPoint())));
  EXPECT_FALSE(tile(1)->rect().intersects(tile(0)->rect()));
  const QPoint inMusic = view.mapToGlobal(tiles[2].rect.center().toPoint());
  EXPECT_EQ(reader->childAt(inMusic.x(), inMusic.y()), tile(2));

  view.setFocus(Qt::TabFocusReason);
  ASSERT_TRUE(view.hasFocus());
  EXPECT_EQ(view.currentTile(), std::optional<std::size_t>(0));
  EXPECT_EQ(reader->focusChild(), tile(0));
  EXPECT_TRUE(tile(0)->state().focused);
  const std::vector<std::pair<Qt::Key, std::size_t>> keys{
      {Qt::Key_Right, 1}, {Qt::Key_Down, 2}, {Qt::Key_Right, 2}, {Qt::Key_Up, 1},
      {Qt::Key_Left, 0},  {Qt::Key_Left, 0}, {Qt::Key_End, 2},   {Qt::Key_Home, 0}};
  for (const auto& [key, reached] : keys) {
    QTest::keyClick(&view, key);
    EXPECT_EQ(view.currentTile(), std::optional<std::size_t>(reached)) << "after key " << key;
  }
  EXPECT_FALSE(tile(2)->state().focused);
  QTest::keyClick(&view, Qt::Key_Right);
  EXPECT_EQ(reader->focusChild(), tile(1));
  QTest::keyClick(&view, Qt::Key_Return);
  tile(2)->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
  EXPECT_EQ(selected, (std::vector<std::filesystem::path>{"/home/bob/.cache", "/home/bob/Music"}));

  // New folders: the keyboard starts again from the largest, and a tile no longer drawn is gone.
  auto* music = tile(2);
  view.setFolders({{"/home/bob/Pictures", 5'000'000}});
  EXPECT_EQ(view.currentTile(), std::nullopt);
  EXPECT_EQ(reader->childCount(), 1);
  EXPECT_FALSE(music->isValid());
  QTest::keyClick(&view, Qt::Key_Down);
  EXPECT_EQ(view.currentTile(), std::optional<std::size_t>(0));
  EXPECT_EQ(tile(0)->text(QAccessible::Name), QStringLiteral("Pictures"));
}

TEST(TreemapView, TilesTakeThePaletteColoursInSizeOrderRoundAndRound) {
  app::VeskPalette::setAppearanceOverride(app::Appearance::light);
  std::vector<engine::FolderSize> folders;
  for (int i = 0; i < 8; ++i) folders.emplace_back("/home/bob/f" + std::to_string(i), 100 - i);
  TreemapView view(folders);
  view.resize(800, 300);
  const QImage image = view.grab().toImage();
  const auto tiles = view.tiles();
  ASSERT_EQ(tiles.size(), 8u);
  // Sampled near a tile's lower right corner, away from its label.
  const auto colourOf = [&](std::size_t i) {
    const QRectF frame = tiles[i].rect.adjusted(1, 1, -1, -1);
    return image.pixelColor((frame.bottomRight() - QPointF(4, 4)).toPoint());
  };
  const auto tint = [](QColor colour) {
    colour.setAlphaF(0.75f);
    return colour;
  };
  const std::vector<QColor> palette{app::VeskPalette::sapphire(), app::VeskPalette::emerald(),
                                    app::VeskPalette::amber(),    app::VeskPalette::amethyst(),
                                    app::VeskPalette::garnet(),   app::VeskPalette::gold(),
                                    app::VeskPalette::slate(),    app::VeskPalette::sapphire()};
  for (std::size_t i = 0; i < palette.size(); ++i) {
    // Over whatever lies behind the map the colour is blended; its hue stays the palette's.
    const QColor shown = colourOf(i);
    EXPECT_NEAR(shown.hsvHueF(), tint(palette[i]).hsvHueF(), 0.03) << "tile " << i;
  }
  EXPECT_EQ(colourOf(7), colourOf(0));
  app::VeskPalette::setAppearanceOverride(std::nullopt);
}

}  // namespace
}  // namespace morvantide::ui
