/*
 * Exercises LargeFileFinderView through its child widgets, which the helpers find by object name,
 * over a StorageScreenFixture whose fake file system can hold listings, fail moves and count work.
 * Each test plants sparse files under the fixture's home, builds and shows a view, and waits until
 * it stops scanning. It then calls processEvents so the widgets reflect the result, and only then
 * reads rows, ticks boxes or clicks buttons. Moves run asynchronously, so tests wait on the view's
 * files() or notMoved() counts, or on the app's jobs, before checking the disk, the list and the
 * cleanup history.
 */
#include "ui/storage/large_file_finder_view.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QCheckBox>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTest>

#include <chrono>
#include <fstream>
#include <functional>
#include <stdexcept>

#include "app/kit/busy_view.h"
#include "app/kit/elided_label.h"
#include "app/kit/styled_label.h"
#include "support/accessible_reading.h"
#include "support/app_fixture.h"
#include "support/change_since_listed.h"
#include "support/temp_dir.h"
#include "ui/storage/storage_screen_fixture.h"

namespace morvantide::ui {
namespace {

using morvantide::testing::processEvents;
using morvantide::testing::waitUntil;

// A file of `length` bytes that takes no room on disk.
void sparseFile(const std::filesystem::path& path, std::int64_t length) {
  // Creates the parent folders first, so a path several levels under home, such as Downloads/Old,
  // can be planted in one call.
  std::filesystem::create_directories(path.parent_path());
  // Opening and closing the stream creates the file empty, or truncates one that already exists,
  // so a loop can plant the same path again with a new length.
  std::ofstream(path).close();
  // Extending the file with resize_file sets its length without writing data, so a test can plant
  // many files of 100 MB or more at almost no cost in disk space.
  std::filesystem::resize_file(path, static_cast<std::uintmax_t>(length));
}

// Gives each test a fresh StorageScreenFixture, plus static helpers that reach into a view by
// object name rather than through its API.
class LargeFileFinderTest : public ::testing::Test {
 protected:
  static bool finished(const LargeFileFinderView& view) {
    // Polls until isScanning() turns false and returns waitUntil's result, so callers can put it
    // under ASSERT_TRUE and stop when the scan never ends.
    return waitUntil([&] { return !view.isScanning(); });
  }
  // The text shown in place of the list once the scan has ended; empty while the list shows.
  static QString emptyTextOnceScanned(const LargeFileFinderView& view) {
    // Returns a sentinel that matches no expected text, so a scan that never ends fails the
    // comparison with a readable value instead of reading the label mid-scan.
    if (!finished(view)) return QStringLiteral("(still scanning)");
    // Lets queued updates reach the widgets before the label's visibility is read.
    processEvents();
    auto* empty = view.findChild<QLabel*>(QStringLiteral("emptyText"));
    // A hidden label gives an empty QString, so an expected message only matches when the list is
    // really replaced.
    return empty->isVisible() ? empty->text() : QString();
  }
  static QPushButton* button(const QWidget& view, const char* name) {
    return view.findChild<QPushButton*>(QString::fromLatin1(name));
  }
  // The paths the list shows, in order.
  static std::vector<std::string> listedPaths(const LargeFileFinderView& view) {
    std::vector<std::string> paths;
    // Walks the rows in the order findChildren returns them, which the tests take as the order on
    // screen.
    for (auto* row : rows(view)) {
      // Reads fullText rather than text, because an elided label may show a shortened path.
      paths.push_back(row->findChild<app::ElidedLabel*>(QStringLiteral("filePath"))->fullText().toStdString());
    }
    return paths;
  }
  static QList<QWidget*> rows(const LargeFileFinderView& view) {
    auto* list = view.findChild<QWidget*>(QStringLiteral("largeFileList"));
    // The lookup descends into nested children, so rows inside a scroll area's viewport are still
    // found.
    return list->findChildren<QWidget*>(QStringLiteral("largeFileRow"));
  }
  // QList::value returns nullptr for an index past the end, so a missing row shows up as a null
  // pointer and does not trigger an out-of-range assertion.
  static QWidget* row(const LargeFileFinderView& view, int index) { return rows(view).value(index); }
  static void tick(const LargeFileFinderView& view, int index) {
    // Clicks the row's own check box at its centre, the way a user ticks it.
    QTest::mouseClick(row(view, index)->findChild<QCheckBox*>(QStringLiteral("fileToggle")), Qt::LeftButton);
  }

