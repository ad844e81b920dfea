/*
 * Tests for SmartCleanView, using the same fixture, scripted backend and probe as Deep Clean.
 * Items live under the fixture home's Library/Caches and get a real file only when a test writes
 * one with an age, which is what safe mode judges. Backend state (items, blocks, refused moves,
 * failed scans) and defaults are set before a screen is created, since creation starts a scan.
 * Held pauses scans or moves so a test can read the in-between state and act during it. The checks
 * read rows, labels, button state, recorded scan flags, moved items, history entries and the
 * navigator's selection.
 */
#include "ui/cleaning/smart_clean_view.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLabel>

#include <memory>

#include "app/kit/symbol_view.h"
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
using testing::namesOf;
using Names = std::vector<std::string>;
namespace keys = platform::defaults_keys;

// A fresh fixture per test keeps defaults, backend items and history from leaking between tests.
class SmartCleanViewTest : public ::testing::Test {
 protected:
  // An item under the fixture home's caches; its file exists only when a test writes it.
  CleanableItem item(const std::string& name, std::int64_t bytes, CleanCategory category = CleanCategory::userCaches) {
    // Items share one folder, so each test's names must differ.
    return CleanableItem(fixture.home() / "Library/Caches" / name, category, bytes);
  }
  // Writes the item's file, last modified `age` before the fixture's now.
  void writeAged(const CleanableItem& item, std::chrono::hours age) {
    // The content is a single byte; only the modification time matters to safe mode.
    morvantide::testing::writeFile(item.url, "x");
    morvantide::testing::setModificationTime(item.url, fixture.app().environment().now() - age);
  }
  std::unique_ptr<SmartCleanView> show() { return testing::showScreen<SmartCleanView>(fixture); }

  morvantide::testing::CleaningScreenFixture fixture;
};

TEST_F(SmartCleanViewTest, ScansThenListsTheResultWithItsTotalAndTheMoveButtonFollowsTheTicks) {
  // The sizes add to 12 + 3 + 6 = 21 MB, the total and move button figure checked below. The
  // expected row order differs from the order given here.
  fixture.junk().setItems({item("artwork.cache", 12'000'000), item("editor.log", 3'000'000, CleanCategory::userLogs),
                           item("Cache.db", 6'000'000)});
  Held held(fixture.junk(), &ScriptedJunkBackend::holdScans);
  auto view = show();
  JunkCleanProbe screen(*view);
  EXPECT_EQ(screen.state(), QStringLiteral("scanningView"));
  EXPECT_EQ(screen.text("busyLabel"), QStringLiteral("Scanning your home folder for caches and logs\u2026"));
  // Rescan stays disabled while a scan runs.
  EXPECT_FALSE(screen.button("rescanButton")->isEnabled());
  held.release();
  ASSERT_TRUE(screen.waitForScanToEnd());

  // One scan with {includeSystemWide, includeDeep} both false: Smart Clean scans home only and not
  // deep.
  EXPECT_EQ(fixture.junk().scans(), (std::vector<ScriptedJunkBackend::Flags>{{false, false}}));
  EXPECT_EQ(screen.state(), QStringLiteral("resultsView"));
  EXPECT_EQ(screen.text("screenTitle"), QStringLiteral("Smart Clean"));
  EXPECT_EQ(screen.text("totalBytes"), QStringLiteral("21 MB"));
  EXPECT_EQ(screen.text("itemsFound"), QStringLiteral("3 items found"));
  EXPECT_EQ(screen.rows(), (Names{"artwork.cache", "Cache.db", "editor.log"}));
  EXPECT_EQ(screen.button("moveToTrashButton")->text(), QStringLiteral("Move 21 MB to Trash"));
  EXPECT_FALSE(view->findChild<QWidget*>(QStringLiteral("notMovedText"))->isVisible());

  screen.tick("artwork.cache");
  // Unticking artwork.cache leaves 21 − 12 = 9 MB.
  EXPECT_EQ(screen.button("moveToTrashButton")->text(), QStringLiteral("Move 9 MB to Trash"));
  screen.tick("Cache.db");
  screen.tick("editor.log");
  // With nothing ticked, the button drops its figure and is disabled.
  EXPECT_EQ(screen.button("moveToTrashButton")->text(), QStringLiteral("Move to Trash"));
  EXPECT_FALSE(screen.button("moveToTrashButton")->isEnabled());
  EXPECT_TRUE(screen.button("rescanButton")->isEnabled());
}

