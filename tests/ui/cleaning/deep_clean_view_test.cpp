/*
 * Tests for DeepCleanView, driven through the shared cleaning fixture, its scripted junk backend
 * and a probe that reads the screen's widgets. Each test first loads the backend with items,
 * blocks, refused moves or changed files, then creates the screen, which starts its scan at once.
 * It then waits for the scan, or holds it with Held to read the busy state, and acts by clicks and
 * ticks. Checks cover the rows, labels, the scan flags the backend recorded, the coordinator's
 * kept scans and the history entries. Anything a scan or move must see has to be set on the
 * backend before the screen is shown.
 */
#include "ui/cleaning/deep_clean_view.h"

#include <gtest/gtest.h>

#include <memory>

#include "platform/defaults_keys.h"
#include "support/temp_dir.h"
#include "ui/cleaning/cleaning_screen_fixture.h"
#include "ui/cleaning/junk_clean_test_support.h"

namespace morvantide::ui {
namespace {

using engine::CleanableItem;
using engine::CleanCategory;
using morvantide::testing::Held;
using morvantide::testing::processEvents;
using morvantide::testing::ScriptedJunkBackend;
using morvantide::testing::waitUntil;
using testing::JunkCleanProbe;
using Names = std::vector<std::string>;
using Flags = ScriptedJunkBackend::Flags;

// gtest builds a fresh fixture for each TEST_F, so backend items, defaults and history never carry
// over between tests.
class DeepCleanViewTest : public ::testing::Test {
 protected:
  // Only the path, category and reported size are set; no file is written, so such an item has no
  // readable modification date unless a test writes one.
  CleanableItem item(const std::string& relative, std::int64_t bytes, CleanCategory category) {
    return CleanableItem(fixture.home() / relative, category, bytes);
  }
  // The caller owns the screen; resetting the pointer is how a test leaves it.
  std::unique_ptr<DeepCleanView> show() { return testing::showScreen<DeepCleanView>(fixture); }

