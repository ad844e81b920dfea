/*
 * Drives the Dashboard widget end to end over CleaningScreenFixture: it shows the view, runs a
 * held smart scan, cleans the result, and checks labels, tiles, figure cards, banners and the
 * cleanup history by object name. Tests keep pace with the fixture's jobs by holding scripted
 * scans or moves, polling with waitUntil, and draining the event loop with processEvents before
 * they read any widget. The shared scan state links the view and the tray. Tests set its result or
 * its quick-clean flag directly, as the tray would, and check that the view follows.
 */
#include "ui/cleaning/dashboard_view.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>

#include <memory>

#include "app/kit/health_ring_view.h"
#include "app/kit/stat_card_grid.h"
#include "app/kit/stat_card_view.h"
#include "engine/common/location_profile.h"
#include "platform/defaults_keys.h"
#include "ui/cleaning/cleaning_screen_fixture.h"
#include "ui/cleaning/junk_clean_test_support.h"
#include "ui/storage/screen_test_support.h"

namespace morvantide::ui {
namespace {

using engine::CleanableItem;
using engine::CleanCategory;
using morvantide::testing::processEvents;
using morvantide::testing::waitUntil;
using testing::namesOf;
using Names = std::vector<std::string>;

class DashboardViewTest : public ::testing::Test {
 protected:
  std::unique_ptr<DashboardView> show() { return show(fixture.services()); }
  // Waits until the monitor's first refresh is over, then drains events, so the cards and junk
  // figure a test reads come from that refresh.
  std::unique_ptr<DashboardView> show(const app::ScreenServices& services) {
    auto view = std::make_unique<DashboardView>(services, fixture.navigator());
    view->resize(1000, 900);
    view->show();
    // The figures of the first refresh have come in.
    EXPECT_TRUE(waitUntil([&] { return !fixture.monitor().isRefreshing(); }));
    processEvents();
    return view;
  }
  // A result with browser-cache junk, a Mail attachment, an old download, large files and two
  // flagged launch items.
  app::SmartScanResult result(const std::string& prefix = "") {
    // The prefix gives two results distinct file names, so a test can tell whose items were moved;
    // the four item sizes add up to 6 + 9 + 8 + 48 = 71 MB.
    app::SmartScanResult r;
    const auto home = fixture.home();
    r.junkItems = {
        CleanableItem(home / "Library/Caches" / (prefix + "app"), CleanCategory::userCaches, 6'000'000),
        CleanableItem(home / "Library/Caches/Google" / (prefix + "Chrome"), CleanCategory::browserData, 9'000'000)};
    r.mailItems = {
        CleanableItem(home / "Library/Mail/V10" / (prefix + "report.pdf"), CleanCategory::mailAttachments, 8'000'000)};
    r.downloadItems = {
        CleanableItem(home / "Downloads" / (prefix + "Installer.dmg"), CleanCategory::downloadsClutter, 48'000'000)};
    // Two findings give the malware text its count of 2, while launchItemCount, 4, is what the
    // footer reports as startup items.
    for (const char* agent : {"com.example.updater.plist", "com.example.helper.plist"}) {
      r.malwareFindings.emplace_back((home / "Library/LaunchAgents" / agent).string(), "/tmp/helper",
                                     "quarantinedReason", true);
    }
    r.launchItemCount = 4;
    r.largeFileCount = 3;
    r.largeFileBytes = 560'000'000;
    return r;
  }
  QString text(const QWidget& view, const char* name) {
    return view.findChild<QLabel*>(QString::fromLatin1(name))->text();
  }
  QPushButton* button(const QWidget& view, const char* name) {
    return view.findChild<QPushButton*>(QString::fromLatin1(name));
  }
  std::vector<QString> tileTitles(const QWidget& view) {
    std::vector<QString> titles;
    for (auto* tile : view.findChildren<QWidget*>(QStringLiteral("summaryTile"))) {
      titles.push_back(tile->findChild<QLabel*>(QStringLiteral("tileTitle"))->text());
    }
    return titles;
  }
  // Looks the card up by title rather than position, because a battery card shifts the junk card
  // from index 3 to 4.
  QString junkFigure(const QWidget& view) {
    for (auto* card : view.findChild<app::StatCardGrid*>()->cards()) {
      if (card->title() == QStringLiteral("Junk Files Found")) return card->value();
    }
    return {};
  }
  // A widget that is missing counts as not visible; isVisible is also false when any ancestor is
  // hidden.
  bool visible(const QWidget& view, const char* name) {
    auto* widget = view.findChild<QWidget*>(QString::fromLatin1(name));
    return widget != nullptr && widget->isVisible();
  }