TEST_F(SmartCleanViewTest, TheScopeAndTheScanFollowTheSettingOnlyWhileAccessIsGranted) {
  struct Case {
    bool setting;
    bool granted;
    bool systemWide;
    const char* scope;
  };
  // System-wide scanning and its subtitle need both the setting and granted access. Either one
  // false gives the home-only text.
  const Case cases[] = {
      {false, true, false, "Scanning your home folder only \u2014 caches, logs, and developer build artifacts."},
      {true, false, false, "Scanning your home folder only \u2014 caches, logs, and developer build artifacts."},
      {true, true, true, "Home folder + shared system caches and logs."},
  };
  fixture.junk().setItems({item("Cache.db", 6'000'000)});
  for (const auto& c : cases) {
    ASSERT_TRUE(fixture.defaults().set(keys::fullDiskAccessEnabled, c.setting));
    fixture.probe().setGranted(c.granted);
    const auto scans = fixture.junk().scans().size();
    // The screen is never shown; constructing it alone is enough to start a scan.
    auto view = std::make_unique<SmartCleanView>(fixture.services(), fixture.navigator());
    JunkCleanProbe screen(*view);
    ASSERT_TRUE(screen.waitForScanToEnd());
    screen.click("rescanButton");  // a fresh scan, whatever the first one was served
    ASSERT_TRUE(screen.waitForScanToEnd());
    // back() is the Rescan's own scan, so these flags come from the current case and not from a
    // kept result.
    EXPECT_EQ(fixture.junk().scans().back().includeSystemWide, c.systemWide) << c.scope;
    EXPECT_GT(fixture.junk().scans().size(), scans);
    EXPECT_EQ(screen.text("screenSubtitle").toStdString(), c.scope);
  }
}

// The header said "your home folder only" while the scan cleaned a cache folder on another disk.
TEST_F(SmartCleanViewTest, TheHeaderNamesTheFoldersItCleansOutsideTheHomeFolder) {
  fixture.junk().setItems({item("Cache.db", 6'000'000)});
  auto services = fixture.services();
  // The services copy gets one cache folder whose path resolves elsewhere; the header must name
  // both paths.
  services.foldersElsewhere = [] {
    return std::vector<engine::ElsewhereFolder>{
        {engine::BaseFolder::cache, "/home/bob/.cache", "/mnt/fast/cache"}};
  };
  SmartCleanView view(services, fixture.navigator());
  JunkCleanProbe screen(view);
  ASSERT_TRUE(screen.waitForScanToEnd());
  // The subtitle is polled, since the test allows it to be set after the scan ends.
  EXPECT_TRUE(waitUntil([&] {
    return screen.text("screenSubtitle") ==
           QStringLiteral("Scanning your home folder and your cache folder /home/bob/.cache (at /mnt/fast/cache) "
                          "\u2014 caches, logs, and developer build artifacts.");
  })) << screen.text("screenSubtitle").toStdString();
}

TEST_F(SmartCleanViewTest, AScanYoungerThanFiveMinutesIsListedAtOnceAndRescanScansAfresh) {
  fixture.junk().setItems({item("Cache.db", 6'000'000)});
  (void)fixture.coordinator().junkScan({.includeSystemWide = false, .includeDeep = false, .forceRefresh = false});
  ASSERT_EQ(fixture.junk().scans().size(), 1u);

  auto view = show();
  JunkCleanProbe screen(*view);
  ASSERT_TRUE(screen.waitForScanToEnd());
  EXPECT_EQ(screen.rows(), Names{"Cache.db"});
  // Still one backend scan: the screen listed the kept result without scanning.
  EXPECT_EQ(fixture.junk().scans().size(), 1u) << "the kept scan answered";

  screen.click("rescanButton");
  ASSERT_TRUE(screen.waitForScanToEnd());
  // Rescan always reaches the backend.
  EXPECT_EQ(fixture.junk().scans().size(), 2u);
}

