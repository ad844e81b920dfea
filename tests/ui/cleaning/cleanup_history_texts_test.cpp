/*
 * Checks the two pure helpers of the cleanup history screen: the symbol and tint chosen for an
 * entry's stored source label, and the file name suggested for an export of a given day.
 */
#include "ui/cleaning/cleanup_history_texts.h"

#include <gtest/gtest.h>

namespace morvantide::ui {
namespace {

using engine::PaletteColor;

TEST(HistorySource, LabelsMatchExactlyAndEveryOtherTakesTheClockInSlate) {
  struct Case {
    std::string_view label;
    std::string_view symbol;
    PaletteColor tint;
  };
  // Matching is exact, so a change of case, a trailing space or an empty label falls back to the
  // slate clock; several finders share emerald with Deep Clean.
  const Case cases[] = {
      {"Smart Clean", "wand.and.stars", PaletteColor::gold},
      {"Deep Clean", "bolt.shield", PaletteColor::emerald},
      {"App Uninstaller", "trash.square", PaletteColor::sapphire},
      {"Large File Finder", "doc.badge.gearshape", PaletteColor::emerald},
      {"Duplicate Finder", "doc.on.doc", PaletteColor::emerald},
      {"Smart Scan", "clock.arrow.circlepath", PaletteColor::slate},
      {"Menu Bar Quick Clean", "clock.arrow.circlepath", PaletteColor::slate},
      {"deep clean", "clock.arrow.circlepath", PaletteColor::slate},
      {"Smart Clean ", "clock.arrow.circlepath", PaletteColor::slate},
      {"", "clock.arrow.circlepath", PaletteColor::slate},
  };
  for (const auto& c : cases) {
    const auto source = historySource(c.label);
    EXPECT_EQ(source.symbol, c.symbol) << c.label;
    EXPECT_EQ(source.tint, c.tint) << c.label;
  }
}

TEST(HistoryExportFileName, IsIsoDatedWithLeadingZeros) {
  std::tm day{};
  // std::tm counts years from 1900 and months from 0; the expected name pads month and day to two
  // digits.
  day.tm_year = 2026 - 1900;
  day.tm_mon = 0;
  day.tm_mday = 5;
  EXPECT_EQ(historyExportFileName(day), QStringLiteral("Morvantide-History-2026-01-05.tsv"));
}

}  // namespace
}  // namespace morvantide::ui