  morvantide::testing::StorageScreenFixture fixture;
};

// Plants 52 files from 100,000,000 to 100,051,000 bytes, 1,000 bytes apart, so the cap of 50 drops
// file-0 and file-1, the two smallest.
TEST_F(LargeFileFinderTest, ListsAtMostTheFiftyLargestContentFilesOfOneHundredMegabytesOrMore) {
  const auto home = fixture.home();
  // Using i % 6 spreads the files over six content folders, so the list has to merge several
  // folders by size.
  const char* folders[] = {"Desktop", "Documents", "Downloads", "Pictures", "Movies", "Music"};
  for (int i = 0; i < 52; ++i) {
    sparseFile(home / folders[i % 6] / ("file-" + std::to_string(i) + ".bin"), 100'000'000 + i * 1'000);
  }
  // One byte under the cutoff, so it must be left off even though it lies in a content folder.
  sparseFile(home / "Movies" / "just-under.bin", 99'999'999);
  // The largest file of all, placed outside the content folders; it is absent from the list only
  // if the scan stays inside them.
  sparseFile(home / "Projects" / "outside-the-content-folders.bin", 900'000'000);

  LargeFileFinderView view(fixture.services());
  view.resize(900, 600);
  view.show();
  ASSERT_TRUE(finished(view));
  processEvents();

  const auto paths = listedPaths(view);
  ASSERT_EQ(paths.size(), 50u);
  for (std::size_t i = 0; i < paths.size(); ++i) {
    // Largest first: the entry at index 0 is file-51, which lies in folders[51 % 6], Pictures, and
    // the entry at index 49 is file-2.
    const int n = 51 - static_cast<int>(i);
    EXPECT_EQ(paths[i], (home / folders[n % 6] / ("file-" + std::to_string(n) + ".bin")).string());
  }
  // file-51 is 100,051,000 bytes, which shows as 100.1 MB in decimal megabytes with one decimal
  // place.
  EXPECT_EQ(row(view, 0)->findChild<QLabel*>(QStringLiteral("fileSize"))->text(), QStringLiteral("100.1 MB"));
  EXPECT_EQ(button(view, "moveToTrashButton")->text(), QStringLiteral("Move to Trash"));
  // The button stays disabled until something is ticked.
  EXPECT_FALSE(button(view, "moveToTrashButton")->isEnabled());

  tick(view, 0);
  tick(view, 3);
  // The button's label carries the number of ticked rows.
  EXPECT_EQ(button(view, "moveToTrashButton")->text(), QStringLiteral("Move 2 to Trash"));
  EXPECT_TRUE(button(view, "moveToTrashButton")->isEnabled());
  // A new scan starts with nothing ticked.
  QTest::mouseClick(button(view, "rescanButton"), Qt::LeftButton);
  // Checked straight after the click, while the new scan is still running: the selection is
  // cleared when the scan starts, not when it ends.
  EXPECT_TRUE(view.selected().empty());
  EXPECT_EQ(button(view, "moveToTrashButton")->text(), QStringLiteral("Move to Trash"));
  // Waits for the rescan to end, so the view is not destroyed while it is still scanning.
  ASSERT_TRUE(finished(view));
}

TEST_F(LargeFileFinderTest, AMoveTakesOffOnlyTheFilesThatMovedAndRecordsThemAndWhatFailed) {
  const auto home = fixture.home();
  const auto film = home / "Movies" / "film.mov";
  const auto backup = home / "Documents" / "backup.tar";
  const auto image = home / "Downloads" / "disk.img";
  sparseFile(film, 150'000'000);
  sparseFile(backup, 120'000'000);
  sparseFile(image, 100'000'000);
  // Makes only the backup's move fail, with EIO, so one move call yields both a moved and a failed
  // item.
  fixture.faults().fail(platform::testing::FsOperation::move, backup, EIO);

  LargeFileFinderView view(fixture.services());
  view.resize(900, 600);
  view.show();
  ASSERT_TRUE(finished(view));
  processEvents();
  // The rows are ordered by size: 150, 120 and then 100 MB.
  ASSERT_EQ(listedPaths(view), (std::vector<std::string>{film.string(), backup.string(), image.string()}));

  tick(view, 0);
  tick(view, 1);
  QTest::mouseClick(button(view, "moveToTrashButton"), Qt::LeftButton);
  // The move runs asynchronously, so the test waits for the moved film to drop out of files().
  ASSERT_TRUE(waitUntil([&] { return view.files().size() == 2; }));
  processEvents();

  // The film went to the Trash and off the list; the backup stayed in both places, marked.
  EXPECT_FALSE(std::filesystem::exists(film));
  // The film ends up in the fixture home's freedesktop Trash folder under its own name.
  EXPECT_TRUE(std::filesystem::exists(home / ".local/share/Trash/files/film.mov"));
  EXPECT_TRUE(std::filesystem::exists(backup));
  EXPECT_EQ(listedPaths(view), (std::vector<std::string>{backup.string(), image.string()}));
  // Only a row whose move failed gets a moveFailure child; the untouched image row has none.
  EXPECT_NE(row(view, 0)->findChild<QWidget*>(QStringLiteral("moveFailure")), nullptr);
  EXPECT_EQ(row(view, 1)->findChild<QWidget*>(QStringLiteral("moveFailure")), nullptr);
  // Every tick is cleared after a move, including the tick on the file that failed.
  EXPECT_TRUE(view.selected().empty());
  EXPECT_FALSE(button(view, "moveToTrashButton")->isEnabled());

  const auto entries = fixture.app().services().cleanupHistory().recentEntries();
  ASSERT_EQ(entries.size(), 1u);
  EXPECT_EQ(entries[0].source, "Large File Finder");
  EXPECT_EQ(entries[0].itemNames, std::vector<std::string>{"film.mov"});
  // totalBytes counts only what actually moved: the film's 150,000,000 bytes, not the backup's
  // 120,000,000.
  EXPECT_EQ(entries[0].totalBytes, 150'000'000);
  using engine::MoveFailureReason;
  // EIO has no specific reason of its own, so it is recorded as MoveFailureReason::other, together
  // with the failed path.
  EXPECT_EQ(entries[0].failures, (std::vector<engine::CleanupFailure>{{backup.string(), MoveFailureReason::other}}));

  // A move in which nothing moves is recorded all the same, as a clean's is, and marks both.
  fixture.faults().fail(platform::testing::FsOperation::move, image, EIO);
  tick(view, 0);
  tick(view, 1);
  QTest::mouseClick(button(view, "moveToTrashButton"), Qt::LeftButton);
  // Waits on notMoved() because files() keeps two entries when nothing leaves the list.
  ASSERT_TRUE(waitUntil([&] { return view.notMoved().size() == 2; }));
  processEvents();
  EXPECT_EQ(listedPaths(view), (std::vector<std::string>{backup.string(), image.string()}));
  EXPECT_NE(row(view, 1)->findChild<QWidget*>(QStringLiteral("moveFailure")), nullptr);
  const auto after = fixture.app().services().cleanupHistory().recentEntries();
  ASSERT_EQ(after.size(), 2u);
  // The newest entry comes first, and its empty itemNames shows that a move where nothing moved is
  // still recorded.
  EXPECT_TRUE(after[0].itemNames.empty());
  EXPECT_EQ(after[0].failures, (std::vector<engine::CleanupFailure>{{backup.string(), MoveFailureReason::other},
                                                                    {image.string(), MoveFailureReason::other}}));
}

// A file replaced under its name since the scan (a new download), or written to since, is not
// the file the user ticked: it stays where it is, listed and marked, out of the history, and the
// screen says so.
TEST_F(LargeFileFinderTest, AFileThatChangedSinceTheScanStaysAndTheScreenSaysSo) {
  const auto home = fixture.home();
  const auto film = home / "Movies" / "film.mov";
  const auto image = home / "Downloads" / "disk.img";
  // Both files are dated an hour back, so a later write gives them a clearly newer modification
  // time.
  const auto anHourAgo = std::chrono::system_clock::now() - std::chrono::hours(1);
  const morvantide::testing::ChangeSinceListed cases[] = {
      {"replaced",
       [&] {
         // The replacement has the same size and the same modification time as the listed file, so
         // only the file's identity tells it apart.
         sparseFile(home / "Movies/.partial", 150'000'000);
         morvantide::testing::setModificationTime(home / "Movies/.partial", anHourAgo);
         std::filesystem::rename(home / "Movies/.partial", film);
       }},
      {"modified", [&] { std::filesystem::resize_file(film, 160'000'000); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case plants both files afresh and builds its own view, so the two cases do not share
    // state.
    sparseFile(film, 150'000'000);
    sparseFile(image, 100'000'000);
    for (const auto& path : {film, image}) morvantide::testing::setModificationTime(path, anHourAgo);
    LargeFileFinderView view(fixture.services());
    view.resize(900, 600);
    view.show();
    ASSERT_TRUE(finished(view));
    processEvents();
    ASSERT_EQ(listedPaths(view), (std::vector<std::string>{film.string(), image.string()}));
    auto* note = view.findChild<QLabel*>(QStringLiteral("changedSinceScanNote"));
    // The skipped-item note stays hidden until a move has skipped something.
    EXPECT_FALSE(note->isVisible());

    // The change happens after the scan has listed the film and before it is ticked and moved.
    c.change();
    tick(view, 0);
    tick(view, 1);
    QTest::mouseClick(button(view, "moveToTrashButton"), Qt::LeftButton);
    // The image moves and leaves the list, while the changed film stays on the list as not moved.
    ASSERT_TRUE(waitUntil([&] { return view.files().size() == 1 && view.notMoved().size() == 1; }));
    processEvents();
    EXPECT_TRUE(std::filesystem::exists(film));
    EXPECT_FALSE(std::filesystem::exists(image));
    EXPECT_EQ(listedPaths(view), std::vector<std::string>{film.string()});
    EXPECT_NE(row(view, 0)->findChild<QWidget*>(QStringLiteral("moveFailure")), nullptr);
    EXPECT_TRUE(note->isVisible());
    EXPECT_EQ(note->text(), QStringLiteral("Skipped 1 item (changed since the scan)"));
    const auto entries = fixture.app().services().cleanupHistory().recentEntries();
    ASSERT_FALSE(entries.empty());
    // Only the image appears in the newest history entry; the skipped film is not recorded as
    // moved.
    EXPECT_EQ(entries[0].itemNames, std::vector<std::string>{"disk.img"});
    // The image is already in the Trash; removing the film leaves home empty for the next case.
    std::filesystem::remove(film);
  }
}

TEST_F(LargeFileFinderTest, WhatAnyCleanMovedLeavesTheList) {
  const auto home = fixture.home();
  sparseFile(home / "Movies/film.mov", 150'000'000);
  // Planted one folder deeper, so the move below takes a folder that contains a listed file rather
  // than the file itself.
  sparseFile(home / "Downloads/Old/disk.img", 100'000'000);
  LargeFileFinderView view(fixture.services());
  view.show();
  ASSERT_TRUE(finished(view));
  ASSERT_EQ(view.files().size(), 2u);
  // Another screen moves the folder that holds one of them.
  ASSERT_TRUE(fixture.services().trashMoves.moveToTrash(home / "Downloads/Old"));
  ASSERT_TRUE(waitUntil([&] { return view.files().size() == 1; }));
  processEvents();
  EXPECT_EQ(listedPaths(view), std::vector<std::string>{(home / "Movies/film.mov").string()});
}

TEST_F(LargeFileFinderTest, AStoppedScanListsWhatItFoundSoFar) {
  const auto home = fixture.home();
  sparseFile(home / "Desktop" / "early.bin", 300'000'000);
  // An empty Pictures folder exists so that the listing hook below has a folder to hold on.
  std::filesystem::create_directories(home / "Pictures");
  sparseFile(home / "Music" / "late.bin", 400'000'000);
  // Held while the walk lists Pictures: the walk looks at the request before the next folder.
  morvantide::testing::Gate gate;
  // Blocks the scanning thread while it lists Pictures: Desktop has already been walked and Music
  // has not.
  fixture.fs().onList(home / "Pictures", [&] { gate.arriveAndWait(); });

  LargeFileFinderView view(fixture.services());
  view.resize(900, 600);
  view.show();
  ASSERT_TRUE(waitUntil([&] { return gate.reached(); }));
  processEvents();
  auto* busy = view.findChild<app::BusyView*>(QStringLiteral("scanningView"));
  ASSERT_NE(busy, nullptr);
  EXPECT_TRUE(busy->isVisible());
  // The busy label names the folders being searched.
  EXPECT_EQ(busy->label()->text(), QStringLiteral("Scanning Desktop, Documents, Downloads, Pictures, Videos, Music…"));
  // Rescan is disabled while a scan is running.
  EXPECT_FALSE(button(view, "rescanButton")->isEnabled());
  QTest::mouseClick(button(view, "stopButton"), Qt::LeftButton);
  // Stop only asks the scan to end; the scan goes on until the held listing returns.
  EXPECT_TRUE(view.isScanning());
  gate.release();
  ASSERT_TRUE(finished(view));
  processEvents();
  // Only what had been found before the stop is listed: early.bin is there, and late.bin in Music
  // is not.
  EXPECT_EQ(listedPaths(view), std::vector<std::string>{(home / "Desktop" / "early.bin").string()});
}

TEST_F(LargeFileFinderTest, NothingLargeSaysSo) {
  // One byte under the cutoff, so nothing qualifies and the empty message shows.
  sparseFile(fixture.home() / "Documents" / "small.txt", 99'999'999);
  LargeFileFinderView view(fixture.services());
  view.show();
  EXPECT_EQ(emptyTextOnceScanned(view), QStringLiteral("No files over 100 MB found in your content folders."));
  EXPECT_TRUE(button(view, "rescanButton")->isEnabled());
  EXPECT_FALSE(button(view, "moveToTrashButton")->isEnabled());
  EXPECT_EQ(button(view, "moveToTrashButton")->text(), QStringLiteral("Move to Trash"));
}

TEST_F(LargeFileFinderTest, ASearchThatFailsSaysWhatFailedAndRescanTriesAgain) {
  const auto home = fixture.home();
  sparseFile(home / "Music" / "album.flac", 200'000'000);
  // An exception thrown while Music is listed becomes the failure message, with its text after the
  // fixed prefix.
  fixture.fs().onList(home / "Music", [] { throw std::runtime_error("the disk went away"); });
  LargeFileFinderView view(fixture.services());
  view.show();
  EXPECT_EQ(emptyTextOnceScanned(view), QStringLiteral("The content folders could not be searched: the disk went away"));

  // An empty function removes the hook, so the next listing succeeds.
  fixture.fs().onList(home / "Music", {});
  QTest::mouseClick(button(view, "rescanButton"), Qt::LeftButton);
  ASSERT_TRUE(finished(view));
  processEvents();
  EXPECT_EQ(listedPaths(view), std::vector<std::string>{(home / "Music" / "album.flac").string()});
}

// A screen reader finds the list under the screen's name, reads each row as its file's name, size
// and folder, and each row's tick box as a tick box named by the file, with its state; a file the
// move left says so.
TEST_F(LargeFileFinderTest, AScreenReaderReadsEachRowAsItsFileSizeAndFolderWithItsTickBox) {
  using morvantide::testing::readRows;
  using morvantide::testing::tickBoxIn;
  const auto home = fixture.home();
  sparseFile(home / "Movies" / "film.mov", 150'000'000);
  sparseFile(home / "Documents" / "Old" / "backup.tar", 120'000'000);
  // Makes the backup's move fail, so the last part of the test can read a row that the move left
  // behind.
  fixture.faults().fail(platform::testing::FsOperation::move, home / "Documents" / "Old" / "backup.tar", EIO);
  LargeFileFinderView view(fixture.services());
  view.resize(900, 600);
  view.show();
  ASSERT_TRUE(finished(view));
  processEvents();

  auto* list = view.findChild<QWidget*>(QStringLiteral("largeFileList"));
  EXPECT_EQ(morvantide::testing::listName(list), QStringLiteral("Large File Finder"));
  auto rows = readRows(list);
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[0].name, QStringLiteral("film.mov"));
  // Each row reads as size then folder, with home shown as ~.
  EXPECT_EQ(rows[0].description, QStringLiteral("150 MB, ~/Movies"));
  EXPECT_EQ(rows[1].name, QStringLiteral("backup.tar"));
  EXPECT_EQ(rows[1].description, QStringLiteral("120 MB, ~/Documents/Old"));
  // Ticks only the second row, so the two tick boxes are read in different states.
  tick(view, 1);
  EXPECT_EQ(tickBoxIn(rows[0]).name, QStringLiteral("film.mov"));
  EXPECT_TRUE(tickBoxIn(rows[0]).state.checkable);
  EXPECT_FALSE(tickBoxIn(rows[0]).state.checked);
  EXPECT_EQ(tickBoxIn(rows[1]).name, QStringLiteral("backup.tar"));
  EXPECT_TRUE(tickBoxIn(rows[1]).state.checked);
  // An empty list means every control in the view has an accessible name.
  EXPECT_EQ(morvantide::testing::unnamedControls(&view), QStringList());

  QTest::mouseClick(button(view, "moveToTrashButton"), Qt::LeftButton);
  ASSERT_TRUE(waitUntil([&] { return !view.notMoved().empty(); }));
  processEvents();
  rows = readRows(list);
  ASSERT_EQ(rows.size(), 2u);
  // The failure is added to the end of the row's description.
  EXPECT_EQ(rows[1].description, QStringLiteral("120 MB, ~/Documents/Old, Not moved to the Trash"));
}

// Said on its row, and recorded in the history as a clean's failures are.
TEST_F(LargeFileFinderTest, AFileThatAFullDiskKeptSaysWhyItWasNotMovedOnItsRowAndInTheHistory) {
  using morvantide::testing::readRows;
  const auto home = fixture.home();
  const auto backup = home / "Documents" / "backup.tar";
  const auto image = home / "Downloads" / "disk.img";
  sparseFile(backup, 120'000'000);
  sparseFile(image, 100'000'000);
  // ENOSPC maps to a reason with its own words; EIO does not.
  fixture.faults().fail(platform::testing::FsOperation::move, backup, ENOSPC);
  fixture.faults().fail(platform::testing::FsOperation::move, image, EIO);
  LargeFileFinderView view(fixture.services());
  view.resize(900, 600);
  view.show();
  ASSERT_TRUE(finished(view));
  processEvents();

  tick(view, 0);
  tick(view, 1);
  QTest::mouseClick(button(view, "moveToTrashButton"), Qt::LeftButton);
  ASSERT_TRUE(waitUntil([&] { return view.notMoved().size() == 2; }));
  processEvents();
  const auto said = [&](int at) {
    // Reads the label inside the row's moveFailure widget, which exists only on rows that failed.
    return row(view, at)->findChild<QWidget*>(QStringLiteral("moveFailure"))->findChild<QLabel*>()->text();
  };
  // A full disk is said in words; a failure with no words for it stays as it was.
  EXPECT_EQ(said(0), QStringLiteral("Not moved to the Trash: the disk is full"));
  EXPECT_EQ(said(1), QStringLiteral("Not moved to the Trash"));
  const auto rows = readRows(view.findChild<QWidget*>(QStringLiteral("largeFileList")));
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[0].description, QStringLiteral("120 MB, ~/Documents, Not moved to the Trash: the disk is full"));

  // Waits for the app's background jobs, so the history entry has been written before it is read.
  fixture.app().jobs().waitForIdle();
  const auto entries = fixture.app().services().cleanupHistory().recentEntries();
  ASSERT_EQ(entries.size(), 1u);
  // The failures follow the list's order, and the disk-full reason is kept separate from other.
  EXPECT_EQ(entries[0].failures,
            (std::vector<engine::CleanupFailure>{{backup.string(), engine::MoveFailureReason::diskFull},
                                                 {image.string(), engine::MoveFailureReason::other}}));
}

TEST_F(LargeFileFinderTest, LeavingTheScreenDuringAMoveStillRecordsIt) {
  const auto film = fixture.home() / "Movies" / "film.mov";
  sparseFile(film, 150'000'000);
  // The gate lets the test hold the move until the view has been destroyed.
  morvantide::testing::Gate gate;
  {
    LargeFileFinderView view(fixture.services());
    view.show();
    ASSERT_TRUE(finished(view));
    processEvents();
    // The move is held up in the Trash until the screen is gone.
    fixture.fs().beforeMove([&] { gate.arriveAndWait(); });
    tick(view, 0);
    // The view is destroyed at the closing brace while its move is still held.
    QTest::mouseClick(button(view, "moveToTrashButton"), Qt::LeftButton);
  }
  // Lets events left over from the destroyed view run before the gate is released.
  processEvents();
  ASSERT_TRUE(waitUntil([&] { return gate.reached(); }));
  gate.release();
  // Waits for the jobs to finish, so both the move and its history entry are complete before
  // checking.
  fixture.app().jobs().waitForIdle();
  EXPECT_FALSE(std::filesystem::exists(film));
  const auto entries = fixture.app().services().cleanupHistory().recentEntries();
  ASSERT_EQ(entries.size(), 1u);
  EXPECT_EQ(entries[0].itemNames, std::vector<std::string>{"film.mov"});
}

}  // namespace
}  // namespace morvantide::ui