TEST_F(SmartCleanViewTest, SafeModeLeavesOutRecentFilesAlsoFromAStoppedScan) {
  const auto recent = item("recent.cache", 5'000'000);
  const auto old = item("old.cache", 4'000'000);
  const auto unreadable = item("gone.cache", 3'000'000);  // no file: its date cannot be read
  // Two hours old falls inside safe mode's 24-hour window; 48 hours falls outside.
  writeAged(recent, std::chrono::hours(2));
  writeAged(old, std::chrono::hours(48));
  struct Case {
    const char* what;
    bool safeMode;
    bool stop;
    std::vector<CleanableItem> found;
    Names listed;
    const char* emptyText;
  };
  // gone.cache has no file, yet it is listed with safe mode on, so an unreadable date does not
  // count as recent. The last two cases tell nothing found apart from stopped before anything was
  // found.
  const std::vector<Case> cases{
      {"safe mode on", true, false, {recent, old, unreadable}, {"old.cache", "gone.cache"}, nullptr},
      {"safe mode off", false, false, {recent, old, unreadable}, {"recent.cache", "old.cache", "gone.cache"}, nullptr},
      {"stopped, safe mode on", true, true, {recent, old}, {"old.cache"}, nullptr},
      {"only recent files", true, false, {recent}, {}, "Nothing significant found to clean right now."},
      {"stopped with nothing", true, true, {}, {}, "Scan stopped before anything was found."},
  };
  for (const auto& c : cases) {
    ASSERT_TRUE(fixture.defaults().set(keys::safeMode, c.safeMode));
    fixture.junk().setItems(c.found);
    // Dropping the kept result makes each case run its own scan instead of reusing the previous
    // case's result.
    fixture.coordinator().invalidateJunkCache();
    Held held(fixture.junk(), &ScriptedJunkBackend::holdScans);
    const auto scans = fixture.junk().scans().size();
    auto view = show();
    JunkCleanProbe screen(*view);
    // The stop click must come after this case's scan has started.
    ASSERT_TRUE(fixture.junk().waitForScans(scans + 1)) << c.what;
    if (c.stop) {
      screen.click("stopButton");
      processEvents();
      // After Stop the screen stays in scanning until the held scan returns. The partial result is
      // then still filtered by safe mode.
      EXPECT_EQ(screen.state(), QStringLiteral("scanningView")) << "a stopped scan is awaited: " << c.what;
    }
    held.release();
    ASSERT_TRUE(screen.waitForScanToEnd()) << c.what;
    EXPECT_EQ(view->wasStopped(), c.stop) << c.what;
    EXPECT_EQ(screen.rows(), c.listed) << c.what;
    if (c.emptyText != nullptr) {
      EXPECT_EQ(screen.state(), QStringLiteral("emptyState")) << c.what;
      EXPECT_EQ(screen.text("emptyText").toStdString(), c.emptyText);
      // The empty state shows the stopped symbol only for a stopped scan and the nothing-found
      // symbol otherwise.
      EXPECT_EQ(view->findChild<app::SymbolView*>(QStringLiteral("stoppedSymbol"))->isVisible(), c.stop) << c.what;
      EXPECT_EQ(view->findChild<app::SymbolView*>(QStringLiteral("nothingFoundSymbol"))->isVisible(), !c.stop);
    }
  }
}

