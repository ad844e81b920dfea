/*
 * Checks the text builders that the cleaning screens use, without any widget. Each test builds a
 * string or a list of cards from plain values and compares it with a literal. The areas covered
 * are count and size wording, failed moves grouped by reason, the smart scan's summary tiles with
 * their footer, and the figure cards built from a health snapshot. A change of wording in the
 * builders shows up here before it reaches a screen test.
 */
#include "ui/cleaning/cleaning_screen_texts.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace morvantide::ui {
namespace {

using engine::CleanableItem;
using engine::CleanCategory;
using engine::PaletteColor;
namespace texts = cleaning_texts;

TEST(CleaningScreenTexts, CountsTakeTheSingularForOneAndThePluralOtherwise) {
  // Sizes use decimal units: 6,000,000 reads "6 MB", 1,500,000,000 reads "1.5 GB", and 2048 reads
  // "2 KB". moveButtonLabel leaves out the size only when the count is zero, so one item of zero
  // bytes still says "0 bytes".
  const std::vector<std::pair<QString, QString>> cases{
      {texts::moveButtonLabel(0, 0), QStringLiteral("Move to Trash")},
      {texts::moveButtonLabel(1, 0), QStringLiteral("Move 0 bytes to Trash")},
      {texts::moveButtonLabel(2, 6'000'000), QStringLiteral("Move 6 MB to Trash")},
      {texts::itemsFoundText(1), QStringLiteral("1 item found")},
      {texts::itemsFoundText(0), QStringLiteral("0 items found")},
      {texts::itemsFoundText(2), QStringLiteral("2 items found")},
      {texts::notMovedText(1), QStringLiteral("1 item could not be moved to Trash")},
      {texts::notMovedText(3), QStringLiteral("3 items could not be moved to Trash")},
      {texts::cleanConfirmationText(2, 2048),
       QStringLiteral("This moves 2 items (2 KB) to the Trash. You can restore them until you empty the Trash.")},
      {texts::malwareText(2), QStringLiteral("2 suspicious launch items \u2014 review in Malware Scan")},
      {texts::freedText(1'500'000'000), QStringLiteral("Freed 1.5 GB")},
      {texts::movedText(0), QStringLiteral("Moved 0 bytes to the Trash.")},
      {texts::cleanConfirmationText(1, 2048),
       QStringLiteral("This moves 1 item (2 KB) to the Trash. You can restore it until you empty the Trash.")},
      {texts::malwareText(0), QStringLiteral("No suspicious launch items found")},
      {texts::malwareText(1), QStringLiteral("1 suspicious launch item \u2014 review in Malware Scan")},
      {texts::fixed("Tap Scan Everything to find reclaimable space across your Mac."),
       QStringLiteral("Click Scan Everything to find reclaimable space across your computer.")},
  };
  // Each pair is checked separately, so one wrong text does not hide the others.
  for (const auto& [text, expected] : cases) EXPECT_EQ(text, expected);
}

// Failed moves whose reason can be put in words are told apart from the rest, a text per reason.
TEST(CleaningScreenTexts, WhatAMoveLeftSaysWhyByReason) {
  using Reason = engine::MoveFailureReason;
  // notMoved is the total that failed; failures holds the reasons known for some of them, and may
  // be shorter than the total.
  const struct {
    std::size_t notMoved;
    std::vector<Reason> failures;
    QStringList expected;
  } cases[] = {
      {0, {}, {}},
      {2, {Reason::other}, {QStringLiteral("2 items could not be moved to Trash")}},
      {1, {Reason::diskFull}, {QStringLiteral("1 item could not be moved to Trash: the disk is full")}},
      {4,
       {Reason::secondMount, Reason::diskFull, Reason::diskFull},
       {QStringLiteral("2 items could not be moved to Trash: the disk is full"),
        QStringLiteral("1 item could not be moved to Trash: it lies on a second mount of the same disk"),
        QStringLiteral("1 item could not be moved to Trash")}},
  };
  // In the last case, the two diskFull failures come first as one line even though secondMount is
  // listed first. Then 4 − 3 = 1 item with no reason gets the plain line. The case {2, {other}}
  // shows that an "other" reason gets no wording of its own and is folded into the plain count.
  for (const auto& c : cases) EXPECT_EQ(texts::notMovedTexts(c.notMoved, c.failures), c.expected) << c.notMoved;
}

TEST(CleaningScreenTexts, TheSummaryCountsBrowserCachesTwiceAndNeverShowsTheLargeFilesBytes) {
  // The browserData item (9 MB) is counted in "Junk & caches" with the 6 MB app cache (2 items, 15
  // MB) and again in its own tile. The large files tile gives the count only, never the
  // 280,000,000 bytes.
  app::SmartScanResult result;
  result.junkItems = {CleanableItem("/h/Library/Caches/app", CleanCategory::userCaches, 6'000'000),
                      CleanableItem("/h/Library/Caches/Google", CleanCategory::browserData, 9'000'000)};
  result.mailItems = {CleanableItem("/h/Library/Mail/V10/a.pdf", CleanCategory::mailAttachments, 8'000'000)};
  result.largeFileCount = 2;
  result.largeFileBytes = 280'000'000;
  result.launchItemCount = 4;
  // 14:42 UTC is 15:42 in Berlin, where the tests run.
  result.scannedAt = std::chrono::system_clock::from_time_t(1736088120);

  // With true the tiles include "Mail attachments"; an empty download list still gets a tile,
  // reading "0 items · 0 bytes".
  const auto tiles = texts::summaryTiles(result, true);
  const std::vector<std::tuple<QString, std::string_view, PaletteColor, QString>> expected{
      {QStringLiteral("Junk & caches"), "trash", PaletteColor::emerald, QStringLiteral("2 items \u00b7 15 MB")},
      {QStringLiteral("Browser caches"), "globe", PaletteColor::sapphire, QStringLiteral("1 item \u00b7 9 MB")},
      {QStringLiteral("Mail attachments"), "envelope", PaletteColor::amethyst, QStringLiteral("1 item \u00b7 8 MB")},
      {QStringLiteral("Old Downloads"), "arrow.down.circle", PaletteColor::amber,
       QStringLiteral("0 items \u00b7 0 bytes")},
      {QStringLiteral("Large files"), "doc.badge.gearshape", PaletteColor::slate,
       QStringLiteral("2 files \u00b7 review in Large File Finder")},
  };
  ASSERT_EQ(tiles.size(), expected.size());
  for (std::size_t i = 0; i < tiles.size(); ++i) {
    const auto& [title, symbol, tint, detail] = expected[i];
    EXPECT_EQ(tiles[i].title, title);
    EXPECT_EQ(tiles[i].symbol, symbol);
    EXPECT_EQ(tiles[i].tint, tint);
    EXPECT_EQ(texts::tileDetail(tiles[i]), detail);
  }
  // The time is formatted in the locale passed in, here 12-hour with "PM". The trailing count is
  // launchItemCount, not the number of malware findings.
  EXPECT_EQ(texts::scanFooter(result, QLocale(QLocale::English, QLocale::UnitedStates)),
            QStringLiteral("Scanned 3:42 PM \u00b7 4 startup items"));
}

TEST(CleaningScreenTexts, TheFigureCardsShowTheBatteryOnlyWhenThereIsOneAndTheLargerJunkTotal) {
  services::SystemHealthSnapshot snapshot;
  snapshot.storageUsedFraction = 0.736;
  snapshot.storageFreeBytes = 120'000'000'000;
  snapshot.memoryUsedFraction = 0.999;
  snapshot.cpuUsageFraction = 0.05;
  snapshot.junkFilesBytes = 3'000'000;

  // Collects the titles only, so the order of the cards can be compared in one expectation.
  const auto titles = [](const std::vector<texts::StatCard>& cards) {
    std::vector<QString> out;
    for (const auto& card : cards) out.push_back(card.title);
    return out;
  };
  // The junk card shows the larger of the snapshot's junkFilesBytes (3 MB) and the total passed in
  // (1 MB). With false its subtitle reads "Home folder only".
  auto cards = texts::statCards(snapshot, 1'000'000, false);
  EXPECT_EQ(titles(cards), (std::vector<QString>{QStringLiteral("Storage Used"), QStringLiteral("Memory"),
                                                 QStringLiteral("CPU"), QStringLiteral("Junk Files Found")}));
  EXPECT_EQ(cards[0], (texts::StatCard{QStringLiteral("Storage Used"), QStringLiteral("73%"),
                                       QStringLiteral("120 GB free"), "internaldrive", PaletteColor::sapphire}));
  EXPECT_EQ(cards[1].value, QStringLiteral("99%")) << "truncated, never rounded up";
  EXPECT_EQ(cards[3], (texts::StatCard{QStringLiteral("Junk Files Found"), QStringLiteral("3 MB"),
                                       QStringLiteral("Home folder only"), "trash", PaletteColor::garnet}));

  // A smart scan that just raised the tray's total above the snapshot's shows the new total.
  snapshot.batteryFraction = 0.8;
  snapshot.isCharging = true;
  cards = texts::statCards(snapshot, 48'000'000, true);
  // A battery fraction adds a fifth card, placed at index 3 ahead of the junk card, which moves to
  // index 4.
  ASSERT_EQ(cards.size(), 5u);
  EXPECT_EQ(cards[3], (texts::StatCard{QStringLiteral("Battery"), QStringLiteral("80%"), QStringLiteral("Charging"),
                                       "battery.100", PaletteColor::emerald}));
  EXPECT_EQ(cards[4].value, QStringLiteral("48 MB"));
  // With true and a total of 48 MB above the snapshot's 3 MB, the value follows the total and the
  // subtitle changes.
  EXPECT_EQ(cards[4].subtitle, QStringLiteral("Home + system caches"));
  snapshot.isCharging = false;
  // A battery that is not charging has no subtitle at all, not an empty one.
  EXPECT_EQ(texts::statCards(snapshot, 0, false)[3].subtitle, std::nullopt);
}

}  // namespace
}  // namespace morvantide::ui
