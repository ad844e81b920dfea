/*
 * Exercises StorageAnalyzerView, which measures the top-level folders of home off the GUI thread
 * and shows them as a space map or as a list. Most tests use StorageAnalyzerTest, whose fake file
 * system reports set allocated sizes for Alpha, Beta and Zeta and can hold or fail listings. They
 * check the history snapshots and growth insights a whole measurement produces, what a stopped or
 * failed scan shows and records, and mode switching, list rows, reveal and the trend sheet. The
 * last tests run on an AppFixture with the real engines and compare with a scanner's own result.
 * Each test waits until scanning ends and processes events before it reads widgets.
 */
#include "ui/storage/storage_analyzer_view.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAccessible>
#include <QAccessibleInterface>
#include <QDialog>
#include <QImage>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QThread>

#include <algorithm>
#include <atomic>
#include <functional>
#include <stdexcept>
#include <thread>

#include "app/kit/application_style.h"
#include "app/kit/busy_view.h"
#include "app/kit/styled_label.h"
#include "engine/common/location_profile.h"
#include "support/app_fixture.h"
#include "support/linux_home.h"
#include "support/paint_on_own_thread.h"
#include "support/temp_dir.h"
#include "ui/storage/folder_trend_view.h"
#include "ui/storage/storage_screen_fixture.h"
#include "ui/storage/treemap_view.h"

namespace morvantide::ui {
namespace {

using morvantide::testing::processEvents;
using morvantide::testing::waitUntil;
using namespace std::chrono_literals;

// Decimal megabytes, matching the sizes the view shows, such as "600 MB".
constexpr std::int64_t MB = 1'000'000;

// A fixture home with three folders whose sizes on disk the test sets: Alpha, Beta and Zeta
// (listed, and so measured, in that order).
class StorageAnalyzerTest : public ::testing::Test {
 protected:
  StorageAnalyzerTest() {
    // Each folder gets a one-byte file named data; its size on disk is then set apart from its
    // length.
    for (const auto* name : {"Alpha", "Beta", "Zeta"}) morvantide::testing::writeFile(fixture.home() / name / "data", "x");
    setSize("Alpha", 600 * MB);
    setSize("Beta", 300 * MB);
    setSize("Zeta", 100 * MB);
  }

  void setSize(const std::string& folder, std::int64_t bytes) {
    // Sets the allocated size the fake file system reports for the data file, which is what the
    // measurement adds up.
    fixture.fs().setAllocatedSize(fixture.home() / folder / "data", bytes);
  }

  // Records the sizes of a whole measurement `daysAgo` days before the fixture's now.
  void recordBaseline(int daysAgo, const std::vector<std::pair<std::string, std::int64_t>>& sizes) {
    // The clock is moved back and then restored around recordSnapshot, so the snapshot is stamped
    // daysAgo days early and later code sees the fixture's usual now.
    const auto now = fixture.environment().now();
    fixture.environment().setNow(now - std::chrono::hours(24) * daysAgo);
    engine::StorageScanner::TopLevelFolders measured;
    // Only the named folders enter the snapshot; a folder left out has no baseline at that date.
    for (const auto& [name, bytes] : sizes) measured.folders.emplace_back(fixture.home() / name, bytes);
    history().recordSnapshot(measured);
    fixture.environment().setNow(now);
  }

  engine::StorageHistoryStore& history() { return fixture.services().storageHistory; }

  static bool finished(const StorageAnalyzerView& view) {
    return waitUntil([&] { return !view.isScanning(); });
  }

  // The folder names and sizes the list shows, in order, but for the hidden folders in which
  // the application keeps its own stores.
  static std::vector<std::pair<QString, QString>> listed(const StorageAnalyzerView& view) {
    std::vector<std::pair<QString, QString>> rows;
    for (auto* row : view.findChildren<QAbstractButton*>(QStringLiteral("folderRow"))) {
      const QString name = row->findChild<QLabel*>(QStringLiteral("folderName"))->text();
      // Names starting with '.' are skipped, so the application's own stores do not affect the
      // expected rows.
      if (!name.startsWith(u'.')) rows.emplace_back(name, row->findChild<QLabel*>(QStringLiteral("folderSize"))->text());
    }
    return rows;
  }