// Everything found was modified today: the empty state does not stop at "Nothing significant
// found" but says what safe mode held back, and its switch lists it.
TEST_F(SmartCleanViewTest, WhenSafeModeHoldsEverythingBackTheEmptyStateSaysHowMuchAndOffersItsSwitch) {
  // 600 + 190 = 790 MB, and both files are inside 24 hours, so safe mode holds everything back.
  const auto thumbnails = item("thumbnails", 600'000'000);
  const auto chat = item("chat.cache", 190'000'000);
  writeAged(thumbnails, std::chrono::hours(1));
  writeAged(chat, std::chrono::hours(3));
  ASSERT_TRUE(fixture.defaults().set(keys::safeMode, true));
  fixture.junk().setItems({thumbnails, chat});
  auto view = show();
  JunkCleanProbe screen(*view);
  ASSERT_TRUE(screen.waitForScanToEnd());
  EXPECT_EQ(screen.state(), QStringLiteral("emptyState"));
  EXPECT_EQ(screen.text("emptyText"), QStringLiteral("Nothing significant found to clean right now."));
  auto* heldBack = view->findChild<QLabel*>(QStringLiteral("heldBackText"));
  ASSERT_NE(heldBack, nullptr);
  EXPECT_TRUE(heldBack->isVisible());
  EXPECT_EQ(heldBack->text(), QStringLiteral("Safe mode held back 2 items (790 MB) modified in the last 24 hours."));
  auto* toggle = view->findChild<QCheckBox*>(QStringLiteral("emptySafeModeToggle"));
  ASSERT_NE(toggle, nullptr);
  ASSERT_TRUE(toggle->isVisible());
  EXPECT_TRUE(toggle->isChecked());

  // Turning the switch off stores the setting and rescans, and the held-back items are then
  // listed.
  toggle->click();
  EXPECT_FALSE(fixture.defaults().boolValue(keys::safeMode));
  ASSERT_TRUE(waitUntil([&] { return !view->isScanning() && screen.state() == QStringLiteral("resultsView"); }));
  EXPECT_EQ(screen.rows(), (Names{"thumbnails", "chat.cache"}));

  // Nothing held back, nothing said of it.
  fixture.junk().setItems({});
  // heldBack and toggle are the same widgets as before; they are hidden, not removed, when nothing
  // is held back.
  screen.click("rescanButton");
  ASSERT_TRUE(screen.waitForScanToEnd());
  EXPECT_EQ(screen.state(), QStringLiteral("emptyState"));
  EXPECT_FALSE(heldBack->isVisible());
  EXPECT_FALSE(toggle->isVisible());
}

TEST_F(SmartCleanViewTest, AScanThatFailsSaysWhatFailedAndShowsNoAllClear) {
  fixture.junk().setItems({item("artwork.cache", 12'000'000)});
  // Every scan now fails with this message, which the empty state repeats after "The scan
  // failed:".
  fixture.junk().failScans("the cache folder could not be listed");
  auto view = show();
  JunkCleanProbe screen(*view);
  ASSERT_TRUE(screen.waitForScanToEnd());
  EXPECT_EQ(screen.state(), QStringLiteral("emptyState"));
  EXPECT_EQ(screen.text("emptyText"), QStringLiteral("The scan failed: the cache folder could not be listed"));
  // A failed scan shows the stopped symbol, not the all-clear.
  EXPECT_TRUE(view->findChild<app::SymbolView*>(QStringLiteral("stoppedSymbol"))->isVisible());
  EXPECT_FALSE(view->findChild<app::SymbolView*>(QStringLiteral("nothingFoundSymbol"))->isVisible());

  // nullopt lets scans succeed again.
  fixture.junk().failScans(std::nullopt);
  screen.click("rescanButton");
  ASSERT_TRUE(screen.waitForScanToEnd());
  EXPECT_EQ(screen.rows(), (Names{"artwork.cache"}));
}