  morvantide::testing::CleaningScreenFixture fixture;
};

TEST_F(DashboardViewTest, ShowsThePromptThenThePhaseThenTheSummaryOfTheScan) {
  fixture.junk().setItems({CleanableItem(fixture.home() / "Library/Caches/a", CleanCategory::userCaches, 700)});
  auto view = show();
  // Being shown refreshed the figures and the junk total, and restarted the refresh loop.
  EXPECT_TRUE(waitUntil([&] { return fixture.scanState().menuBarJunkBytes() == 700; }));
  EXPECT_FALSE(fixture.junk().scans().empty());
  EXPECT_TRUE(visible(*view, "scanPrompt"));
  EXPECT_EQ(button(*view, "scanButton")->text(), QStringLiteral("Scan Everything"));
  EXPECT_FALSE(visible(*view, "moveToTrashButton"));
  EXPECT_FALSE(visible(*view, "reviewDetailsButton"));
  EXPECT_FALSE(visible(*view, "scanIndicator"));

  fixture.smartScan().setResult(result());
  // Holding the scripted scan keeps it inside a phase, so the in-progress button, indicator and
  // phase text can be read.
  fixture.smartScan().hold(true);
  QTest::mouseClick(button(*view, "scanButton"), Qt::LeftButton);
  ASSERT_TRUE(waitUntil([&] { return fixture.scanState().smartScanPhase() == app::SmartScanPhase::mail; }));
  processEvents();
  EXPECT_EQ(button(*view, "scanButton")->text(), QStringLiteral("Scanning\u2026"));
  EXPECT_FALSE(button(*view, "scanButton")->isEnabled());
  EXPECT_TRUE(visible(*view, "scanIndicator"));
  EXPECT_EQ(text(*view, "phaseText"), QStringLiteral("Scanning Mail attachments"));
  EXPECT_FALSE(visible(*view, "scanPrompt"));
  fixture.smartScan().hold(false);
  ASSERT_TRUE(waitUntil([&] { return !fixture.scanState().isSmartScanning(); }));
  processEvents();

  // 71 MB counts the browser cache once, although the tiles below count it in two of them.
  EXPECT_EQ(text(*view, "reclaimableBytes"), QStringLiteral("71 MB"));
  std::vector<std::pair<QString, QString>> tiles;
  for (auto* tile : view->findChildren<QWidget*>(QStringLiteral("summaryTile"))) {
    tiles.emplace_back(tile->findChild<QLabel*>(QStringLiteral("tileTitle"))->text(),
                       tile->findChild<QLabel*>(QStringLiteral("tileDetail"))->text());
  }
  EXPECT_EQ(tiles, (std::vector<std::pair<QString, QString>>{
                       {QStringLiteral("Junk & caches"), QStringLiteral("2 items \u00b7 15 MB")},
                       {QStringLiteral("Browser caches"), QStringLiteral("1 item \u00b7 9 MB")},
                       {QStringLiteral("Mail attachments"), QStringLiteral("1 item \u00b7 8 MB")},
                       {QStringLiteral("Old Downloads"), QStringLiteral("1 item \u00b7 48 MB")},
                       {QStringLiteral("Large files"), QStringLiteral("3 files \u00b7 review in Large File Finder")},
                   }));
  EXPECT_EQ(text(*view, "malwareText"), QStringLiteral("2 suspicious launch items \u2014 review in Malware Scan"));
  EXPECT_TRUE(text(*view, "scanFooter").endsWith(QStringLiteral(" \u00b7 4 startup items")));
  EXPECT_EQ(button(*view, "scanButton")->text(), QStringLiteral("Scan Again"));
  EXPECT_TRUE(button(*view, "moveToTrashButton")->isEnabled());
  // The junk figure counts what the quick clean would move: the app cache, not the browser's.
  EXPECT_EQ(fixture.scanState().menuBarJunkBytes(), 6'000'000);

  // A second scan keeps the buttons of the earlier result, "Move to Trash" disabled.
  fixture.smartScan().hold(true);
  // A second held scan: the earlier result's buttons stay while its results panel hides.
  QTest::mouseClick(button(*view, "scanButton"), Qt::LeftButton);
  processEvents();
  EXPECT_FALSE(button(*view, "moveToTrashButton")->isEnabled());
  EXPECT_TRUE(visible(*view, "reviewDetailsButton"));
  EXPECT_FALSE(visible(*view, "scanResults"));
  fixture.smartScan().hold(false);
  ASSERT_TRUE(waitUntil([&] { return !fixture.scanState().isSmartScanning(); }));

  // "Review details" moves the navigator's selection to Smart Clean.
  QTest::mouseClick(button(*view, "reviewDetailsButton"), Qt::LeftButton);
  processEvents();
  EXPECT_EQ(fixture.navigator().selection(), app::SidebarSection::smartClean);
}

// A tile's line is never cut: "3 files · review in Large File Finder" was clipped at the width of a
// 1440-pixel window, where five tiles share a row.
TEST_F(DashboardViewTest, EveryTileShowsItsWholeLineAtEveryWidth) {
  auto view = show();
  fixture.scanState().setSmartScanResult(result());
  processEvents();
  // Sweeps 23 widths from 600 to 1700 in steps of 50. Each label's text is measured with word wrap
  // at the label's own width, so a line that wraps must still fit the label's height.
  for (int width = 600; width <= 1700; width += 50) {
    view->resize(width, 900);
    processEvents();
    for (auto* tile : view->findChildren<QWidget*>(QStringLiteral("summaryTile"))) {
      for (auto* label : tile->findChildren<QLabel*>()) {
        const auto needed = label->fontMetrics().boundingRect(QRect(0, 0, label->contentsRect().width(), 10'000),
                                                              Qt::TextWordWrap, label->text());
        EXPECT_LE(needed.width(), label->contentsRect().width()) << width << ": " << label->text().toStdString();
        EXPECT_LE(needed.height(), label->contentsRect().height()) << width << ": " << label->text().toStdString();
      }
    }
  }
}

// Linux mail clients keep attachments inside their mailboxes, so the scan never finds any there:
// the summary offered a tile that could never count anything.
TEST_F(DashboardViewTest, TheSummaryHasAMailTileOnlyWhereMailKeepsFilesOfItsOwn) {
  const std::vector<QString> withoutMail{QStringLiteral("Junk & caches"), QStringLiteral("Browser caches"),
                                         QStringLiteral("Old Downloads"), QStringLiteral("Large files")};
  auto withMail = withoutMail;
  withMail.insert(withMail.begin() + 2, QStringLiteral("Mail attachments"));
  // The same services with only the location layout switched to Linux.
  const auto onLinux = morvantide::testing::withOverrides(fixture.services(), {.locations = &engine::linuxLayout()});
  // Each round shows a new view over the fixture's single scan state and destroys it at the end of
  // the round, so the result is set again after each show.
  for (const auto& [services, titles] : {std::pair{&onLinux, withoutMail}, std::pair{&fixture.services(), withMail}}) {
    auto view = show(*services);
    fixture.scanState().setSmartScanResult(result());
    processEvents();
    EXPECT_EQ(tileTitles(*view), titles);
  }
}

// The Dashboard promised "Mail attachments", which Morvantide never looks for on Linux.
TEST_F(DashboardViewTest, OnLinuxNothingTheDashboardShowsSpeaksOfMail) {
  const auto onLinux = morvantide::testing::withOverrides(fixture.services(), {.locations = &engine::linuxLayout()});
  auto view = show(onLinux);
  const auto speakingOfMail = [&] {
    QStringList texts;
    for (auto* label : view->findChildren<QLabel*>()) {
      // isVisibleTo counts labels that show whenever the view does; the match ignores case, so
      // "Mail" and "mail" both count.
      if (label->isVisibleTo(view.get()) && label->text().contains(QStringLiteral("mail"), Qt::CaseInsensitive)) {
        texts.append(label->text());
      }
    }
    return texts;
  };
  EXPECT_EQ(speakingOfMail(), QStringList());
  fixture.scanState().setSmartScanResult(result());
  processEvents();
  EXPECT_EQ(speakingOfMail(), QStringList());
}

// After a clean the figure kept the total from before it ("153.8 MB" beside "Moved 155.8 MB to
// the Trash.") until the screen was left and shown again.
TEST_F(DashboardViewTest, TheJunkFigureFollowsACleanOfThisScreenOrOfTheTray) {
  ASSERT_TRUE(fixture.defaults().set(platform::defaults_keys::safeMode, false));
  const auto home = fixture.home();
  // The three items add up to 17 MB, the figure that each round starts from.
  const CleanableItem cache(home / "Library/Caches/app", CleanCategory::userCaches, 6'000'000);
  const CleanableItem browser(home / "Library/Caches/Google/Chrome", CleanCategory::browserData, 9'000'000);
  const CleanableItem log(home / "Library/Logs/app.log", CleanCategory::userLogs, 2'000'000);
  struct Case {
    const char* name;
    std::function<void(DashboardView&)> clean;
    // What the disk holds once the clean has moved its items; the quick clean leaves browser data.
    std::vector<CleanableItem> left;
    QString figure;
  };
  const Case cases[] = {
      {"this screen's clean",
       [&](DashboardView& view) {
         QTest::mouseClick(button(view, "moveToTrashButton"), Qt::LeftButton);
         testing::answer(testing::openConfirmation(&view), "confirmButton");
       },
       {log}, QStringLiteral("2 MB")},
      {"the tray's quick clean", [&](DashboardView&) { fixture.scanState().quickCleanJunk(); }, {browser},
       QStringLiteral("9 MB")},
  };
  for (const auto& c : cases) {
    fixture.junk().setItems({browser, cache, log});
    // Clears the coordinator's cached junk, so the new view's first refresh scans the items just
    // set instead of the previous round's.
    fixture.coordinator().invalidateJunkCache();
    auto view = show();
    EXPECT_EQ(junkFigure(*view), QStringLiteral("17 MB")) << c.name;
    app::SmartScanResult found;
    found.junkItems = {browser, cache};
    fixture.scanState().setSmartScanResult(found);
    processEvents();

    // Counts the moves made so far, so the wait below is for this round's first move only.
    const auto movesBefore = fixture.junk().moved().size();
    {
      // While moves are held, each clean is seen to raise the quick-clean flag. The disk is then
      // changed to what the clean leaves, and the scope's end releases the moves so the clean can
      // finish and rescan.
      morvantide::testing::Held held(fixture.junk(), &morvantide::testing::ScriptedJunkBackend::holdMoves);
      c.clean(*view);
      ASSERT_TRUE(waitUntil([&] { return fixture.scanState().isQuickCleaning(); })) << c.name;
      ASSERT_TRUE(fixture.junk().waitForMoves(static_cast<int>(movesBefore) + 1)) << c.name;
      fixture.junk().setItems(c.left);
    }
    ASSERT_TRUE(waitUntil([&] { return !fixture.scanState().isQuickCleaning(); })) << c.name;
    // The figure must change on the open view, without leaving and showing it again.
    EXPECT_TRUE(waitUntil([&] { return junkFigure(*view) == c.figure; })) << c.name << ": " << junkFigure(*view).toStdString();
  }
}

TEST_F(DashboardViewTest, TheConfirmationListsWhatItWillMoveAndMovesExactlyThat) {
  auto view = show();
  // The "agreed-" prefix marks the result that the confirmation box is built from.
  fixture.scanState().setSmartScanResult(result("agreed-"));
  processEvents();
  QTest::mouseClick(button(*view, "moveToTrashButton"), Qt::LeftButton);
  auto* box = testing::openConfirmation(view.get());
  ASSERT_NE(box, nullptr);
  EXPECT_EQ(box->text(), QStringLiteral("Move reclaimable items to Trash?"));
  EXPECT_EQ(box->informativeText(),
            QStringLiteral("This moves 4 items (71 MB) to the Trash. You can restore them until you empty the Trash."));
  // The detail lists the last path component of each item, in the order junk, mail, downloads.
  EXPECT_EQ(box->detailedText(), QStringLiteral("agreed-app\nagreed-Chrome\nagreed-report.pdf\nagreed-Installer.dmg"));

  // A scan from the tray replaces the result while the box is open: what was shown moves.
  fixture.scanState().setSmartScanResult(result("newer-"));
  // Confirming after the "newer-" result replaced the shared one still moves the items the box
  // listed.
  testing::answer(box, "confirmButton");
  ASSERT_TRUE(waitUntil([&] { return view->lastCleanedBytes().has_value(); }));
  processEvents();
  EXPECT_EQ(namesOf(fixture.junk().moved()),
            (Names{"agreed-app", "agreed-Chrome", "agreed-report.pdf", "agreed-Installer.dmg"}));
  EXPECT_EQ(*view->lastCleanedBytes(), 71'000'000);
  EXPECT_TRUE(visible(*view, "cleanBanner"));
  EXPECT_EQ(text(*view, "bannerText"), QStringLiteral("Moved 71 MB to the Trash."));
  // A successful clean clears the result, so the prompt returns and the move button hides.
  EXPECT_TRUE(visible(*view, "scanPrompt")) << "the result is gone after the clean";
  EXPECT_FALSE(visible(*view, "moveToTrashButton"));
  const auto entries = fixture.history().recentEntries();
  ASSERT_EQ(entries.size(), 1u);
  // This screen's clean is recorded in the history under the source "Smart Scan".
  EXPECT_EQ(entries[0].source, "Smart Scan");

  QTest::mouseClick(button(*view, "dismissButton"), Qt::LeftButton);
  EXPECT_FALSE(visible(*view, "cleanBanner"));
}

// The banner says what could not be moved, and why where the move says so.
TEST_F(DashboardViewTest, TheBannerSaysWhyMovesFailed) {
  auto view = show();
  const auto shown = result();
  // The app cache (6 MB) and the mail item (8 MB) fail as disk full, and the download (48 MB)
  // fails as a second mount. Only the 9 MB browser cache moves, and the failures group as 2 plus
  // 1.
  fixture.junk().failMove(shown.junkItems[0].url, engine::MoveFailureReason::diskFull);
  fixture.junk().failMove(shown.mailItems[0].url, engine::MoveFailureReason::diskFull);
  fixture.junk().failMove(shown.downloadItems[0].url, engine::MoveFailureReason::secondMount);
  fixture.scanState().setSmartScanResult(shown);
  processEvents();
  QTest::mouseClick(button(*view, "moveToTrashButton"), Qt::LeftButton);
  testing::answer(testing::openConfirmation(view.get()), "confirmButton");
  ASSERT_TRUE(waitUntil([&] { return view->lastCleanedBytes().has_value(); }));
  processEvents();
  EXPECT_EQ(text(*view, "bannerText"),
            QStringLiteral("Moved 9 MB to the Trash. 2 items could not be moved to Trash: the disk is full. 1 item "
                           "could not be moved to Trash: it lies on a second mount of the same disk."));
  const auto entries = fixture.history().recentEntries();
  ASSERT_EQ(entries.size(), 1u);
  // The history entry keeps every one of the three failures, not only the counts shown in the
  // banner.
  EXPECT_EQ(entries[0].failures.size(), 3u);
}

TEST_F(DashboardViewTest, CancellingOrConfirmingWhileACleanRunsMovesNothing) {
  auto view = show();
  // One round cancels the box; the other confirms it while a quick clean is flagged. Neither moves
  // anything, and the result stays.
  for (const bool cancel : {true, false}) {
    fixture.scanState().setSmartScanResult(result());
    processEvents();
    QTest::mouseClick(button(*view, "moveToTrashButton"), Qt::LeftButton);
    auto* box = testing::openConfirmation(view.get());
    ASSERT_NE(box, nullptr);
    if (cancel) {
      testing::answer(box, "cancelButton");
    } else {
      // The tray's quick clean starts while the box is open.
      fixture.scanState().setIsQuickCleaning(true);
      testing::answer(box, "confirmButton");
    }
    processEvents();
    fixture.jobs().waitForIdle();
    processEvents();
    EXPECT_TRUE(fixture.junk().moved().empty()) << cancel;
    EXPECT_FALSE(view->lastCleanedBytes().has_value()) << cancel;
    EXPECT_FALSE(visible(*view, "cleanBanner")) << cancel;
    EXPECT_TRUE(fixture.scanState().smartScanResult().has_value()) << cancel;
  }
  // The quick-clean flag set in the second round is still on, which is why the button stays
  // disabled.
  EXPECT_FALSE(button(*view, "moveToTrashButton")->isEnabled()) << "disabled while a clean runs";
}

TEST_F(DashboardViewTest, TheFigureCardsFollowTheHealthMonitorWithTheBatteryOnlyWhenThereIsOne) {
  const auto cards = [](const QWidget& view) {
    std::vector<std::pair<QString, std::optional<QString>>> shown;
    for (auto* card : view.findChild<app::StatCardGrid*>()->cards())
      shown.emplace_back(card->title(), card->subtitle());
    return shown;
  };
  auto view = show();
  EXPECT_EQ(text(*view, "headerTitle"), QStringLiteral("Today's overview of your computer."));
  auto shown = cards(*view);
  ASSERT_EQ(shown.size(), 4u);
  EXPECT_EQ(shown[3].first, QStringLiteral("Junk Files Found"));
  EXPECT_EQ(shown[3].second, QStringLiteral("Home folder only"));
  // Storage half used, memory a quarter, processor idle: (0.5 + 0.75 + 1) / 3.
  EXPECT_EQ(view->findChild<app::HealthRingView*>()->numberText(), QStringLiteral("75"));

  // A refresh that waits for a fresh junk scan shows that it runs.
  fixture.health().set({0.5, 1'000}, 0.25, services::BatteryReading{0.42, true});
  fixture.coordinator().invalidateJunkCache();
  // Holding scans with the cache invalidated keeps the refresh waiting on a junk scan, so the
  // header's refreshing text can be read.
  morvantide::testing::Held held(fixture.junk(), &morvantide::testing::ScriptedJunkBackend::holdScans);
  fixture.monitor().refresh();
  ASSERT_TRUE(waitUntil([&] { return fixture.monitor().isRefreshing(); }));
  EXPECT_EQ(text(*view, "headerTitle"), QStringLiteral("Refreshing system metrics\u2026"));
  // Released before the scope ends, so the refresh can finish while the test waits for it.
  held.release();
  ASSERT_TRUE(waitUntil([&] { return !fixture.monitor().isRefreshing(); }));
  processEvents();
  shown = cards(*view);
  ASSERT_EQ(shown.size(), 5u);
  EXPECT_EQ(shown[3],
            (std::pair<QString, std::optional<QString>>{QStringLiteral("Battery"), QStringLiteral("Charging")}));
  EXPECT_EQ(view->findChild<app::StatCardGrid*>()->cards()[3]->value(), QStringLiteral("42%"));

  // The figure cards take columns of at least 220: two need 456, so a grid 455 wide has one.
  auto* grid = view->findChild<app::StatCardGrid*>();
  // 455 and 456 sit on either side of the two-column threshold, so a one-pixel change in the
  // needed width fails one of them.
  for (const auto& [width, columns] : {std::pair{455, 1}, std::pair{456, 2}}) {
    grid->setFixedWidth(width);
    processEvents();
    EXPECT_EQ(grid->columnCount(), columns) << width;
  }
}

}  // namespace
}  // namespace morvantide::ui
