/*
 * Checks the storage screens' texts against exact expected strings: progress labels and bar
 * fractions for the duplicate search, sentences built from counts and sizes, singular and plural
 * forms, and how a Trash entry's original folder is written. Each test calls the text functions
 * directly with plain numbers, so no screen, scanner or file system is involved.
 */
#include "ui/storage/storage_screen_texts.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace morvantide::ui::storage_texts {
namespace {

using Phase = engine::DuplicateScanProgress::Phase;

// The sizing phase has no known total, so its bar stays at 0. Hashing gives done over total, so 10
// of 40 reads 0.25, and 0 of 0 gives 0 rather than a division by zero.
TEST(StorageScreenTexts, TheDuplicateSearchsProgressLabelAndBar) {
  const struct {
    engine::DuplicateScanProgress progress;
    const char* label;
    double fraction;
  } cases[] = {
      {{Phase::sizing, 100, 0}, "Phase 1: sizing files (100 scanned)…", 0},
      {{Phase::sizing, 12300, 0}, "Phase 1: sizing files (12300 scanned)…", 0},
      {{Phase::hashing, 10, 40}, "Phase 2: hashing 10 of 40 candidates…", 0.25},
      {{Phase::hashing, 1000, 1000}, "Phase 2: hashing 1000 of 1000 candidates…", 1},
      {{Phase::hashing, 0, 0}, "Phase 2: hashing 0 of 0 candidates…", 0},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(progressLabel(c.progress), QString::fromUtf8(c.label));
    EXPECT_DOUBLE_EQ(progressFraction(c.progress), c.fraction) << c.label;
  }
}

// Sizes are written in 1000-based units: 6'000'000 bytes read as 6 MB and 1'200'000'000 as 1.2 GB.
// The second argument of shredResult counts failures, so 3 files with 1 failure read as 2 of 3
// shredded.
TEST(StorageScreenTexts, CountsAndSizesStandInTheirSentences) {
  EXPECT_EQ(groupHeader(3, 6'000'000), QStringLiteral("3 copies — 6 MB wasted"));
  EXPECT_EQ(wastedSummary(8'000'000, 2), QStringLiteral("8 MB wasted across 2 groups"));
  EXPECT_EQ(moveButtonLabel(3), QStringLiteral("Move 3 Duplicates to Trash"));
  EXPECT_EQ(moveConfirmationTitle(1500), QStringLiteral("Move 1500 Duplicates to Trash?"));
  EXPECT_EQ(moveProgressLabel(200, 1500), QStringLiteral("Moving 200 of 1500 duplicates to the Trash…"));
  EXPECT_EQ(agingBannerText({3, 1'200'000'000}),
            QStringLiteral("1.2 GB across 3 items has been sitting here for 30+ days, ready to reclaim whenever "
                           "you empty the Trash."));
  EXPECT_EQ(shredConfirmationTitle(1), QStringLiteral("Permanently shred 1 file?"));
  EXPECT_EQ(shredResult(3, 1), QStringLiteral("Shredded 2 of 3 files."));
}

// Only a count of exactly 1 takes the singular, and 0 takes the plural, as in 0 groups. The move
// button is the one text that drops its count at 0.
TEST(StorageScreenTexts, ACountOfOneTakesTheSingularAndEveryOtherCountThePlural) {
  const std::vector<std::pair<QString, QString>> cases{
      {wastedSummary(5000, 1), QStringLiteral("5 KB wasted across 1 group")},
      {wastedSummary(0, 0), QStringLiteral("0 bytes wasted across 0 groups")},
      // Nothing selected: the disabled button names no count.
      {moveButtonLabel(0), QStringLiteral("Move Duplicates to Trash")},
      {moveButtonLabel(1), QStringLiteral("Move 1 Duplicate to Trash")},
      {moveButtonLabel(2), QStringLiteral("Move 2 Duplicates to Trash")},
      {moveConfirmationTitle(1), QStringLiteral("Move 1 Duplicate to Trash?")},
      {moveProgressLabel(0, 1), QStringLiteral("Moving 0 of 1 duplicate to the Trash…")},
      {agingBannerText({1, 3000}),
       QStringLiteral("3 KB across 1 item has been sitting here for 30+ days, ready to reclaim whenever you empty "
                      "the Trash.")},
      {shredConfirmationTitle(2), QStringLiteral("Permanently shred 2 files?")},
      {shredResult(1, 0), QStringLiteral("Shredded 1 of 1 file.")},
      {shredResult(11, 0), QStringLiteral("Shredded 11 of 11 files.")},
  };
  for (const auto& [text, expected] : cases) EXPECT_EQ(text, expected);
}

}  // namespace
// The home folder becomes a tilde only as a whole leading path component. /home/bob2 starts with
// the same characters as /home/bob but stays spelled out, as does a path outside home.
TEST(StorageScreenTexts, TheFolderATrashEntryCameFromWritesTheHomeFolderAsATilde) {
  EXPECT_EQ(trashedFromText("/home/bob/Documents/Old", "/home/bob"), QStringLiteral("~/Documents/Old"));
  EXPECT_EQ(trashedFromText("/home/bob", "/home/bob"), QStringLiteral("~"));
  EXPECT_EQ(trashedFromText("/home/bob2/Documents", "/home/bob"), QStringLiteral("/home/bob2/Documents"));
  EXPECT_EQ(trashedFromText("/media/disk/Videos", "/home/bob"), QStringLiteral("/media/disk/Videos"));
}

}  // namespace morvantide::ui::storage_texts