TEST_F(SmartCleanViewTest, TheSafeModeSwitchStoresTheSettingAndLeavesTheListUntilTheNextScan) {
  const auto recent = item("recent.cache", 5'000'000);
  writeAged(recent, std::chrono::hours(2));
  ASSERT_TRUE(fixture.defaults().set(keys::safeMode, false));
  fixture.junk().setItems({recent});
  auto view = show();
  JunkCleanProbe screen(*view);
  ASSERT_TRUE(screen.waitForScanToEnd());
  auto* toggle = view->findChild<QCheckBox*>(QStringLiteral("safeModeToggle"));
  EXPECT_EQ(toggle->text(), QStringLiteral("Safe mode (skip files modified in the last 24 hours)"));
  EXPECT_FALSE(toggle->isChecked());

  // The click only stores the setting; the current list is not filtered again.
  toggle->click();
  EXPECT_TRUE(fixture.defaults().boolValue(keys::safeMode));
  EXPECT_EQ(screen.rows(), Names{"recent.cache"}) << "not filtered again until the next scan";
  // A change made elsewhere (the Settings window) shows here too.
  ASSERT_TRUE(fixture.defaults().set(keys::safeMode, false));
  // The switch follows a setting changed in defaults, polled until it unticks.
  ASSERT_TRUE(waitUntil([&] { return !toggle->isChecked(); }));
}

TEST_F(SmartCleanViewTest, AMoveTakesTheTickedItemsKeepsExactlyTheRowsNotMovedAndCountsThem) {
  const auto a = item("a.cache", 4'000'000);
  const auto b = item("b.cache", 3'000'000);
  const auto c = item("c.cache", 2'000'000);
  const auto d = item("d.cache", 1'000'000);
  fixture.junk().setItems({a, b, c, d});
  // b.cache is refused without a reason.
  fixture.junk().block(b.url);
  auto view = show();
  JunkCleanProbe screen(*view);
  ASSERT_TRUE(screen.waitForScanToEnd());
  // c.cache is unticked, so a, b and d go to the move.
  screen.tick("c.cache");

  Held moves(fixture.junk(), &ScriptedJunkBackend::holdMoves);
  screen.click("moveToTrashButton");
  // The move is held after it starts, so the in-progress state can be checked.
  ASSERT_TRUE(fixture.junk().waitForMoves(1));
  EXPECT_TRUE(view->isCleaning());
  EXPECT_EQ(screen.state(), QStringLiteral("resultsView")) << "the list stays while the move runs";
  EXPECT_FALSE(screen.button("moveToTrashButton")->isEnabled());
  EXPECT_FALSE(screen.button("rescanButton")->isEnabled());
  // Ticks stay usable: unticking a row that is being moved does not keep it listed.
  screen.tick("a.cache");
  moves.release();
  ASSERT_TRUE(waitUntil([&] { return !view->isCleaning(); }));

  EXPECT_EQ(screen.state(), QStringLiteral("resultsView"));
  // What stays is b.cache, refused, and c.cache, unticked. a and d were moved.
  EXPECT_EQ(screen.rows(), (Names{"b.cache", "c.cache"}));
  EXPECT_TRUE(view->items()[0].isSelected) << "the refused item stays ticked for the next try";
  EXPECT_FALSE(view->items()[1].isSelected);
  EXPECT_EQ(namesOf(view->failedItems()), Names{"b.cache"});
  EXPECT_TRUE(view->findChild<QWidget*>(QStringLiteral("notMovedText"))->isVisible());
  EXPECT_EQ(screen.text("notMovedText"), QStringLiteral("1 item could not be moved to Trash"));
  // a's 4 MB plus d's 1 MB makes 5 MB, which matches history's total.
  EXPECT_EQ(view->lastCleanedBytes(), 5'000'000);
  auto entries = fixture.history().recentEntries();
  ASSERT_EQ(entries.size(), 1u);
  EXPECT_EQ(entries[0].source, "Smart Clean");
  EXPECT_EQ(entries[0].itemNames, (Names{item("a.cache", 0).url.string(), item("d.cache", 0).url.string()}));
  EXPECT_EQ(entries[0].totalBytes, 5'000'000);

  // Only the refused item ticked: nothing moves, nothing is recorded, the list is unchanged.
  screen.click("moveToTrashButton");
  ASSERT_TRUE(waitUntil([&] { return !view->isCleaning(); }));
  EXPECT_EQ(screen.rows(), (Names{"b.cache", "c.cache"}));
  EXPECT_EQ(screen.text("notMovedText"), QStringLiteral("1 item could not be moved to Trash"));
  EXPECT_EQ(view->lastCleanedBytes(), 0);
  EXPECT_EQ(fixture.history().recentEntries().size(), 1u);
}