  static std::vector<std::string> names(const std::vector<engine::FolderSize>& folders) {
    std::vector<std::string> result;
    for (const auto& folder : folders) {
      // The same filter for FolderSize lists, using isHidden.
      if (!folder.isHidden()) result.push_back(folder.name());
    }
    return result;
  }

  static QWidget* child(const QWidget& view, const char* name) {
    return view.findChild<QWidget*>(QString::fromLatin1(name));
  }

  morvantide::testing::StorageScreenFixture fixture;
};

TEST_F(StorageAnalyzerTest, AWholeMeasurementRecordsTheDayAndReplacesTheInsights) {
  // Three days back, Alpha was 200 MB and Beta 290 MB, and Zeta has no entry at all.
  recordBaseline(3, {{"Alpha", 200 * MB}, {"Beta", 290 * MB}});
  StorageAnalyzerView view(fixture.services());
  view.resize(900, 700);
  view.show();
  ASSERT_TRUE(finished(view));
  processEvents();

  const std::vector<std::pair<QString, QString>> rows{
      {"Alpha", "600 MB"}, {"Beta", "300 MB"}, {"Zeta", "100 MB"}};
  EXPECT_EQ(listed(view), rows);
  EXPECT_EQ(names(view.findChild<TreemapView*>()->folders()), (std::vector<std::string>{"Alpha", "Beta", "Zeta"}));
  EXPECT_FALSE(child(view, "partialNotice")->isVisible());
  // Today's sizes joined the history, one per folder.
  EXPECT_EQ(history().trend("Alpha").size(), 2u);
  EXPECT_EQ(history().trend("Zeta").size(), 1u);
  // Alpha grew by 400 MB in three days; Beta's 10 MB is no insight.
  ASSERT_EQ(view.insights().size(), 1u);
  EXPECT_EQ(view.insights().front().folderName, "Alpha");
  EXPECT_TRUE(child(view, "growthSection")->isVisible());
  EXPECT_EQ(view.findChild<QLabel*>(QStringLiteral("growthFolder"))->text(), QStringLiteral("Alpha"));
  // The text names a seven-day span even though the baseline is three days old.
  EXPECT_EQ(view.findChild<QLabel*>(QStringLiteral("growthText"))->text(),
            QStringLiteral("grew by 400 MB over the last 7 days"));
}

TEST_F(StorageAnalyzerTest, TheMeasuredScreenIsDrawnWithoutTheToolkitsThreadPool) {
  // The window's style, as the application sets it.
  app::installApplicationStyle();
  StorageAnalyzerView view(fixture.services());
  view.resize(900, 1400);
  view.show();
  ASSERT_TRUE(finished(view));
  processEvents();
  auto* map = view.findChild<TreemapView*>();
  map->setFocus();
  // The map is given focus and a key press before it is painted.
  QTest::keyClick(map, Qt::Key_Right);
  // Each device pixel ratio is checked separately under its own trace.
  for (const qreal ratio : {1.0, 1.5, 2.0}) {
    SCOPED_TRACE(ratio);
    EXPECT_TRUE(morvantide::testing::paintsOnItsOwnThread(view, ratio));
  }
}

TEST_F(StorageAnalyzerTest, AStoppedMeasurementShowsWhatItMeasuredMarkedPartialAndRecordsNothing) {
  recordBaseline(3, {{"Alpha", 200 * MB}});
  StorageAnalyzerView view(fixture.services());
  view.resize(900, 700);
  view.show();
  ASSERT_TRUE(finished(view));
  ASSERT_EQ(view.insights().size(), 1u);
  // Keeps the insight's id, to show later that the same insight survives the stopped rescan.
  const Uuid insight = view.insights().front().id;

  // The next day the measurement is stopped while it walks Zeta, the last folder.
  fixture.environment().advance(24h);
  morvantide::testing::Gate gate;
  // Zeta is measured last, so holding its listing stops the scan after Alpha and Beta.
  fixture.fs().onList(fixture.home() / "Zeta", [&] { gate.arriveAndWait(); });
  QTest::mouseClick(qobject_cast<QPushButton*>(child(view, "rescanButton")), Qt::LeftButton);
  ASSERT_TRUE(waitUntil([&] { return gate.reached(); }));
  processEvents();
  EXPECT_TRUE(view.isScanning());
  EXPECT_TRUE(child(view, "busyView")->isVisible());
  EXPECT_EQ(view.findChild<app::BusyView*>()->label()->text(), QStringLiteral("Measuring folder sizes…"));
  EXPECT_FALSE(child(view, "rescanButton")->isEnabled());
  // The results are hidden while the measurement runs.
  EXPECT_FALSE(child(view, "results")->isVisible());
  QTest::mouseClick(qobject_cast<QPushButton*>(child(view, "stopButton")), Qt::LeftButton);
  processEvents();
  // Stopping only asks: the screen waits for the scanner to hand back what it has.
  EXPECT_TRUE(view.isScanning());
  gate.release();
  ASSERT_TRUE(finished(view));
  processEvents();

  // Zeta, which was never measured, is missing from the list.
  EXPECT_EQ(listed(view), (std::vector<std::pair<QString, QString>>{{"Alpha", "600 MB"}, {"Beta", "300 MB"}}));
  EXPECT_TRUE(view.isPartial());
  EXPECT_TRUE(child(view, "partialNotice")->isVisible());
  // Alpha and Beta, and the application's own small stores.
  EXPECT_TRUE(view.findChild<QLabel*>(QStringLiteral("partialTotal"))->text().startsWith(QStringLiteral("900")));
  // Nothing of the day was recorded, and the growth shown before stays.
  EXPECT_EQ(history().trend("Alpha").size(), 2u);
  ASSERT_EQ(view.insights().size(), 1u);
  EXPECT_EQ(view.insights().front().id, insight);
  EXPECT_TRUE(child(view, "growthSection")->isVisible());
}

TEST_F(StorageAnalyzerTest, RescanMeasuresAfreshAFolderWhoseFileGrewDeepInside) {
  const auto folder = fixture.home() / "Projects";
  const auto file = folder / "build/output/app.bin";
  morvantide::testing::writeFileOfSize(file, 2 * MB);
  // A unique_ptr lets the test replace the view with a fresh one on the same fixture.
  std::unique_ptr<StorageAnalyzerView> view;
  const auto folderSize = [&] {
    for (const auto& [name, size] : listed(*view)) {
      if (name == QStringLiteral("Projects")) return size;
    }
    return QString();
  };
  view = std::make_unique<StorageAnalyzerView>(fixture.services());
  ASSERT_TRUE(finished(*view));
  processEvents();
  EXPECT_EQ(folderSize(), QStringLiteral("2 MB"));

  // The file grows; the folder itself, and with it its modification date, stays as it was.
  const auto folderDate = std::filesystem::last_write_time(folder);
  morvantide::testing::writeFileOfSize(file, 30 * MB);
  // The folder's old modification time is put back, so only the file's contents have changed.
  std::filesystem::last_write_time(folder, folderDate);

  // A screen's first measurement takes the size measured within the hour...
  view = std::make_unique<StorageAnalyzerView>(fixture.services());
  ASSERT_TRUE(finished(*view));
  processEvents();
  EXPECT_EQ(folderSize(), QStringLiteral("2 MB"));
  // ...and Rescan measures afresh.
  QTest::mouseClick(qobject_cast<QPushButton*>(child(*view, "rescanButton")), Qt::LeftButton);
  ASSERT_TRUE(finished(*view));
  processEvents();
  EXPECT_EQ(folderSize(), QStringLiteral("30 MB"));
}

TEST_F(StorageAnalyzerTest, MeasuresOffTheGuiThread) {
  // Atomics, because the hook runs on the measuring thread while the test reads the flags on its
  // own thread.
  std::atomic<bool> listed = false;
  std::atomic<bool> onTheGuiThread = false;
  const auto gui = std::this_thread::get_id();
  fixture.fs().onList(fixture.home(), [&] {
    listed = true;
    // Records whether any listing of home ran on the test's GUI thread.
    if (std::this_thread::get_id() == gui) onTheGuiThread = true;
  });
  StorageAnalyzerView view(fixture.services());
  ASSERT_TRUE(finished(view));
  EXPECT_TRUE(listed);
  EXPECT_FALSE(onTheGuiThread) << "the home folder was listed on the GUI thread";
}

TEST_F(StorageAnalyzerTest, SwitchingModesShowsTheSameFoldersWithoutMeasuringAgain) {
  std::atomic<int> measurements = 0;
  // Counts listings of home, one per measurement.
  fixture.fs().onList(fixture.home(), [&] { ++measurements; });
  StorageAnalyzerView view(fixture.services());
  view.resize(900, 700);
  view.show();
  ASSERT_TRUE(finished(view));
  processEvents();

  auto* spaceMap = child(view, "spaceMapSection");
  auto* list = child(view, "listSection");
  EXPECT_EQ(view.viewMode(), StorageAnalyzerView::ViewMode::spaceMap);
  EXPECT_TRUE(spaceMap->isVisible());
  EXPECT_FALSE(list->isVisible());
  // A segment is chosen by a click, and as an assistive tool chooses it: by its toggle action.
  using Choose = std::function<void(const char*)>;
  const Choose byClick = [&](const char* segment) {
    QTest::mouseClick(qobject_cast<QAbstractButton*>(child(view, segment)), Qt::LeftButton);
  };
  const Choose byToggleAction = [&](const char* segment) {
    // Chooses the segment through its accessibility interface, without any mouse input.
    QAccessible::queryAccessibleInterface(child(view, segment))
        ->actionInterface()
        ->doAction(QAccessibleActionInterface::toggleAction());
  };
  // Both ways of choosing run through list mode and back again.
  for (const auto& choose : {byClick, byToggleAction}) {
    choose("listMode");
    processEvents();
    EXPECT_FALSE(spaceMap->isVisible());
    EXPECT_TRUE(list->isVisible());
    EXPECT_EQ(listed(view).size(), 3u);
    choose("spaceMapMode");
    processEvents();
    EXPECT_TRUE(spaceMap->isVisible());
    EXPECT_FALSE(list->isVisible());
  }
  // Switching modes never measured again: only the first measurement is counted.
  EXPECT_EQ(measurements, 1);

  // The mode outlives a rescan.
  QTest::mouseClick(qobject_cast<QAbstractButton*>(child(view, "listMode")), Qt::LeftButton);
  QTest::mouseClick(qobject_cast<QPushButton*>(child(view, "rescanButton")), Qt::LeftButton);
  ASSERT_TRUE(finished(view));
  processEvents();
  EXPECT_EQ(measurements, 2);
  EXPECT_TRUE(list->isVisible());
}

// How much of the bar's width is painted, from the middle line of its picture.
double paintedShare(QWidget* bar) {
  // Renders the bar into a transparent image, counts the pixels on the middle row whose alpha is
  // above 128, and divides by the width; a 200 px bar with 100 such pixels gives 0.5.
  QImage image(bar->size(), QImage::Format_ARGB32);
  image.fill(Qt::transparent);
  bar->render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
  int painted = 0;
  for (int x = 0; x < image.width(); ++x) {
    if (qAlpha(image.pixel(x, image.height() / 2)) > 128) ++painted;
  }
  return static_cast<double>(painted) / image.width();
}

TEST_F(StorageAnalyzerTest, ListRowsRevealTheirFolderShowBarsAgainstTheLargestAndOpenTheirHistory) {
  // Zeta is raised to 300 MB, so Alpha at 600 MB is the largest and Beta's bar should be half as
  // long.
  setSize("Zeta", 300 * MB);
  StorageAnalyzerView view(fixture.services());
  view.resize(900, 700);
  view.show();
  ASSERT_TRUE(finished(view));
  QTest::mouseClick(qobject_cast<QAbstractButton*>(child(view, "listMode")), Qt::LeftButton);
  processEvents();

  // The three folders first, then the application's own small stores.
  const auto rows = view.findChildren<QAbstractButton*>(QStringLiteral("folderRow"));
  ASSERT_GE(rows.size(), 3);
  // The largest size may exceed 600 MB by up to 8192 bytes, for the folder's own blocks.
  EXPECT_NEAR(view.maxSize(), 600 * MB, 8192) << "the file, and the folder's own blocks";
  EXPECT_NEAR(paintedShare(rows[0]->findChild<QWidget*>(QStringLiteral("sizeBar"))), 1.0, 0.02);
  EXPECT_NEAR(paintedShare(rows[1]->findChild<QWidget*>(QStringLiteral("sizeBar"))), 0.5, 0.02);

  // Clicking Beta's row reveals that folder in the workspace.
  QTest::mouseClick(rows[1], Qt::LeftButton);
  processEvents();
  ASSERT_EQ(fixture.app().workspace().revealed.size(), 1u);
  EXPECT_EQ(fixture.app().workspace().revealed.front(), std::vector<std::filesystem::path>{fixture.home() / "Beta"});

  // The chart button of the third row opens Zeta's history; closing it clears the name, and
  // opening it again makes a new sheet.
  const auto charts = view.findChildren<QAbstractButton*>(QStringLiteral("trendButton"));
  ASSERT_GE(charts.size(), 3);
  EXPECT_EQ(charts[2]->toolTip(), QStringLiteral("View size history"));
  QTest::mouseClick(charts[2], Qt::LeftButton);
  processEvents();
  EXPECT_EQ(view.trendFolderName(), std::optional<std::string>("Zeta"));
  // The QPointer turns null once the sheet is deleted, which the check after reject relies on.
  QPointer<FolderTrendView> sheet = view.findChild<FolderTrendView*>();
  ASSERT_NE(sheet, nullptr);
  EXPECT_EQ(sheet->folderName(), "Zeta");
  EXPECT_TRUE(sheet->isVisible());
  // Closing the sheet clears trendFolderName and deletes the sheet, so clicking again builds a new
  // one.
  sheet->reject();
  processEvents();
  EXPECT_EQ(view.trendFolderName(), std::nullopt);
  EXPECT_EQ(sheet, nullptr);
  QTest::mouseClick(charts[2], Qt::LeftButton);
  processEvents();
  EXPECT_NE(view.findChild<FolderTrendView*>(), nullptr);
  // The count stays at one: opening the chart does not reveal the folder.
  EXPECT_EQ(fixture.app().workspace().revealed.size(), 1u) << "the chart button reveals nothing";
}

TEST_F(StorageAnalyzerTest, AHomeWithNothingToMeasureSaysSo) {
  // Empties home completely, including the fixture's planted folders.
  for (const auto& entry : std::filesystem::directory_iterator(fixture.home())) std::filesystem::remove_all(entry);
  StorageAnalyzerView view(fixture.services());
  view.show();
  ASSERT_TRUE(finished(view));
  processEvents();
  EXPECT_TRUE(child(view, "emptyText")->isVisible());
  EXPECT_EQ(qobject_cast<QLabel*>(child(view, "emptyText"))->text(), QStringLiteral("No folders found."));
  EXPECT_FALSE(child(view, "results")->isVisible());
  EXPECT_TRUE(child(view, "rescanButton")->isEnabled());
}

// The Trash's row opens the Trash itself, not the folder it lies in; and where no file manager
// shows anything, the screen says so instead of nothing.
TEST(LinuxStorageAnalyzer, TheTrashOpensAsTheTrashAndWhatCouldNotBeShownIsSaid) {
  morvantide::testing::AppFixture fixture(
      {"morvantide"}, [](app::PlatformServices& platform) { platform.locations = &engine::linuxLayout(); });
  const morvantide::testing::LinuxHome home(fixture.home().path());
  home.file(home.data / "Trash/files/old.txt");
  home.file(home.documents / "report.txt");
  QWidget window;
  // Parented to a window, so the message box is looked up through the window.
  auto* view = new StorageAnalyzerView(fixture.screenServices(), &window);
  window.resize(900, 700);
  window.show();
  ASSERT_TRUE(waitUntil([&] { return !view->isScanning(); }));
  QTest::mouseClick(qobject_cast<QAbstractButton*>(view->findChild<QWidget*>(QStringLiteral("listMode"))),
                    Qt::LeftButton);
  processEvents();
  const auto rowOf = [&](const QString& name) -> QAbstractButton* {
    for (auto* row : view->findChildren<QAbstractButton*>(QStringLiteral("folderRow"))) {
      if (row->findChild<QLabel*>(QStringLiteral("folderName"))->text() == name) return row;
    }
    return nullptr;
  };
  ASSERT_NE(rowOf(QStringLiteral("Trash")), nullptr);
  ASSERT_NE(rowOf(QStringLiteral("Documents")), nullptr);
  auto& workspace = fixture.workspace();
  QTest::mouseClick(rowOf(QStringLiteral("Trash")), Qt::LeftButton);
  using Shown = std::vector<std::pair<std::string, std::filesystem::path>>;
  EXPECT_EQ(workspace.shownFolders, (Shown{{"trash:///", home.data / "Trash/files"}}));
  EXPECT_TRUE(workspace.revealed.empty());
  EXPECT_EQ(window.findChild<QMessageBox*>(QStringLiteral("notShownMessage")), nullptr);

  // From here on, the workspace reports that no file manager showed anything.
  workspace.showsNothing = true;
  for (const auto* name : {"Documents", "Trash"}) {
    QTest::mouseClick(rowOf(QString::fromLatin1(name)), Qt::LeftButton);
    auto* box = window.findChild<QMessageBox*>(QStringLiteral("notShownMessage"));
    ASSERT_NE(box, nullptr) << name;
    EXPECT_TRUE(box->isVisible()) << name;
    EXPECT_EQ(box->text(), QStringLiteral("No file manager could show the item.")) << name;
    // Deletes each box, so the next iteration finds the box for its own click.
    delete box;
  }
  // Documents is still recorded as revealed once; the Trash went through shownFolders instead.
  ASSERT_EQ(workspace.revealed.size(), 1u);
  EXPECT_EQ(workspace.revealed[0], std::vector<std::filesystem::path>{home.documents});
}

TEST_F(StorageAnalyzerTest, AMeasurementThatFailsSaysWhatFailedAndRescanTriesAgain) {
  // Listing home throws, so the measurement fails with this message.
  fixture.fs().onList(fixture.home(), [] { throw std::runtime_error("the disk went away"); });
  StorageAnalyzerView view(fixture.services());
  view.show();
  ASSERT_TRUE(finished(view));
  processEvents();
  EXPECT_TRUE(child(view, "emptyText")->isVisible());
  EXPECT_EQ(qobject_cast<QLabel*>(child(view, "emptyText"))->text(),
            QStringLiteral("The home folder could not be measured: the disk went away"));
  EXPECT_FALSE(child(view, "results")->isVisible());

  // An empty function removes the hook, so the rescan succeeds.
  fixture.fs().onList(fixture.home(), {});
  QTest::mouseClick(qobject_cast<QPushButton*>(child(view, "rescanButton")), Qt::LeftButton);
  ASSERT_TRUE(finished(view));
  processEvents();
  EXPECT_FALSE(child(view, "emptyText")->isVisible());
  EXPECT_EQ(names(view.folders()), (std::vector<std::string>{"Alpha", "Beta", "Zeta"}));
}

TEST(StorageAnalyzerOnTheRealEngines, AHomeHoldingANameThatIsNotUtf8ListsEveryFolder) {
  // A plain AppFixture with the real engines, not the storage fake.
  morvantide::testing::AppFixture fixture;
  // A folder named in Latin-1, as old archives unpack, beside one named in UTF-8.
  morvantide::testing::writeFileOfSize(fixture.home() / "R\xE9sum\xE9s" / "cv.pdf", 300'000);
  morvantide::testing::writeFileOfSize(fixture.home() / "Documents" / "report.pdf", 200'000);
  StorageAnalyzerView view(fixture.screenServices());
  view.resize(1000, 800);
  view.show();
  ASSERT_TRUE(waitUntil([&] { return !view.isScanning(); }));
  processEvents();

  ASSERT_TRUE(view.findChild<QWidget*>(QStringLiteral("results"))->isVisible());
  QStringList shown;
  for (auto* row : view.findChildren<QAbstractButton*>(QStringLiteral("folderRow"))) {
    const QString name = row->findChild<QLabel*>(QStringLiteral("folderName"))->text();
    if (!name.startsWith(u'.')) shown << name;
  }
  // The non-UTF-8 bytes show as backslash escapes in the label, while the UTF-8 name shows as it
  // is.
  EXPECT_EQ(shown, (QStringList{QStringLiteral("R\\xE9sum\\xE9s"), QStringLiteral("Documents")}));
  // The day's size is kept under the name's own bytes.
  EXPECT_EQ(fixture.services().storageHistory().trend("R\xE9sum\xE9s").size(), 1u);
}

TEST(StorageAnalyzerOnTheRealEngines, ShowsTheScannersSizesAndATileRevealsItsFolder) {
  morvantide::testing::AppFixture fixture;
  const auto& home = fixture.home();
  morvantide::testing::writeFileOfSize(home / "Movies" / "film.mov", 3'000'000);
  morvantide::testing::writeFileOfSize(home / "Movies" / "Extras" / "trailer.mov", 1'200'000);
  morvantide::testing::writeFileOfSize(home / "Documents" / "report.pdf", 900'000);
  morvantide::testing::writeFileOfSize(home / "Music" / "song.flac", 400'000);
  morvantide::testing::writeFileOfSize(home / "notes.txt", 50'000);
  morvantide::testing::writeFileOfSize(home / ".hidden" / "secret", 5'000'000);

  StorageAnalyzerView view(fixture.screenServices());
  view.resize(1000, 800);
  view.show();
  ASSERT_TRUE(waitUntil([&] { return !view.isScanning(); }));
  processEvents();

  // A second, separate scan, used as the expected result.
  const auto expected = fixture.services().makeStorageScanner()->largestTopLevelFolders();
  // The application's own stores grow between the two measurements; the rest is as measured.
  const auto planted = [](const std::vector<engine::FolderSize>& folders) {
    std::vector<std::pair<std::filesystem::path, std::int64_t>> result;
    for (const auto& folder : folders) {
      if (!folder.isHidden() || folder.name() == ".hidden") result.emplace_back(folder.url, folder.sizeBytes);
    }
    return result;
  };
  EXPECT_EQ(planted(view.folders()), planted(expected.folders));
  const auto named = [&](const std::string& name) {
    return std::find_if(view.folders().begin(), view.folders().end(),
                        [&](const engine::FolderSize& folder) { return folder.name() == name; });
  };
  // The folders' own blocks count, as du counts them; hidden entries are listed too.
  ASSERT_NE(named("Movies"), view.folders().end());
  using morvantide::testing::allocatedSize;
  // Movies counts the allocated blocks of both folders as well as both files.
  EXPECT_EQ(named("Movies")->sizeBytes, allocatedSize(home / "Movies") + allocatedSize(home / "Movies" / "Extras") +
                                            allocatedSize(home / "Movies" / "film.mov") +
                                            allocatedSize(home / "Movies" / "Extras" / "trailer.mov"));
  ASSERT_NE(named(".hidden"), view.folders().end());
  EXPECT_EQ(named(".hidden")->kind, engine::HomeEntryKind::hidden);

  auto* treemap = view.findChild<TreemapView*>();
  const auto tiles = treemap->tiles();
  // Each folder gets one tile, hidden folders included.
  ASSERT_EQ(tiles.size(), view.folders().size());
  // Clicks the centre of the second tile.
  QTest::mouseClick(treemap, Qt::LeftButton, {}, tiles[1].rect.center().toPoint());
  processEvents();
  ASSERT_EQ(fixture.workspace().revealed.size(), 1u);
  // The click reveals the folder at the same index in the scanner's result.
  EXPECT_EQ(fixture.workspace().revealed.front(), std::vector<std::filesystem::path>{expected.folders[1].url});
}

}  // namespace
}  // namespace morvantide::ui
