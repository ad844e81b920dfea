#include "ui/cleaning/cleanup_history_view.h"

#include <gtest/gtest.h>

#include <QAccessible>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>

#include <chrono>
#include <memory>

#include "app/kit/styled_label.h"
#include "app/kit/text_formats.h"
#include "engine/common/location_profile.h"
#include "platform/testing/faulty_file_system.h"
#include "support/accessible_reading.h"
#include "support/app_fixture.h"
#include "support/private_mount.h"

namespace morvantide::ui {
namespace {

using std::chrono::hours;
using std::chrono::seconds;

// 2026-12-12 09:30 in Berlin.
const app::SystemTime kNoon = app::SystemTime(seconds(1'797'064'200));

class CleanupHistoryViewTest : public ::testing::Test {
 protected:
  // Records one entry dated `time`.
  void record(app::SystemTime time, std::string_view source, const std::vector<std::string>& names,
              std::int64_t bytes) {
    fixture_.environment().setNow(time);
    fixture_.services().cleanupHistory().record(source, names, bytes);
  }

  // A screen whose history has been read.
  std::unique_ptr<CleanupHistoryView> openScreen() {
    auto screen = std::make_unique<CleanupHistoryView>(fixture_.screenServices());
    screen->resize(900, 700);
    screen->show();
    // Until then the content area is blank: neither the list nor the empty text.
    EXPECT_TRUE(morvantide::testing::waitUntil([&] {
      auto* shown = screen->shownContent();
      if (shown->objectName() == QStringLiteral("historyList")) return true;
      const auto* empty = qobject_cast<QLabel*>(shown);
      return empty != nullptr && !empty->text().isEmpty();
    }));
    return screen;
  }

  // Presses "Export", lets the chooser answer and waits for the file.
  std::string exportTo(CleanupHistoryView& screen, const std::filesystem::path& file) {
    fixture_.fileChooser().scriptSave(file);
    QTest::mouseClick(screen.findChild<QPushButton*>(QStringLiteral("exportButton")), Qt::LeftButton);
    EXPECT_TRUE(morvantide::testing::waitUntil([&] { return std::filesystem::exists(file); }));
    fixture_.jobs().waitForIdle();
    return morvantide::testing::readFile(file);
  }

  QTreeWidget* list(CleanupHistoryView& screen) { return screen.findChild<QTreeWidget*>(QStringLiteral("historyList")); }

  morvantide::testing::AppFixture fixture_;
};

TEST_F(CleanupHistoryViewTest, AnEmptyHistoryShowsItsTextAndExportsTheHeaderAlone) {
  auto screen = openScreen();
  EXPECT_EQ(screen->shownContent()->objectName(), QStringLiteral("emptyText"));
  EXPECT_EQ(screen->findChild<app::StyledLabel*>(QStringLiteral("emptyText"))->text(),
            QStringLiteral("Nothing's been cleaned yet \u2014 once you run Smart Clean, Deep Clean, App Uninstaller, or "
                           "the file finders, what was moved to the Trash shows up here."));
  EXPECT_EQ(exportTo(*screen, fixture_.home() / "empty.tsv"), "Date\tSource\tItems\tBytes\tNames");
}

TEST_F(CleanupHistoryViewTest, ListsTheNewest200EntriesNewestFirstEachOpeningToItsNames) {
  for (int i = 0; i < 201; ++i) record(kNoon - hours(300 - i), "Deep Clean", {"old.log"}, 10);
  record(kNoon - hours(2), "Smart Clean", {"b.cache", "a.cache", "c.cache"}, 1'500'000);
  record(kNoon - hours(1), "Menu Bar Quick Clean", {"one.tmp"}, 0);
  auto screen = openScreen();
  auto* tree = list(*screen);
  ASSERT_EQ(screen->shownContent(), tree);
  ASSERT_EQ(tree->topLevelItemCount(), 200);

  struct Row {
    const char* source;
    QString summary;
    app::SystemTime date;
  };
  const Row rows[] = {
      // Stored under the label history rows have always had, shown as the tray's quick clean.
      {"Tray Quick Clean", QStringLiteral("1 item \u2014 0 bytes"), kNoon - hours(1)},
      {"Smart Clean", QStringLiteral("3 items \u2014 1.5 MB"), kNoon - hours(2)},
      {"Deep Clean", QStringLiteral("1 item \u2014 10 bytes"), kNoon - hours(100)},
  };
  for (int i = 0; i < 3; ++i) {
    const auto* item = tree->topLevelItem(i);
    EXPECT_EQ(item->text(0), QString::fromUtf8(rows[i].source));
    EXPECT_EQ(item->data(0, CleanupHistoryView::summaryRole).toString(), rows[i].summary);
    EXPECT_EQ(item->data(0, CleanupHistoryView::dateRole).toString(), app::abbreviatedDateTimeText(rows[i].date));
  }
  // The rows are painted: no widget stands for an entry.
  EXPECT_EQ(tree->itemWidget(tree->topLevelItem(0), 0), nullptr);
  EXPECT_EQ(screen->entries().front().source, "Menu Bar Quick Clean");
  // The three oldest of the 203 entries are not listed.
  EXPECT_EQ(screen->entries().back().date, kNoon - hours(297));

  // Rows start closed; a click opens one to its names in their stored order, another closes it.
  auto* smart = tree->topLevelItem(1);
  EXPECT_FALSE(smart->isExpanded());
  EXPECT_EQ(smart->childCount(), 0) << "names become rows when their entry is first opened";
  const QRect row = tree->visualItemRect(smart);
  QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, row.center());
  ASSERT_TRUE(smart->isExpanded());
  ASSERT_EQ(smart->childCount(), 3);
  EXPECT_EQ(smart->child(0)->text(0), QStringLiteral("b.cache"));
  EXPECT_EQ(smart->child(1)->text(0), QStringLiteral("a.cache"));
  EXPECT_EQ(smart->child(2)->text(0), QStringLiteral("c.cache"));
  EXPECT_FALSE(tree->topLevelItem(0)->isExpanded());
  QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, row.center());
  EXPECT_FALSE(smart->isExpanded());
}

// An entry says what its clean could not move and why, also one that moved nothing at all.
TEST_F(CleanupHistoryViewTest, AnEntrySaysWhatItsCleanCouldNotMoveAndWhy) {
  using engine::MoveFailureReason;
  fixture_.environment().setNow(kNoon);
  fixture_.services().cleanupHistory().record("Deep Clean", {}, 0,
                                              {{"/data/a", MoveFailureReason::diskFull},
                                               {"/data/b", MoveFailureReason::diskFull},
                                               {"/data/c", MoveFailureReason::other}});
  auto screen = openScreen();
  auto* tree = list(*screen);
  ASSERT_EQ(tree->topLevelItemCount(), 1);
  EXPECT_EQ(tree->topLevelItem(0)->data(0, CleanupHistoryView::summaryRole).toString(),
            QStringLiteral("0 items \u2014 0 bytes \u00b7 2 items could not be moved to Trash: the disk is full \u00b7 "
                           "1 item could not be moved to Trash"));
}

// On a disk too full for the history's file, a clean that failed for that very reason is no
// "Nothing's been cleaned yet": the screen says the history could not be saved and why, in place
// of that text, or over the list once there is one (what the run could not save is missing).
TEST_F(CleanupHistoryViewTest, AHistoryThatCouldNotBeSavedSaysWhyInPlaceOfTheEmptyTextOrOverTheList) {
  const auto folder = fixture_.environment().dataHome() / "morvantide";
  morvantide::testing::PrivateTmpfs disk(folder, 1);
  if (!disk.error().empty()) GTEST_SKIP() << "cannot be mounted here: " << disk.error();
  auto& history = fixture_.services().cleanupHistory();
  // The file is made while there is room.
  EXPECT_TRUE(history.recentEntries().empty());
  ASSERT_TRUE(morvantide::testing::fillUp(folder));
  history.record("Smart Clean", {}, 0, {{"/data/a", engine::MoveFailureReason::diskFull}});
  const QString notSaved = QStringLiteral("The history could not be saved: the disk is full.");
  // The note over the list, where it shows.
  const auto note = [](CleanupHistoryView& screen) {
    const auto* shown = screen.findChild<app::StyledLabel*>(QStringLiteral("historyNotSavedNote"));
    return shown != nullptr && shown->isVisible() ? shown->text() : QString();
  };
  {
    auto screen = openScreen();
    EXPECT_EQ(screen->shownContent()->objectName(), QStringLiteral("emptyText"));
    EXPECT_EQ(screen->findChild<app::StyledLabel*>(QStringLiteral("emptyText"))->text(), notSaved);
    EXPECT_EQ(note(*screen), QString());
  }

  std::filesystem::remove(folder / "filler");
  record(kNoon, "Deep Clean", {"old.log"}, 10);
  auto screen = openScreen();
  EXPECT_EQ(list(*screen)->topLevelItemCount(), 1);
  EXPECT_EQ(note(*screen), notSaved);
}

// A clean keeps its items' full paths: its names read as the cleaning lists read them, each full
// path on hover. Older entries kept bare names, which stay as they are.
TEST_F(CleanupHistoryViewTest, AnEntrysNamesSayWhereAsTheCleaningListsDoWithTheFullPathOnHover) {
  record(kNoon - hours(2), "Smart Clean", {"Default", "Cache.db"}, 1);
  record(kNoon - hours(1), "Smart Clean",
         {"/home/u/.cache/google-chrome/Default", "/home/u/.cache/chromium/Default", "/home/u/.cache/thumbnails"}, 1);
  auto screen = openScreen();
  auto* tree = list(*screen);
  struct Row {
    const char* name;
    const char* toolTip;
  };
  const std::vector<std::vector<Row>> expected{
      {{"google-chrome \u203a Default", "/home/u/.cache/google-chrome/Default"},
       {"chromium \u203a Default", "/home/u/.cache/chromium/Default"},
       {"thumbnails", "/home/u/.cache/thumbnails"}},
      {{"Default", ""}, {"Cache.db", ""}},
  };
  for (int entry = 0; entry < 2; ++entry) {
    auto* item = tree->topLevelItem(entry);
    tree->expandItem(item);
    ASSERT_EQ(item->childCount(), static_cast<int>(expected[entry].size()));
    for (int i = 0; i < item->childCount(); ++i) {
      EXPECT_EQ(item->child(i)->text(0), QString::fromUtf8(expected[entry][i].name));
      EXPECT_EQ(item->child(i)->toolTip(0), QString::fromUtf8(expected[entry][i].toolTip));
    }
  }
  // A screen reader finds the list under the screen's name, reads each entry's row by its source,
  // date and summary, and each name's row by the name, with the full path said after it.
  EXPECT_EQ(QAccessible::queryAccessibleInterface(tree)->text(QAccessible::Name), QStringLiteral("History"));
  QStringList read;
  for (const auto& row : morvantide::testing::readRows(tree)) {
    read << row.name + QStringLiteral(" | ") + row.description;
  }
  const auto entryRow = [](app::SystemTime date) {
    return QStringLiteral("Smart Clean, %1, 3 items \u2014 1 byte | ").arg(app::abbreviatedDateTimeText(date));
  };
  EXPECT_EQ(read, (QStringList{entryRow(kNoon - hours(1)),
                               QStringLiteral("google-chrome \u203a Default | /home/u/.cache/google-chrome/Default"),
                               QStringLiteral("chromium \u203a Default | /home/u/.cache/chromium/Default"),
                               QStringLiteral("thumbnails | /home/u/.cache/thumbnails"),
                               entryRow(kNoon - hours(2)).replace(QStringLiteral("3 items"), QStringLiteral("2 items")),
                               QStringLiteral("Default | "), QStringLiteral("Cache.db | ")}));
}

// On a Linux home an entry's names say whose each item was, as the menus name its application,
// read with the history and not while the rows are made.
TEST(CleanupHistoryViewLinux, AnEntrysNamesSayWhoseEachItemWasAsTheMenusNameIt) {
  morvantide::testing::AppFixture fixture(
      {"morvantide"}, [](app::PlatformServices& platform) { platform.locations = &engine::linuxLayout(); });
  fixture.desktopSession().addApplicationName("vlc.desktop", "VLC media player");
  const auto cache = fixture.home().path() / ".cache";
  fixture.services().cleanupHistory().record(
      "Smart Clean", {(cache / "vlc").string(), (cache / "chromium/Default").string(), "Default"}, 1);
  CleanupHistoryView screen(fixture.screenServices());
  screen.show();
  ASSERT_TRUE(morvantide::testing::waitUntil([&] { return !screen.entries().empty(); }));
  auto* tree = screen.findChild<QTreeWidget*>(QStringLiteral("historyList"));
  // The names are known before the entry is opened: a later change of the menus changes nothing.
  fixture.desktopSession().addApplicationName("chromium.desktop", "Renamed");
  tree->expandItem(tree->topLevelItem(0));
  const auto* entry = tree->topLevelItem(0);
  ASSERT_EQ(entry->childCount(), 3);
  EXPECT_EQ(entry->child(0)->text(0), QStringLiteral("VLC media player"));
  EXPECT_EQ(entry->child(1)->text(0), QStringLiteral("Chromium \u203a Default"));
  EXPECT_EQ(entry->child(2)->text(0), QStringLiteral("Default"));
  EXPECT_EQ(entry->child(1)->toolTip(0), QString::fromStdString((cache / "chromium/Default").string()));
}

TEST_F(CleanupHistoryViewTest, ExportsTheListedEntriesOneLineEachUnderTheSuggestedIsoDatedName) {
  // A full path from an old Latin-1 archive: each byte that is no UTF-8 goes out as "\xHH".
  record(kNoon - hours(4), "Smart Clean", {"/home/bob/R\xE9sum\xE9s", "/home/bob/\xFF"}, 7);
  record(kNoon - hours(3), "Deep Clean", {"cache.db", "report\tfinal\r\nv2.txt"}, 2'048);
  record(kNoon - hours(2), "App\tUninstaller\n", {"Editor.app"}, -5);
  record(kNoon - hours(1), "Smart Clean", {"a, b.log"}, 0);
  auto screen = openScreen();
  // Whatever the locale's short date, the name holds an ISO date, which has no "/".
  fixture_.environment().setNow(kNoon);
  const auto text = exportTo(*screen, fixture_.home() / "history.tsv");

  const auto date = [](app::SystemTime time) { return app::abbreviatedDateTimeText(time).toStdString(); };
  EXPECT_EQ(text, "Date\tSource\tItems\tBytes\tNames\n" +
                      date(kNoon - hours(1)) + "\tSmart Clean\t1 item\t0 bytes\ta, b.log\n" +
                      date(kNoon - hours(2)) + "\tApp Uninstaller \t1 item\t-5 bytes\tEditor.app\n" +
                      date(kNoon - hours(3)) + "\tDeep Clean\t2 items\t2048 bytes\tcache.db, report final  v2.txt\n" +
                      date(kNoon - hours(4)) +
                      "\tSmart Clean\t2 items\t7 bytes\t/home/bob/R\\xE9sum\\xE9s, /home/bob/\\xFF");
  const auto& requests = fixture_.fileChooser().requests();
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].suggestedName, QStringLiteral("Morvantide-History-2026-12-12.tsv"));
  EXPECT_EQ(requests[0].folder, fixture_.home().path());
}

TEST_F(CleanupHistoryViewTest, CancellingTheExportWritesNothing) {
  record(kNoon, "Smart Clean", {"a.log"}, 1);
  auto screen = openScreen();
  fixture_.fileChooser().scriptSave(std::nullopt);
  QTest::mouseClick(screen->findChild<QPushButton*>(QStringLiteral("exportButton")), Qt::LeftButton);
  morvantide::testing::processEvents();
  fixture_.jobs().waitForIdle();
  EXPECT_EQ(fixture_.fileChooser().requests().size(), 1u);
  for (const auto& entry : std::filesystem::recursive_directory_iterator(fixture_.home().path())) {
    EXPECT_NE(entry.path().extension(), ".tsv") << entry.path();
  }
}

TEST(CleanupHistoryExport, AnExportThatCannotBeWrittenTellsTheUserWhy) {
  const struct {
    platform::testing::FsOperation failing;
    int code;
    const char* reason;
  } cases[] = {
      {platform::testing::FsOperation::create, ENOSPC, "No space left on device"},
      {platform::testing::FsOperation::replace, EROFS, "Read-only file system"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.reason);
    platform::testing::FaultyFileSystem fs;
    morvantide::testing::AppFixture fixture({"morvantide"}, [&](app::PlatformServices& platform) {
      platform.fileSystem = &fs;
      platform.storageStrategy = engine::ScanStrategy::serial;
    });
    fixture.services().cleanupHistory().record("Smart Clean", {"a.log"}, 1);
    CleanupHistoryView screen(fixture.screenServices());
    screen.show();
    morvantide::testing::processEvents();
    const auto file = fixture.home() / "history.tsv";
    fs.failAll(c.failing, c.code);
    fixture.fileChooser().scriptSave(file);
    QTest::mouseClick(screen.findChild<QPushButton*>(QStringLiteral("exportButton")), Qt::LeftButton);
    QMessageBox* message = nullptr;
    ASSERT_TRUE(morvantide::testing::waitUntil([&] {
      message = screen.findChild<QMessageBox*>(QStringLiteral("writeFailedMessage"));
      return message != nullptr;
    }));
    EXPECT_EQ(message->text(), QStringLiteral("The history could not be exported."));
    EXPECT_EQ(message->informativeText(),
              QStringLiteral("“%1” could not be written: %2.").arg(QString::fromStdString(file.string()),
                                                                            QString::fromLatin1(c.reason)));
    EXPECT_FALSE(std::filesystem::exists(file));
  }
}

TEST_F(CleanupHistoryViewTest, OpenTrashAsksTheFileManagerForTheTrashWithItsFilesFolderInReserve) {
  auto screen = openScreen();
  auto* button = screen->findChild<QPushButton*>(QStringLiteral("openTrashButton"));
  EXPECT_EQ(button->accessibleName(), QStringLiteral("Open Trash folder"));
  QTest::mouseClick(button, Qt::LeftButton);
  using Shown = std::pair<std::string, std::filesystem::path>;
  EXPECT_EQ(fixture_.workspace().shownFolders,
            (std::vector<Shown>{{"trash:///", fixture_.home().path() / ".local/share/Trash/files"}}));
  EXPECT_TRUE(fixture_.workspace().opened.empty());
}

}  // namespace
}  // namespace morvantide::ui