TEST_F(SmartCleanViewTest, TheItemsNotMovedSayWhyWhereTheMoveSaidIt) {
  const auto a = item("a.cache", 4'000'000);
  const auto b = item("b.cache", 3'000'000);
  const auto c = item("c.cache", 2'000'000);
  fixture.junk().setItems({a, b, c});
  // a.cache fails with a reason in words and b.cache is refused without one; only c.cache moves.
  fixture.junk().failMove(a.url, engine::MoveFailureReason::diskFull);
  fixture.junk().block(b.url);
  auto view = show();
  JunkCleanProbe screen(*view);
  ASSERT_TRUE(screen.waitForScanToEnd());
  screen.click("moveToTrashButton");
  ASSERT_TRUE(waitUntil([&] { return !view->isCleaning(); }));

  EXPECT_EQ(screen.rows(), (Names{"a.cache", "b.cache"}));
  // The reasoned failure and the unexplained refusal are counted apart and joined by a middle dot.
  EXPECT_EQ(screen.text("notMovedText"), QStringLiteral("1 item could not be moved to Trash: the disk is full \u00b7 "
                                                        "1 item could not be moved to Trash"));
}

TEST_F(SmartCleanViewTest, MovingEverythingShowsWhatWasFreedAndScanAgainFindsWhatLiesThereAnew) {
  fixture.junk().setItems({item("a.cache", 4'000'000), item("b.log", 2'000'000, CleanCategory::userLogs)});
  auto view = show();
  JunkCleanProbe screen(*view);
  ASSERT_TRUE(screen.waitForScanToEnd());
  screen.click("moveToTrashButton");
  ASSERT_TRUE(waitUntil([&] { return !view->isCleaning(); }));
  EXPECT_EQ(screen.state(), QStringLiteral("successState"));
  EXPECT_EQ(screen.text("freedText"), QStringLiteral("Freed 6 MB"));
  EXPECT_EQ(screen.button("whatsNextDeepClean")->accessibleName(), QStringLiteral("Run Deep Clean"));

  // "Scan Again" scans afresh, whatever the coordinator keeps. The tray's refresh kept a scan made
  // right after the move, which found nothing; applications have written since, and "Scan Again"
  // said "Nothing significant found" while their caches lay there.
  fixture.junk().setItems({});
  (void)fixture.coordinator().junkScan({.includeSystemWide = false, .includeDeep = false, .forceRefresh = false});
  fixture.junk().setItems({item("c.cache", 3'000'000)});
  screen.click("scanAgainAfterCleanButton");
  ASSERT_TRUE(screen.waitForScanToEnd());
  EXPECT_EQ(screen.rows(), Names{"c.cache"});
  // A new scan clears the freed figure from the last move.
  EXPECT_EQ(view->lastCleanedBytes(), std::nullopt);
  // So does the empty state's: it offers a new look, not the answer just shown.
  fixture.junk().setItems({});
  screen.click("rescanButton");
  ASSERT_TRUE(screen.waitForScanToEnd());
  EXPECT_EQ(screen.state(), QStringLiteral("emptyState"));
  fixture.junk().setItems({item("d.cache", 1'000'000)});
  // The empty state's Scan Again also reaches the backend, finding d.cache after an empty result.
  screen.click("scanAgainButton");
  ASSERT_TRUE(screen.waitForScanToEnd());
  EXPECT_EQ(screen.rows(), Names{"d.cache"});
  screen.click("moveToTrashButton");
  ASSERT_TRUE(waitUntil([&] { return !view->isCleaning(); }));

  const std::pair<const char*, app::SidebarSection> suggestions[] = {
      {"whatsNextDeepClean", app::SidebarSection::deepClean},
      {"whatsNextStorageAnalyzer", app::SidebarSection::storageAnalyzer},
      {"whatsNextDashboard", app::SidebarSection::dashboard},
  };
  for (const auto& [name, section] : suggestions) {
    // The selection is reset before each click, so each check sees that click's own navigation.
    fixture.navigator().go(app::SidebarSection::smartClean);
    screen.click(name);
    EXPECT_EQ(fixture.navigator().selection(), section) << name;
  }
}

