#include "ui/storage/storage_screen_texts.h"

#include <gtest/gtest.h>

namespace morvantide::ui::storage_texts {
namespace {

using Phase = engine::DuplicateScanProgress::Phase;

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

TEST(StorageScreenTexts, CountsAndSizesStandInTheirSentences) {
  EXPECT_EQ(groupHeader(3, 6'000'000), QStringLiteral("3 copies — 6 MB wasted"));
  EXPECT_EQ(wastedSummary(8'000'000, 2), QStringLiteral("8 MB wasted across 2 groups"));
  EXPECT_EQ(moveButtonLabel(3), QStringLiteral("Move 3 Duplicates to Trash"));
  EXPECT_EQ(moveConfirmationTitle(1500), QStringLiteral("Move 1500 Duplicates to Trash?"));
  EXPECT_EQ(moveProgressLabel(200, 1500), QStringLiteral("Moving 200 of 1500 duplicates to the Trash…"));
  EXPECT_EQ(agingBannerText({3, 1'200'000'000}),
            QStringLiteral("1.2 GB across 3 item(s) has been sitting here for 30+ days, ready to reclaim whenever "
                           "you empty the Trash."));
  EXPECT_EQ(shredConfirmationTitle(1), QStringLiteral("Permanently shred 1 file(s)?"));
  EXPECT_EQ(shredResult(3, 1), QStringLiteral("Shredded 2 of 3 file(s)."));
}

}  // namespace
TEST(StorageScreenTexts, TheFolderATrashEntryCameFromWritesTheHomeFolderAsATilde) {
  EXPECT_EQ(trashedFromText("/home/bob/Documents/Old", "/home/bob"), QStringLiteral("~/Documents/Old"));
  EXPECT_EQ(trashedFromText("/home/bob", "/home/bob"), QStringLiteral("~"));
  EXPECT_EQ(trashedFromText("/home/bob2/Documents", "/home/bob"), QStringLiteral("/home/bob2/Documents"));
  EXPECT_EQ(trashedFromText("/media/disk/Videos", "/home/bob"), QStringLiteral("/media/disk/Videos"));
}

}  // namespace morvantide::ui::storage_texts
