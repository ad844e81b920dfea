/*
 * Tests how fitTileLabel fits a folder's name and size into a tile of given room. The fake fonts
 * measure every character as 10 wide, so each expected label can be worked out by hand. The name
 * breaks only between words, and dots and hyphens also end words. It is elided after the last
 * whole word, and it is dropped rather than cut inside a word. The size goes below the name, else
 * beside it, else is left out whole.
 */
#include "ui/storage/tile_label.h"

#include <gtest/gtest.h>

namespace morvantide::ui {
namespace {

// Every character 10 wide: names 14 high a line, sizes 12, 2 between them.
const LabelFont kName{[](const QString& text) { return 10.0 * text.size(); }, 14};
const LabelFont kSize{[](const QString& text) { return 10.0 * text.size(); }, 12};
constexpr qreal kSpacing = 2;

// Worked heights: two name lines, the spacing and the size need 14 + 14 + 2 + 12 = 42, so 60 holds
// them all and 30 leaves out the size. "My Documents…" is 13 characters, exactly the 130 of room.
// "Trash" (50) and "4.2 GB" (60) take all of 110 between them, and the size is not placed beside
// there.
TEST(FitTileLabel, NeverCutsAWordAndShowsTheSizeWhereItFitsWhole) {
  struct Case {
    const char* why;
    QString name;
    QString size;
    QSizeF room;
    TileLabel expected;
  };
  const QString gb = QStringLiteral("4.2 GB");
  const QString longName = QStringLiteral("My Documents Folder");
  const Case cases[] = {
      {"room for all", QStringLiteral("Documents"), gb, {200, 60}, {{QStringLiteral("Documents")}, gb}},
      {"a word too long for the tile: no name rather than \"Docu…\", and the size alone",
       QStringLiteral("Documents"), gb, {80, 60}, {{}, gb}},
      {"a hidden name is one word", QStringLiteral(".cache"), gb, {50, 60}, {}},
      {"two lines broken between words", longName, gb, {130, 60},
       {{QStringLiteral("My Documents"), QStringLiteral("Folder")}, gb}},
      {"two lines, no room below them for the size", longName, gb, {130, 30},
       {{QStringLiteral("My Documents"), QStringLiteral("Folder")}, {}}},
      {"one line: elided after the last whole word", longName, gb, {130, 20}, {{QStringLiteral("My Documents…")}, {}}},
      {"a second line that holds no whole word: one elided line", longName, gb, {60, 60},
       {{QStringLiteral("My…")}, gb}},
      {"dots end words inside a name", QStringLiteral("org.gnome.Maps"), gb, {100, 16},
       {{QStringLiteral("org.gnome…")}, {}}},
      {"so do hyphens", QStringLiteral("my-long-project"), gb, {80, 16}, {{QStringLiteral("my-long…")}, {}}},
      {"a size too wide is left out whole", QStringLiteral("Music"), QStringLiteral("1,023.5 MB"), {60, 60},
       {{QStringLiteral("Music")}, {}}},
      {"too low for the size below the name: beside it", QStringLiteral("Trash"), gb, {200, 20},
       {{QStringLiteral("Trash")}, gb, true}},
      {"too low below and too narrow beside: the name alone", QStringLiteral("Trash"), gb, {110, 20},
       {{QStringLiteral("Trash")}, {}}},
      {"not high enough for a line of the name: the size alone", QStringLiteral("Music"), gb, {200, 13}, {{}, gb}},
      {"not high enough for the size either", QStringLiteral("Music"), gb, {200, 11}, {}},
      {"no width", QStringLiteral("Music"), gb, {0, 60}, {}},
  };
  // Each field is compared on its own, with the case's reason attached to every failure.
  for (const auto& c : cases) {
    const TileLabel label = fitTileLabel(c.name, c.size, c.room, kName, kSize, kSpacing);
    EXPECT_EQ(label.nameLines, c.expected.nameLines) << c.why;
    EXPECT_EQ(label.size, c.expected.size) << c.why;
    EXPECT_EQ(label.sizeBeside, c.expected.sizeBeside) << c.why;
  }
}

}  // namespace
}  // namespace morvantide::ui