  morvantide::testing::CleaningScreenFixture fixture;
};

// The kept scan below is one the deep screen must ignore, and safe mode is on, yet the hour-old
// item must still be listed.
TEST_F(DeepCleanViewTest, ScansDeepAndAfreshAndListsEverythingFoundWithoutTheSafeModeFilter) {
  // Safe mode on, a file changed an hour ago, and a deep scan kept from a moment ago.
  ASSERT_TRUE(fixture.defaults().set(platform::defaults_keys::safeMode, true));
  const auto fresh = item("Library/Developer/Xcode/DerivedData/App-x", 22'000'000, CleanCategory::xcodeDerivedData);
  morvantide::testing::writeFile(fresh.url / "obj.o", "x");
  // The age is measured from the fixture environment's now, not the wall clock, so the item is one
  // hour old on every run.
  morvantide::testing::setModificationTime(fresh.url, fixture.app().environment().now() - std::chrono::hours(1));
  fixture.junk().setItems({fresh, item("Library/Caches/Cache.db", 6'000'000, CleanCategory::userCaches)});
  (void)fixture.coordinator().junkScan({.includeSystemWide = false, .includeDeep = true, .forceRefresh = false});

  // Scans are held until release(), so the scanning state and its busy label can be read before
  // any result arrives.
  Held held(fixture.junk(), &ScriptedJunkBackend::holdScans);
  auto view = show();
  JunkCleanProbe screen(*view);
  EXPECT_EQ(screen.text("busyLabel"), QStringLiteral("Scanning developer and package-manager caches\u2026"));
  held.release();
  ASSERT_TRUE(screen.waitForScanToEnd());

  // Each Flags pair is {includeSystemWide, includeDeep}. The first entry is the warm-up scan; the
  // second is the screen's own, which proves it scanned afresh instead of reading the kept result.
  EXPECT_EQ(fixture.junk().scans(), (std::vector<Flags>{{false, true}, {false, true}})) << "the kept scan is not read";
  EXPECT_EQ(screen.rows(), (Names{"App-x", "Cache.db"}));
  EXPECT_EQ(screen.text("screenTitle"), QStringLiteral("Deep Clean"));
  // The caches Deep Clean looks for where Linux keeps them.
  EXPECT_EQ(screen.text("screenSubtitle"),
            QStringLiteral("Yarn, Gradle, Cargo, Go, Composer, Android, VS Code, Cursor, ccache, clangd and JetBrains "
                           "caches."));
  EXPECT_EQ(screen.text("itemsFound"), QStringLiteral("2 items found"));
  // Deep Clean has no safe mode switch, which matches the unfiltered list above.
  EXPECT_EQ(view->findChild<QWidget*>(QStringLiteral("safeModeToggle")), nullptr);

  // "Rescan" is the same fresh scan.
  screen.click("rescanButton");
  ASSERT_TRUE(screen.waitForScanToEnd());
  // The earlier two scans plus one, so Rescan does not reuse the result just shown.
  EXPECT_EQ(fixture.junk().scans().size(), 3u);

  fixture.junk().setItems({});
  screen.click("rescanButton");
  ASSERT_TRUE(screen.waitForScanToEnd());
  // With no items the stack switches to the empty state, and its text is specific to Deep Clean.
  EXPECT_EQ(screen.state(), QStringLiteral("emptyState"));
  EXPECT_EQ(screen.text("emptyText"), QStringLiteral("No significant developer caches found."));
}

TEST_F(DeepCleanViewTest, ComingBackDuringAScanJoinsItAndTheLeftScanStoresNothing) {
  fixture.junk().setItems({item(".npm/_cacache", 7'000'000, CleanCategory::packageManagerCaches)});
  Held held(fixture.junk(), &ScriptedJunkBackend::holdScans);
  auto first = show();
  // Waiting for the scan to start makes the first screen the one that launched it before it is
  // destroyed.
  ASSERT_TRUE(fixture.junk().waitForScans(1));
  first.reset();
  auto second = show();
  // The second screen must attach to the running scan, so the coordinator counts one joined caller
  // and starts nothing new.
  ASSERT_TRUE(waitUntil([&] { return fixture.coordinator().joinedCallers() == 1; }));
  held.release();
  JunkCleanProbe screen(*second);
  ASSERT_TRUE(screen.waitForScanToEnd());
  EXPECT_EQ(screen.rows(), Names{"_cacache"});
  EXPECT_FALSE(second->wasStopped());
  EXPECT_EQ(fixture.junk().scans().size(), 1u) << "no second scan was started";

  // The screen that started the scan was left: its result was not kept for others.
  fixture.jobs().waitForIdle();
  (void)fixture.coordinator().junkScan({.includeSystemWide = false, .includeDeep = true, .forceRefresh = false});
  // A second backend scan proves the left screen's result was not kept. waitForIdle before it
  // ensures the abandoned job has finished.
  EXPECT_EQ(fixture.junk().scans().size(), 2u);
}

TEST_F(DeepCleanViewTest, ItemsAMoveCouldNotTakeStayTickedWithoutAWordAndTheHistoryHoldsTheRest) {
  const auto derived = item("Library/Developer/Xcode/DerivedData/App-x", 22'000'000, CleanCategory::xcodeDerivedData);
  const auto npm = item(".npm/_cacache", 7'000'000, CleanCategory::packageManagerCaches);
  const auto cache = item("Library/Caches/Cache.db", 6'000'000, CleanCategory::userCaches);
  fixture.junk().setItems({derived, npm, cache});
  // A blocked path is refused by the move with no reason given, unlike failMove below, so the
  // screen says nothing about it.
  fixture.junk().block(npm.url);
  auto view = show();
  JunkCleanProbe screen(*view);
  ASSERT_TRUE(screen.waitForScanToEnd());
  // Rows start ticked; this unticks Cache.db, so only App-x and _cacache are sent to the move.
  screen.tick("Cache.db");
  screen.click("moveToTrashButton");
  ASSERT_TRUE(waitUntil([&] { return !view->isCleaning(); }));

  EXPECT_EQ(screen.state(), QStringLiteral("resultsView"));
  // What is left is the refused _cacache and the unticked Cache.db. App-x was moved.
  EXPECT_EQ(screen.rows(), (Names{"_cacache", "Cache.db"}));
  EXPECT_TRUE(view->items()[0].isSelected);
  EXPECT_FALSE(view->findChild<QWidget*>(QStringLiteral("notMovedText"))->isVisible()) << "nothing is said of it";
  const auto entries = fixture.history().recentEntries();
  ASSERT_EQ(entries.size(), 1u);
  EXPECT_EQ(entries[0].source, "Deep Clean");
  EXPECT_EQ(entries[0].itemNames, Names{derived.url.string()});
  // Only App-x's 22 MB is recorded, not the refused 7 MB.
  EXPECT_EQ(entries[0].totalBytes, 22'000'000);
}

// A failure the user can act on is said, though the items a move could not take are not counted.
TEST_F(DeepCleanViewTest, AMoveThatFailedForAReasonInWordsSaysIt) {
  const auto derived = item("Library/Developer/Xcode/DerivedData/App-x", 22'000'000, CleanCategory::xcodeDerivedData);
  const auto npm = item(".npm/_cacache", 7'000'000, CleanCategory::packageManagerCaches);
  const auto cache = item("Library/Caches/Cache.db", 6'000'000, CleanCategory::userCaches);
  fixture.junk().setItems({derived, npm, cache});
  fixture.junk().failMove(derived.url, engine::MoveFailureReason::secondMount);
  // A failure with reason other carries no words. The label below counts only the second-mount
  // failure, yet history keeps both.
  fixture.junk().failMove(npm.url, engine::MoveFailureReason::other);
  auto view = show();
  JunkCleanProbe screen(*view);
  ASSERT_TRUE(screen.waitForScanToEnd());
  screen.click("moveToTrashButton");
  ASSERT_TRUE(waitUntil([&] { return !view->isCleaning(); }));

  EXPECT_EQ(screen.rows(), (Names{"App-x", "_cacache"}));
  EXPECT_TRUE(view->findChild<QWidget*>(QStringLiteral("notMovedText"))->isVisible());
  EXPECT_EQ(screen.text("notMovedText"),
            QStringLiteral("1 item could not be moved to Trash: it lies on a second mount of the same disk"));
  const auto entries = fixture.history().recentEntries();
  ASSERT_EQ(entries.size(), 1u);
  EXPECT_EQ(entries[0].failures, (std::vector<engine::CleanupFailure>{
                                     {derived.url.string(), engine::MoveFailureReason::secondMount},
                                     {npm.url.string(), engine::MoveFailureReason::other}}));
}

// Of the two items, pip is marked as changed since the scan, so the move skips it and only
// _cacache's 7 MB is freed.
TEST_F(DeepCleanViewTest, MovingEverythingShowsTheFreedBytesAndSuggestsSmartCleanFirst) {
  const auto changed = item(".cache/pip", 3'000'000, CleanCategory::packageManagerCaches);
  fixture.junk().setItems({item(".npm/_cacache", 7'000'000, CleanCategory::packageManagerCaches), changed});
  fixture.junk().changeSinceScan(changed.url);
  auto view = show();
  JunkCleanProbe screen(*view);
  ASSERT_TRUE(screen.waitForScanToEnd());
  screen.click("moveToTrashButton");
  ASSERT_TRUE(waitUntil([&] { return !view->isCleaning(); }));
  EXPECT_EQ(screen.state(), QStringLiteral("successState"));
  EXPECT_EQ(screen.text("freedText"), QStringLiteral("Freed 7 MB"));
  // What the move left is said under the figure, whole at every width.
  EXPECT_EQ(screen.text("skippedText"), QStringLiteral("Skipped 1 item (changed since the scan, or kept by safe mode)"));
  // Widths run from 760 to 1400 in steps of 40, checking every visible label other than elided
  // ones.
  testing::expectWholeAtEveryWidth(*view, "the done state");
  screen.click("whatsNextSmartClean");
  EXPECT_EQ(fixture.navigator().selection(), app::SidebarSection::smartClean);
}

}  // namespace
}  // namespace morvantide::ui
