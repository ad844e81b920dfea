/*
 * Tests FileRecoveryView, the screen that lists Trash entries and restores or permanently deletes
 * them, against a fake home whose Trash is written as files plus .trashinfo descriptions. SetUp
 * fixes the environment's clock so ages, dates and the 30-day banner are fixed, and TearDown
 * drains background jobs and queued events. Helpers wait for loading and for the lazily filled
 * rows before reading names or finding a row's buttons. The tests cover sorting, sizes, aging
 * totals, per-disk Trash folders, accessibility, read failures, restore conflicts, Linux user-dirs
 * Desktops, and deletes refused for mounts or changed entries.
 */
#include "ui/storage/file_recovery_view.h"

#include <gtest/gtest.h>

#include <QPushButton>
#include <QTest>

#include <ctime>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

#include "app/kit/application_style.h"
#include "app/kit/elided_label.h"
#include "app/kit/styled_label.h"
#include "app/kit/text_formats.h"
#include "core/byte_count_format.h"
#include "engine/common/location_profile.h"
#include "platform/paths.h"
#include "platform/freedesktop/freedesktop_trash.h"
#include "support/accessible_reading.h"
#include "support/app_fixture.h"
#include "support/hook_file_system.h"
#include "support/linux_home.h"
#include "support/private_mount.h"
#include "support/paint_on_own_thread.h"
#include "ui/storage/lazy_row_list.h"
#include "ui/storage/screen_test_support.h"

namespace morvantide::ui {
namespace {

namespace fs = std::filesystem;
using morvantide::testing::makeSymlink;
using morvantide::testing::processEvents;
using morvantide::testing::readFile;
using morvantide::testing::waitUntil;
using morvantide::testing::writeFile;
using testing::answer;
using testing::openConfirmation;

// std::tm counts years from 1900 and months from 0. tm_isdst = -1 lets mktime decide whether
// summer time applies.
std::tm localTime(int year, int month, int day, int hour, int minute) {
  std::tm local{};
  local.tm_year = year - 1900;
  local.tm_mon = month - 1;
  local.tm_mday = day;
  local.tm_hour = hour;
  local.tm_min = minute;
  local.tm_isdst = -1;
  return local;
}

// The message the screen shows above its list; empty while none is shown.
QString message(FileRecoveryView& view) {
  // Returns an empty string while the message area is hidden, so a stale label text is never
  // mistaken for a current message.
  if (!view.findChild<QWidget*>(QStringLiteral("actionMessage"))->isVisible()) return {};
  return view.findChild<app::StyledLabel*>(QStringLiteral("actionMessageText"))->text();
}

class FileRecoveryViewTest : public ::testing::Test {
 protected:
  morvantide::testing::AppFixture fixture;
  // The Trash paths below are built from this home, so the screen and the tests agree on them.
  fs::path home = platform::standardPath(fixture.home().path());
  fs::path files = home / ".local/share/Trash/files";

  void SetUp() override {
    // Every test runs with TZ=Europe/Berlin; no change of summer time lies in the month before.
    std::tm now = localTime(2026, 6, 15, 12, 0);
    // Every age and banner total in these tests is measured from this fixed instant.
    fixture.environment().setNow(std::chrono::system_clock::from_time_t(std::mktime(&now)));
  }
  void TearDown() override {
    // Background work may still post results to the view; draining jobs and then events delivers
    // them before the fixture goes away.
    fixture.jobs().waitForIdle();
    processEvents();
  }

  // An entry of the Trash with its description, trashed at local time `deleted`.
  void trashed(const std::string& name, std::string_view contents, const std::tm& deleted) {
    // The entry's contents go into files/ and its description into info/<name>.trashinfo,
    // recording an original path under ~/Documents.
    writeFile(files / name, contents);
    writeFile(home / ".local/share/Trash/info" / (name + ".trashinfo"),
              platform::FreedesktopTrash::infoFileContents(home / "Documents" / name, deleted));
  }