// What a move left was said on one line that ran past the screen's edge ("Freed 1.1 MB · Skipped
// 1 item (changed since the scan, or kept by safe moc…") and made the window scroll sideways.
TEST_F(SmartCleanViewTest, WhatAMoveLeftIsSaidWholeAtEveryWidth) {
  const auto refused = item("refused.cache", 3'000'000);
  const auto changed = item("changed.cache", 2'000'000);
  // Three outcomes in one move: refused (3 MB), changed since the scan (2 MB) and moved (1 MB).
  // Two rows are left, so the list stays.
  fixture.junk().setItems({refused, changed, item("moved.cache", 1'000'000)});
  fixture.junk().block(refused.url);
  fixture.junk().changeSinceScan(changed.url);
  auto view = show();
  JunkCleanProbe screen(*view);
  ASSERT_TRUE(screen.waitForScanToEnd());
  screen.click("moveToTrashButton");
  ASSERT_TRUE(waitUntil([&] { return !view->isCleaning(); }));
  ASSERT_EQ(screen.state(), QStringLiteral("resultsView"));
  // Both leftovers are said in the footer, joined by a middle dot.
  EXPECT_EQ(screen.text("notMovedText"), QStringLiteral("1 item could not be moved to Trash \u00b7 Skipped 1 item "
                                                        "(changed since the scan, or kept by safe mode)"));
  testing::expectWholeAtEveryWidth(*view, "the list's footer");

  const auto changedAgain = item("changed-again.cache", 2'000'000);
  // Only 1,100,000 bytes move, shown as 1.1 MB. Together with the skip, this is the line that once
  // overflowed.
  fixture.junk().setItems({changedAgain, item("moved-again.cache", 1'100'000)});
  fixture.junk().changeSinceScan(changedAgain.url);
  screen.click("rescanButton");
  ASSERT_TRUE(screen.waitForScanToEnd());
  screen.click("moveToTrashButton");
  ASSERT_TRUE(waitUntil([&] { return !view->isCleaning(); }));
  ASSERT_EQ(screen.state(), QStringLiteral("successState"));
  EXPECT_EQ(screen.text("freedText"), QStringLiteral("Freed 1.1 MB"));
  EXPECT_EQ(screen.text("skippedText"), QStringLiteral("Skipped 1 item (changed since the scan, or kept by safe mode)"));
  testing::expectWholeAtEveryWidth(*view, "the done state");
}

TEST_F(SmartCleanViewTest, LeavingDuringAMoveStillMovesAndRecordsIt) {
  fixture.junk().setItems({item("a.cache", 4'000'000)});
  auto view = show();
  ASSERT_TRUE(JunkCleanProbe(*view).waitForScanToEnd());
  Held moves(fixture.junk(), &ScriptedJunkBackend::holdMoves);
  JunkCleanProbe(*view).click("moveToTrashButton");
  ASSERT_TRUE(fixture.junk().waitForMoves(1));
  // The screen is destroyed while its move is held.
  view.reset();
  moves.release();
  // Waiting for the job queue and then the event queue lets the finished move be recorded with no
  // screen present.
  fixture.jobs().waitForIdle();
  processEvents();
  EXPECT_EQ(namesOf(fixture.junk().moved()), Names{"a.cache"});
  const auto entries = fixture.history().recentEntries();
  ASSERT_EQ(entries.size(), 1u);
  EXPECT_EQ(entries[0].itemNames, Names{item("a.cache", 0).url.string()});
}

}  // namespace
}  // namespace morvantide::ui
