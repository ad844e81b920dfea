/*
 * Tests TreemapLayout, which splits an area among folders in proportion to their sizes. The
 * largest folder takes its share along the longer side, and the rest are laid out in what is left.
 * Fixed cases check exact rectangles and the areas that give no tiles at all. A seeded random test
 * checks bounds, proportional areas and distinct ids over many inputs. The last test checks the
 * frame each tile is drawn in.
 */
#include "ui/storage/treemap_layout.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <string>

namespace morvantide::ui {
namespace {

// Folders named "f0", "f1", ... with the given sizes, in that order.
std::vector<engine::FolderSize> folders(const std::vector<std::int64_t>& sizes) {
  std::vector<engine::FolderSize> result;
  for (std::size_t i = 0; i < sizes.size(); ++i) result.emplace_back("/home/bob/f" + std::to_string(i), sizes[i]);
  return result;
}

// Spells out a rectangle's position and size for the failure messages below.
std::string describe(const QRectF& r) {
  return "(" + std::to_string(r.x()) + ", " + std::to_string(r.y()) + ", " + std::to_string(r.width()) + ", " +
         std::to_string(r.height()) + ")";
}

struct LayoutCase {
  const char* what;
  std::vector<std::int64_t> sizes;
  QSizeF area;
  // The tiles in emission order: which input folder, and where.
  std::vector<std::pair<std::size_t, QRectF>> tiles;
};

// In the worked example the 400 by 300 area is wider than tall, so 60 of 100 takes 240 of the
// width at full height. The 160 by 300 rest is taller, so 30 and 10 split its height into 225 and
// 75. An area must exceed 1 on each side and be a number, or no tiles come out.
TEST(TreemapLayout, TilesFollowTheSliceAndDiceSplit) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  // With four equal folders in 400 by 400, the first takes a 100-wide column. The second takes a
  // 400/3-high row of the 300 by 400 rest, and the last two halve the 300 by 800/3 remainder into
  // 150-wide columns.
  const std::vector<LayoutCase> cases{
      {"the worked example", {60, 30, 10}, {400, 300},
       {{0, {0, 0, 240, 300}}, {1, {240, 0, 160, 225}}, {2, {240, 225, 160, 75}}}},
      {"input in any order is taken largest first", {10, 60, 30}, {400, 300},
       {{1, {0, 0, 240, 300}}, {2, {240, 0, 160, 225}}, {0, {240, 225, 160, 75}}}},
      {"one folder fills the area", {7}, {400, 300}, {{0, {0, 0, 400, 300}}}},
      {"just over 1 on each side is enough", {7}, {1.5, 1.5}, {{0, {0, 0, 1.5, 1.5}}}},
      {"a square area starts with a column", {1, 1}, {200, 200}, {{0, {0, 0, 100, 200}}, {1, {100, 0, 100, 200}}}},
      {"a tall area starts with a row", {3, 1}, {100, 300}, {{0, {0, 0, 100, 225}}, {1, {0, 225, 100, 75}}}},
      {"equal sizes keep their order", {5, 5, 5, 5}, {400, 400},
       {{0, {0, 0, 100, 400}}, {1, {100, 0, 300, 400.0 / 3}}, {2, {100, 400.0 / 3, 150, 800.0 / 3}},
        {3, {250, 400.0 / 3, 150, 800.0 / 3}}}},
      {"sizes of 0 or less weigh 1 byte", {0, -5}, {100, 100}, {{0, {0, 0, 50, 100}}, {1, {50, 0, 50, 100}}}},
      {"no folders", {}, {400, 300}, {}},
      {"1 wide", {7}, {1, 300}, {}},
      {"1 high", {7}, {300, 1}, {}},
      {"empty", {7}, {0, 0}, {}},
      {"negative", {7}, {-400, 300}, {}},
      {"not a number", {7}, {nan, 300}, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const auto input = folders(c.sizes);
    // Tiles are matched to input folders by url, since emission order can differ from input order.
    const auto tiles = TreemapLayout::tiles(input, c.area);
    ASSERT_EQ(tiles.size(), c.tiles.size());
    for (std::size_t i = 0; i < tiles.size(); ++i) {
      EXPECT_EQ(tiles[i].folder.url, input[c.tiles[i].first].url) << "tile " << i;
      const QRectF& want = c.tiles[i].second;
      EXPECT_NEAR(tiles[i].rect.x(), want.x(), 1e-9) << describe(tiles[i].rect) << " wanted " << describe(want);
      EXPECT_NEAR(tiles[i].rect.y(), want.y(), 1e-9) << describe(tiles[i].rect) << " wanted " << describe(want);
      EXPECT_NEAR(tiles[i].rect.width(), want.width(), 1e-9) << describe(tiles[i].rect);
      EXPECT_NEAR(tiles[i].rect.height(), want.height(), 1e-9) << describe(tiles[i].rect);
    }
  }
}

TEST(TreemapLayout, TilesStayInsideTheAreaWithAreasInProportionToSizes) {
  std::mt19937_64 random(7);
  std::uniform_int_distribution<std::int64_t> size(1, 400'000'000'000);
  std::uniform_real_distribution<double> side(2, 1600);
  for (int round = 0; round < 200; ++round) {
    // Rounds cycle through 1 to 12 folders. In every third round sizes are shifted right by up to
    // 37 bits, which can bring them down to 0.
    std::vector<std::int64_t> sizes(1 + round % 12);
    // Some rounds mix very small folders with very large ones.
    for (auto& s : sizes) s = round % 3 == 0 ? size(random) >> (size(random) % 38) : size(random);
    const QSizeF area(side(random), side(random));
    const auto tiles = TreemapLayout::tiles(folders(sizes), area);
    ASSERT_EQ(tiles.size(), sizes.size());
    // A folder of 0 bytes weighs 1.
    const auto weight = [](std::int64_t s) { return static_cast<double>(std::max<std::int64_t>(s, 1)); };
    double total = 0;
    for (const auto s : sizes) total += weight(s);
    const QRectF bounds(QPointF(0, 0), area);
    std::vector<Uuid> ids;
    for (const auto& tile : tiles) {
      EXPECT_GE(tile.rect.width(), 0);
      EXPECT_GE(tile.rect.height(), 0);
      EXPECT_GE(tile.rect.left(), -1e-9);
      EXPECT_GE(tile.rect.top(), -1e-9);
      EXPECT_LE(tile.rect.right(), bounds.right() + 1e-9);
      EXPECT_LE(tile.rect.bottom(), bounds.bottom() + 1e-9);
      const double wanted = weight(tile.folder.sizeBytes) / total * area.width() * area.height();
      // Each tile's area may differ from its share of the whole area by at most 1 square unit.
      EXPECT_NEAR(tile.rect.width() * tile.rect.height(), wanted, 1.0) << tile.folder.url;
      ids.push_back(tile.id);
    }
    std::sort(ids.begin(), ids.end());
    // After sorting, unique returns the end only when no two ids are equal.
    EXPECT_EQ(std::unique(ids.begin(), ids.end()), ids.end()) << "every tile has its own id";
  }
}

// The drawn frame is the tile's rectangle inset by 1 on every side, so 240 by 300 at the origin is
// drawn at 1,1 with 238 by 298. A tile 2 wide gets no frame. Neither does the 1-byte folder beside
// a million bytes, whose share of the width is about 0.0004.
TEST(TreemapLayout, TilesAreDrawnOneInsideTheirRectanglesAndTooSmallOnesAreSkipped) {
  const auto tiles = TreemapLayout::tiles(folders({60, 30, 10}), {400, 300});
  ASSERT_EQ(tiles.size(), 3u);
  EXPECT_EQ(TreemapLayout::drawnFrame(tiles[0]), QRectF(1, 1, 238, 298));
  EXPECT_EQ(TreemapLayout::drawnFrame(tiles[1]), QRectF(241, 1, 158, 223));
  EXPECT_EQ(TreemapLayout::drawnFrame(tiles[2]), QRectF(241, 226, 158, 73));

  const auto thin = TreemapLayout::tiles(folders({1'000'000, 1}), {400, 300});
  ASSERT_EQ(thin.size(), 2u);
  EXPECT_TRUE(TreemapLayout::drawnFrame(thin[0]));
  EXPECT_FALSE(TreemapLayout::drawnFrame(thin[1])) << describe(thin[1].rect);
  EXPECT_FALSE(TreemapLayout::drawnFrame(TreemapTile(folders({1}).front(), {0, 0, 2, 50})));
}

}  // namespace
}  // namespace morvantide::ui