  // The rows in view are made (they are made a slice at a time).
  static bool filled(FileRecoveryView& view) {
    auto* list = view.findChild<LazyRowList*>(QStringLiteral("trashList"));
    // Returns waitUntil's result, so a caller can ASSERT on it when filling never finishes.
    return waitUntil([&] { return !list->isFilling(); });
  }
  // The Trash has been read and its rows in view are made.
  static bool loaded(FileRecoveryView& view) { return waitUntil([&] { return !view.isLoading(); }) && filled(view); }

  static std::vector<std::string> rowNames(FileRecoveryView& view) {
    // Rows are made in slices, so reading labels before filling ends could miss some.
    filled(view);
    std::vector<std::string> names;
    // fullText gives the unelided name, so long names compare whole.
    for (auto* label : view.findChildren<app::ElidedLabel*>(QStringLiteral("itemName"))) {
      names.push_back(label->fullText().toStdString());
    }
    return names;
  }

  static QPushButton* rowButton(FileRecoveryView& view, const QString& name, const char* button) {
    filled(view);
    for (auto* label : view.findChildren<app::ElidedLabel*>(QStringLiteral("itemName"))) {
      if (label->fullText() == name) {
        // The button is looked up among the row's widgets, under the name label's parent. The
        // first row with that name wins, and nullptr comes back when none matches.
        return label->parentWidget()->findChild<QPushButton*>(QString::fromLatin1(button));
      }
    }
    return nullptr;
  }

};

TEST_F(FileRecoveryViewTest, ListsTheTrashByNameAndCountsWhatLayThereMoreThan30Days) {
  // Only cherry is older than 30 days; Banana at exactly 30 days is not counted, so the banner
  // reports 3000 bytes across 1 item.
  trashed("cherry", std::string(3000, 'c'), localTime(2026, 5, 16, 11, 59));  // 30 days and a minute
  trashed("Banana", std::string(2000, 'b'), localTime(2026, 5, 16, 12, 0));   // exactly 30 days
  trashed("apple", std::string(1000, 'a'), localTime(2026, 5, 17, 12, 0));    // 29 days
  // An entry without a .trashinfo is still listed, while a dot-named file never is.
  writeFile(files / "undated", "no description");
  writeFile(files / ".hidden", "never listed");

  FileRecoveryView view(fixture.screenServices());
  view.show();
  // Until both readings are done, the indicator stands in for the list.
  EXPECT_TRUE(view.findChild<QWidget*>(QStringLiteral("trashLoading"))->isVisible());
  ASSERT_TRUE(loaded(view));
  // Names are sorted without regard to case, and the undated entry sorts in by name too.
  EXPECT_EQ(rowNames(view), (std::vector<std::string>{"apple", "Banana", "cherry", "undated"}));
  const auto sizes = view.findChildren<app::StyledLabel*>(QStringLiteral("itemSize"));
  ASSERT_EQ(sizes.size(), 4);
  // The first row is apple, whose 1000 bytes format as "1 KB".
  EXPECT_EQ(sizes[0]->text(), QStringLiteral("1 KB"));
  EXPECT_TRUE(view.findChild<QWidget*>(QStringLiteral("agingBanner"))->isVisible());
  EXPECT_EQ(view.findChild<app::StyledLabel*>(QStringLiteral("agingText"))->text(),
            QStringLiteral("3 KB across 1 item has been sitting here for 30+ days, ready to reclaim whenever you "
                           "empty the Trash."));

  // Each row reveals its own entry.
  QTest::mouseClick(view.findChildren<QWidget*>(QStringLiteral("revealButton"))[1], Qt::LeftButton);
  // The button at index 1 belongs to Banana, and reveal points at the entry inside the Trash's
  // files folder, not its original place.
  ASSERT_EQ(fixture.workspace().revealed.size(), 1u);
  EXPECT_EQ(fixture.workspace().revealed[0], std::vector<fs::path>{files / "Banana"});
}

TEST_F(FileRecoveryViewTest, TheListedTrashIsDrawnWithoutTheToolkitsThreadPool) {
  // The window's style, as the application sets it.
  app::installApplicationStyle();
  // i % 28 spreads the 40 entries over 28 dates, giving rows of differing ages.
  for (int i = 0; i < 40; ++i) {
    trashed("entry " + std::to_string(i), "x", localTime(2026, 5, 1 + i % 28, 12, 0));
  }
  FileRecoveryView view(fixture.screenServices());
  view.resize(900, 700);
  view.show();
  ASSERT_TRUE(loaded(view));
  processEvents();
  // Drawing is checked at three device pixel ratios, since scaled painting can take other paths.
  for (const qreal ratio : {1.0, 1.5, 2.0}) {
    SCOPED_TRACE(ratio);
    EXPECT_TRUE(morvantide::testing::paintsOnItsOwnThread(view, ratio));
  }
}

TEST_F(FileRecoveryViewTest, ShowsEachEntryOfEveryTrashByTheNameAndFolderItWasTrashedFromWithItsDate) {
  const std::tm deleted = localTime(2026, 6, 10, 9, 30);
  // Two reports of one name from two folders: the Trash names the second "report.txt.2".
  trashed("report.txt", "documents' report", deleted);
  // The Trash file name carries the .2 suffix while its .trashinfo records report.txt under
  // ~/Desktop.
  writeFile(files / "report.txt.2", "desktop's report");
  writeFile(home / ".local/share/Trash/info/report.txt.2.trashinfo",
            platform::FreedesktopTrash::infoFileContents(home / "Desktop/report.txt", deleted));
  // A second disk with a Trash of its own, whose Path values start at the disk's top folder.
  const auto disk = home / "disk";
  // One line in /proc/self/mountinfo format naming disk as a mount point; the browser reads mounts
  // from this file instead of the system's.
  writeFile(home / "mountinfo", "40 1 8:17 / " + disk.string() + " rw - ext4 /dev/sdb1 rw\n");
  writeFile(disk / ".Trash-0/files/film.mkv", "film");
  writeFile(disk / ".Trash-0/info/film.mkv.trashinfo",
            platform::FreedesktopTrash::infoFileContents("Videos/film.mkv", deleted));

  FileRecoveryView view(fixture.screenServices());
  view.show();
  ASSERT_TRUE(loaded(view));
  // Both report rows show the original name, not the Trash's report.txt.2.
  EXPECT_EQ(rowNames(view), (std::vector<std::string>{"film.mkv", "report.txt", "report.txt"}));
  std::vector<QString> folders;
  for (auto* label : view.findChildren<app::ElidedLabel*>(QStringLiteral("itemFolder"))) folders.push_back(label->fullText());
  EXPECT_EQ(folders, (std::vector<QString>{QStringLiteral("~/disk/Videos"), QStringLiteral("~/Documents"),
                                           QStringLiteral("~/Desktop")}));
  const auto dates = view.findChildren<app::StyledLabel*>(QStringLiteral("itemDate"));
  ASSERT_EQ(dates.size(), 3);
  // Row dates come from the local time recorded in the .trashinfo, formatted the same way the app
  // formats them elsewhere.
  EXPECT_EQ(dates[0]->text(), app::abbreviatedDateTimeText(fixture.environment().fromLocalTime(deleted)));

  // Restored under the name it had, not the Trash's.
  fs::create_directories(home / "Desktop");
  // items() follows row order, so index 2 is the report trashed from ~/Desktop.
  view.restore(view.items()[2]);
  ASSERT_TRUE(waitUntil([&] { return view.items().size() == 2; }));
  EXPECT_EQ(readFile(home / "Desktop/report.txt"), "desktop's report");
  EXPECT_FALSE(fs::exists(files / "report.txt.2"));
}

// A screen reader finds the list under the screen's name and reads each row as the entry's name,
// then its size, the folder it was trashed from and when; every button of a row is named.
TEST_F(FileRecoveryViewTest, AScreenReaderReadsEachRowAsItsNameSizeFolderAndDate) {
  const std::tm deleted = localTime(2026, 6, 10, 9, 30);
  trashed("report.txt", std::string(3000, 'r'), deleted);
  writeFile(files / "undated", "no description");
  FileRecoveryView view(fixture.screenServices());
  view.resize(900, 600);
  view.show();
  ASSERT_TRUE(loaded(view));
  processEvents();

  auto* list = view.findChild<QWidget*>(QStringLiteral("trashList"));
  EXPECT_EQ(morvantide::testing::listName(list), QStringLiteral("File Recovery"));
  std::map<QString, QString> read;
  // Rows are keyed by name so the comparison does not depend on the order the reader returns.
  for (const auto& row : morvantide::testing::readRows(list)) read[row.name] = row.description;
  std::map<QString, QString> expected;
  for (const auto& item : view.items()) {
    const QString size = app::toQString(formatByteCount(item.sizeBytes));
    // The undated entry has no original path, so it is read as its size alone.
    expected[QString::fromStdString(item.originalName())] =
        item.originalPath ? size + QStringLiteral(", ~/Documents, ") +
                                app::abbreviatedDateTimeText(fixture.environment().fromLocalTime(deleted))
                          : size;
  }
  ASSERT_EQ(expected.size(), 2u);
  EXPECT_EQ(read, expected);
  // An empty list means every control on the screen has an accessible name.
  EXPECT_EQ(morvantide::testing::unnamedControls(&view), QStringList());
}

TEST_F(FileRecoveryViewTest, AnEmptyTrashSaysSoWithoutABanner) {
  FileRecoveryView view(fixture.screenServices());
  view.show();
  ASSERT_TRUE(loaded(view));
  auto* empty = view.findChild<app::StyledLabel*>(QStringLiteral("emptyText"));
  EXPECT_TRUE(empty->isVisible());
  EXPECT_EQ(empty->text(), QStringLiteral("Your Trash is empty."));
  // With nothing in the Trash the aging banner stays hidden rather than reporting zero bytes.
  EXPECT_FALSE(view.findChild<QWidget*>(QStringLiteral("agingBanner"))->isVisible());
}

TEST_F(FileRecoveryViewTest, ATrashThatCannotBeReadSaysWhatFailedNotThatItIsEmpty) {
  trashed("report.pdf", "pdf", localTime(2026, 6, 1, 9, 0));
  morvantide::testing::HookFileSystem failing;
  failing.trigger = files;
  // Listing the Trash's files folder throws, and the browser below is built on this failing file
  // system.
  failing.onList = [] { throw std::runtime_error("the disk went away"); };
  app::ScreenServices services = fixture.screenServices();
  services.makeTrashBrowser = [&] {
    return std::make_unique<engine::TrashBrowser>(failing, fixture.environment(), home / "mountinfo");
  };
  FileRecoveryView view(services);
  view.show();
  ASSERT_TRUE(loaded(view));
  auto* empty = view.findChild<app::StyledLabel*>(QStringLiteral("emptyText"));
  EXPECT_TRUE(empty->isVisible());
  // The exception's text reaches the screen, in place of the empty-Trash message.
  EXPECT_EQ(empty->text(), QStringLiteral("The Trash could not be read: the disk went away"));
}

TEST_F(FileRecoveryViewTest, RestoresToTheDesktopAndLeavesBothFilesWhenTheNameIsTaken) {
  const std::tm old = localTime(2026, 3, 1, 9, 0);
  // Both entries are older than 30 days, so the banner counts them: 10 + 13 = 23 bytes.
  trashed("report.pdf", "the report", old);
  trashed("notes.txt", "trashed notes", old);
  writeFile(home / "Desktop/notes.txt", "desktop notes");

  FileRecoveryView view(fixture.screenServices());
  view.show();
  ASSERT_TRUE(loaded(view));
  const auto banner = [&] { return view.findChild<app::StyledLabel*>(QStringLiteral("agingText"))->text(); };
  EXPECT_TRUE(banner().startsWith(QStringLiteral("23 bytes across 2 items ")));
  const auto shown = [&](const char* name) {
    auto* widget = view.findChild<QWidget*>(QString::fromLatin1(name));
    // A missing widget counts as not shown, so the checks below never dereference null.
    return widget != nullptr && widget->isVisible();
  };

  QTest::mouseClick(rowButton(view, QStringLiteral("report.pdf"), "restoreButton"), Qt::LeftButton);
  ASSERT_TRUE(waitUntil([&] { return view.items().size() == 1; }));
  EXPECT_EQ(rowNames(view), std::vector<std::string>{"notes.txt"});
  EXPECT_EQ(readFile(home / "Desktop/report.pdf"), "the report");
  EXPECT_FALSE(fs::exists(files / "report.pdf"));
  // What left the Trash leaves the banner's total.
  ASSERT_TRUE(waitUntil([&] { return banner().startsWith(QStringLiteral("13 bytes across 1 item ")); })) << banner().toStdString();
  EXPECT_EQ(message(view), QStringLiteral("“report.pdf” was restored to ~/Desktop."));
  // A restore that worked carries no warning.
  EXPECT_TRUE(shown("actionDoneSymbol"));
  EXPECT_FALSE(shown("actionWarningSymbol"));

  QTest::mouseClick(rowButton(view, QStringLiteral("notes.txt"), "restoreButton"), Qt::LeftButton);
  ASSERT_TRUE(waitUntil([&] { return message(view).contains(QStringLiteral("notes.txt")); }));
  // The Desktop's own notes.txt blocks the restore, and neither file is touched.
  EXPECT_EQ(message(view), QStringLiteral("“notes.txt” was not restored: the Desktop already has an item with that name."));
  EXPECT_TRUE(shown("actionWarningSymbol"));
  EXPECT_FALSE(shown("actionDoneSymbol"));
  EXPECT_EQ(rowNames(view), std::vector<std::string>{"notes.txt"});
  EXPECT_EQ(readFile(home / "Desktop/notes.txt"), "desktop notes");
  EXPECT_EQ(readFile(files / "notes.txt"), "trashed notes");
}

TEST(LinuxFileRecoveryViewTest, RestoresToTheDesktopThatUserDirsNames) {
  morvantide::testing::AppFixture fixture(
      {"morvantide"}, [](app::PlatformServices& platform) { platform.locations = &engine::linuxLayout(); });
  const morvantide::testing::LinuxHome linuxHome(fixture.home().path());
  const auto trash = linuxHome.data / "Trash";
  writeFile(trash / "files/report.pdf", "the report");
  writeFile(trash / "info/report.pdf.trashinfo", platform::FreedesktopTrash::infoFileContents(
                                                     linuxHome.documents / "report.pdf", localTime(2026, 3, 1, 9, 0)));
  FileRecoveryView view(fixture.screenServices());
  view.show();
  ASSERT_TRUE(waitUntil([&] { return !view.isLoading() && view.items().size() == 1; }));
  view.restore(view.items()[0]);
  ASSERT_TRUE(waitUntil([&] { return view.items().empty(); }));
  EXPECT_EQ(readFile(linuxHome.desktop / "report.pdf"), "the report");
  EXPECT_FALSE(fs::exists(linuxHome.home / "Desktop"));
  // The message names the folder user-dirs.dirs set up, and no ~/Desktop is made alongside it.
  EXPECT_EQ(message(view), QStringLiteral("“report.pdf” was restored to ~/Bureau."));
  // These tests have no fixture TearDown, so they drain jobs and events themselves.
  fixture.jobs().waitForIdle();
  processEvents();
}

// A Desktop that user-dirs.dirs sets to the keys folder is not written into: the file goes to
// ~/Desktop, made for it, and the screen says so; through a ~/Desktop that is a link, nowhere.
TEST(LinuxFileRecoveryViewTest, RestoresToHomeDesktopWhenUserDirsNamesAPlaceThatIsNotTheUsersOwn) {
  morvantide::testing::AppFixture fixture(
      {"morvantide"}, [](app::PlatformServices& platform) { platform.locations = &engine::linuxLayout(); });
  const morvantide::testing::LinuxHome linuxHome(fixture.home().path());
  // XDG_DESKTOP_DIR points into ~/.ssh, which the restore refuses to write into.
  writeFile(linuxHome.config / "user-dirs.dirs", "XDG_DESKTOP_DIR=\"$HOME/.ssh\"\n");
  writeFile(linuxHome.home / ".ssh/authorized_keys", "keys");
  const auto trash = linuxHome.data / "Trash";
  for (const auto* name : {"passwd", "notes.txt"}) {
    writeFile(trash / "files" / name, name);
    writeFile(trash / "info" / (std::string(name) + ".trashinfo"),
              platform::FreedesktopTrash::infoFileContents(linuxHome.documents / name, localTime(2026, 3, 1, 9, 0)));
  }
  FileRecoveryView view(fixture.screenServices());
  view.show();
  ASSERT_TRUE(waitUntil([&] { return !view.isLoading() && view.items().size() == 2; }));
  // Items sort by name, so index 1 is passwd.
  view.restore(view.items()[1]);
  ASSERT_TRUE(waitUntil([&] { return view.items().size() == 1; }));
  EXPECT_FALSE(fs::exists(linuxHome.home / ".ssh/passwd"));
  // ~/Desktop is created to take the file instead.
  EXPECT_EQ(readFile(linuxHome.home / "Desktop/passwd"), "passwd");
  EXPECT_EQ(message(view), QStringLiteral("“passwd” was restored to ~/Desktop."));

  fs::remove_all(linuxHome.home / "Desktop");
  // ~/Desktop becomes a link back into ~/.ssh, and the restore must not follow it.
  makeSymlink(linuxHome.home / ".ssh", linuxHome.home / "Desktop");
  view.restore(view.items()[0]);
  ASSERT_TRUE(waitUntil([&] { return message(view).contains(QStringLiteral("notes.txt")); }));
  EXPECT_EQ(message(view), QStringLiteral("“notes.txt” was not restored: %1 is a link: nothing is restored through it.")
                               .arg(QString::fromStdString((linuxHome.home / "Desktop").string())));
  EXPECT_FALSE(fs::exists(linuxHome.home / ".ssh/notes.txt"));
  // The refused entry stays listed in the Trash.
  EXPECT_EQ(view.items().size(), 1u);
  fixture.jobs().waitForIdle();
  processEvents();
}

TEST_F(FileRecoveryViewTest, DeletesForeverOnlyOnceConfirmedAndALinkWithoutItsTarget) {
  const std::tm old = localTime(2026, 6, 1, 9, 0);
  writeFile(home / "Documents/target.txt", "still needed");
  // The Trash entry is a symlink whose target lies outside the Trash.
  makeSymlink(home / "Documents/target.txt", files / "shortcut");
  writeFile(home / ".local/share/Trash/info/shortcut.trashinfo",
            platform::FreedesktopTrash::infoFileContents(home / "Desktop/shortcut", old));

  FileRecoveryView view(fixture.screenServices());
  view.show();
  ASSERT_TRUE(loaded(view));
  auto* remove = rowButton(view, QStringLiteral("shortcut"), "deleteForeverButton");
  ASSERT_NE(remove, nullptr);

  // Asked first, with Cancel the default: cancelling keeps everything.
  QTest::mouseClick(remove, Qt::LeftButton);
  auto* box = openConfirmation(&view);
  ASSERT_NE(box, nullptr);
  EXPECT_EQ(box->text(), QStringLiteral("Delete “shortcut” forever?"));
  // Cancel is the default button, so pressing Enter in the dialog deletes nothing.
  EXPECT_EQ(box->defaultButton(), box->button(QMessageBox::Cancel));
  answer(box, "cancelButton");
  processEvents();
  // Events and jobs are drained so any work a cancel might have started would already show.
  fixture.jobs().waitForIdle();
  processEvents();
  EXPECT_TRUE(fs::is_symlink(files / "shortcut"));
  EXPECT_EQ(view.items().size(), 1u);

  QTest::mouseClick(remove, Qt::LeftButton);
  answer(openConfirmation(&view), "confirmButton");
  ASSERT_TRUE(waitUntil([&] { return view.items().empty(); }));
  // symlink_status tests the link itself; plain exists would follow it to the target, which still
  // exists.
  EXPECT_FALSE(fs::exists(fs::symlink_status(files / "shortcut")));
  EXPECT_FALSE(fs::exists(home / ".local/share/Trash/info/shortcut.trashinfo"));
  EXPECT_EQ(readFile(home / "Documents/target.txt"), "still needed");
  EXPECT_TRUE(view.findChild<app::StyledLabel*>(QStringLiteral("emptyText"))->isVisible());
}

TEST_F(FileRecoveryViewTest, SaysWhyAnEntryWasNotDeletedAndKeepsItOrListsTheTrashAgain) {
  const std::tm old = localTime(2026, 6, 1, 9, 0);
  writeFile(home / "Documents/keep/contract.pdf", "signed");
  writeFile(files / "olddir/notes.txt", "beside");
  writeFile(home / ".local/share/Trash/info/olddir.trashinfo",
            platform::FreedesktopTrash::infoFileContents(home / "olddir", old));
  // A bind mount inside the trashed folder; the test is skipped where mounting is not allowed.
  morvantide::testing::PrivateBindMount share(home / "Documents/keep", files / "olddir/share");
  if (!share.error().empty()) GTEST_SKIP() << share.error();
  trashed("report.pdf", "the report", old);
  // The listed report gets a known modification time, so the file renamed over it later is a
  // different file from the one listed.
  morvantide::testing::setModificationTime(files / "report.pdf", fixture.environment().fromLocalTime(old));

  FileRecoveryView view(fixture.screenServices());
  view.show();
  ASSERT_TRUE(loaded(view));
  const auto deleteForever = [&](const QString& name) {
    QTest::mouseClick(rowButton(view, name, "deleteForeverButton"), Qt::LeftButton);
    answer(openConfirmation(&view), "confirmButton");
    // Returns whether a message naming the entry appeared.
    return waitUntil([&] { return message(view).contains(name); });
  };

  ASSERT_TRUE(deleteForever(QStringLiteral("olddir")));
  EXPECT_EQ(message(view), QStringLiteral("“olddir” was not deleted: a disk or folder is mounted inside it, at "
                                          "~/.local/share/Trash/files/olddir/share, and deleting would remove what "
                                          "is on it. Unmount it first, then delete “olddir” again."));
  // The refused folder stays listed beside the report.
  EXPECT_EQ(rowNames(view), (std::vector<std::string>{"olddir", "report.pdf"}));
  EXPECT_EQ(readFile(home / "Documents/keep/contract.pdf"), "signed");
  EXPECT_EQ(readFile(files / "olddir/notes.txt"), "beside");

  // Another program trashed a new report under the same name since the list was read.
  writeFile(home / "new report", "the new report");
  fs::rename(home / "new report", files / "report.pdf");
  ASSERT_TRUE(deleteForever(QStringLiteral("report.pdf")));
  EXPECT_EQ(message(view), QStringLiteral("“report.pdf” was not deleted: it changed in the Trash since this list was "
                                          "read. The list now shows the Trash as it is."));
  EXPECT_EQ(readFile(files / "report.pdf"), "the new report");
  // The reload refills rows, so the test waits again before finding the button.
  ASSERT_TRUE(loaded(view));
  // Listed again, the new report is the one a delete removes.
  QTest::mouseClick(rowButton(view, QStringLiteral("report.pdf"), "deleteForeverButton"), Qt::LeftButton);
  answer(openConfirmation(&view), "confirmButton");
  // olddir remains, so one item is left.
  ASSERT_TRUE(waitUntil([&] { return view.items().size() == 1; }));
  EXPECT_FALSE(fs::exists(files / "report.pdf"));
}

}  // namespace
}  // namespace morvantide::ui
