/*
 * Tests FileShredderView, which lists chosen files, asks for confirmation and shreds them on
 * background jobs. Files arrive through a scripted file chooser whose answer comes through the
 * event queue and is resolved to real paths off the GUI thread, so choose drains events, then
 * jobs, then events again. The tests check confirmation wording and Cancel default, partial
 * results where a file cannot be shredded, a shred outliving its screen, and that paths are
 * resolved once and no link is followed afterwards.
 */
#include "ui/storage/file_shredder_view.h"

#include <gtest/gtest.h>

#include <QPushButton>
#include <QTest>

#include <memory>
#include <string>
#include <vector>

#include "app/kit/elided_label.h"
#include "app/kit/styled_label.h"
#include "platform/paths.h"
#include "support/accessible_reading.h"
#include "support/app_fixture.h"
#include "ui/storage/screen_test_support.h"
#include "ui/storage/storage_screen_fixture.h"

namespace morvantide::ui {
namespace {

namespace fs = std::filesystem;
using morvantide::testing::processEvents;
using morvantide::testing::readFile;
using morvantide::testing::waitUntil;
using morvantide::testing::writeFile;
using morvantide::testing::writeFileOfSize;
using testing::answer;
using morvantide::testing::Gate;
using testing::openConfirmation;

class FileShredderViewTest : public ::testing::Test {
 protected:
  morvantide::testing::AppFixture fixture;
  fs::path home = platform::standardPath(fixture.home().path());
  // A shred job blocked on this gate would keep waitForIdle from returning, so TearDown releases
  // it first.
  Gate overwriting;

  void TearDown() override {
    overwriting.release();
    fixture.jobs().waitForIdle();
    processEvents();
  }

  static std::vector<std::string> listed(FileShredderView& view) {
    std::vector<std::string> paths;
    for (auto* label : view.findChildren<app::ElidedLabel*>(QStringLiteral("shredPath"))) {
      // Only labels visible within the view are reported, so hidden row widgets do not show up as
      // listed files.
      if (label->isVisibleTo(&view)) paths.push_back(label->fullText().toStdString());
    }
    return paths;
  }
  static QPushButton* button(FileShredderView& view, const char* name) {
    return view.findChild<QPushButton*>(QString::fromLatin1(name));
  }
  static QString result(FileShredderView& view) {
    auto* label = view.findChild<app::StyledLabel*>(QStringLiteral("shredResult"));
    // Returns an empty string while the result line is hidden.
    return label->isVisible() ? label->text() : QString();
  }
  void choose(FileShredderView& view, std::vector<fs::path> files) {
    fixture.fileChooser().scriptOpen(std::move(files));
    QTest::mouseClick(button(view, "chooseFilesButton"), Qt::LeftButton);
    // The choice arrives through the event queue, and its paths are resolved off the GUI thread.
    processEvents();
    fixture.jobs().waitForIdle();
    processEvents();
  }
};

TEST_F(FileShredderViewTest, ShredsWhatWasConfirmedAndKeepsListingWhatItCouldNot) {
  const auto text = home / "Documents/draft.txt";
  const auto empty = home / "Documents/empty.txt";
  const auto linked = home / "Documents/linked.txt";
  writeFileOfSize(text, 10'000, 'd');
  writeFile(empty, "");
  writeFile(linked, "two names");
  // The hard link gives linked.txt a second name, and that file is expected to be refused.
  fs::create_hard_link(linked, home / "Desktop-copy.txt");

  FileShredderView view(fixture.screenServices());
  view.show();
  EXPECT_TRUE(view.findChild<QWidget*>(QStringLiteral("shredderEmptyState"))->isVisible());
  EXPECT_FALSE(button(view, "shredButton")->isEnabled());
  EXPECT_TRUE(view.findChild<QWidget*>(QStringLiteral("bestEffortNote"))->isVisible());

  // A cancelled chooser changes nothing.
  fixture.fileChooser().scriptOpen(std::nullopt);
  QTest::mouseClick(button(view, "chooseFilesEmptyButton"), Qt::LeftButton);
  processEvents();
  EXPECT_TRUE(listed(view).empty());
  const auto& requests = fixture.fileChooser().requests();
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].title, QStringLiteral("Choose files to permanently and securely delete."));
  // The chooser opens at the home folder.
  EXPECT_EQ(requests[0].folder, home);

  choose(view, {text, empty, linked});
  EXPECT_EQ(listed(view), (std::vector<std::string>{text.string(), empty.string(), linked.string()}));
  // A screen reader finds them as a list under the screen's name, each row by its file's name and
  // folder.
  auto* list = view.findChild<QWidget*>(QStringLiteral("shredList"));
  EXPECT_EQ(morvantide::testing::listName(list), QStringLiteral("File Shredder"));
  QStringList read;
  // Name and description are joined with " | " so one list compares both.
  for (const auto& row : morvantide::testing::readRows(list)) read << row.name + QStringLiteral(" | ") + row.description;
  EXPECT_EQ(read, (QStringList{QStringLiteral("draft.txt | ~/Documents"), QStringLiteral("empty.txt | ~/Documents"),
                               QStringLiteral("linked.txt | ~/Documents")}));
  auto* shred = button(view, "shredButton");
  EXPECT_EQ(shred->text(), QStringLiteral("Shred Permanently"));
  ASSERT_TRUE(shred->isEnabled());

  // The question counts and names the files, warns where overwriting falls short, and defaults
  // to Cancel, which changes nothing.
  QTest::mouseClick(shred, Qt::LeftButton);
  auto* box = openConfirmation(&view);
  ASSERT_NE(box, nullptr);
  EXPECT_EQ(box->text(), QStringLiteral("Permanently shred 3 files?"));
  EXPECT_TRUE(box->informativeText().startsWith(
      QStringLiteral("This overwrites the file contents three times, then deletes them. This cannot be undone — "
                     "there is no Trash, no recovery.")));
  EXPECT_TRUE(box->informativeText().contains(QStringLiteral("SSDs")));
  // The detailed text names each file, including the hard-linked one.
  EXPECT_TRUE(box->detailedText().contains(QString::fromStdString(linked.string())));
  EXPECT_EQ(box->defaultButton(), box->button(QMessageBox::Cancel));
  answer(box, "cancelButton");
  processEvents();
  EXPECT_TRUE(fs::exists(text));
  EXPECT_FALSE(view.isShredding());

  QTest::mouseClick(shred, Qt::LeftButton);
  answer(openConfirmation(&view), "confirmButton");
  ASSERT_TRUE(waitUntil([&] { return view.lastResult().has_value(); }));
  // draft.txt and empty.txt are shredded; the hard-linked file is refused, so 2 of 3.
  EXPECT_EQ(result(view), QStringLiteral("Shredded 2 of 3 files."));
  // Files that could not be shredded stay listed for another try.
  EXPECT_EQ(listed(view), std::vector<std::string>{linked.string()});
  EXPECT_FALSE(fs::exists(text));
  EXPECT_FALSE(fs::exists(empty));
  EXPECT_EQ(readFile(linked), "two names");
  // Both names of the hard-linked file keep their contents.
  EXPECT_EQ(readFile(home / "Desktop-copy.txt"), "two names");
  EXPECT_TRUE(shred->isEnabled());

  // A new choice replaces the list and clears the result line.
  const auto other = home / "Documents/other.txt";
  writeFile(other, "other");
  choose(view, {other});
  EXPECT_EQ(listed(view), std::vector<std::string>{other.string()});
  // A new choice hides the result line, so result() reads empty.
  EXPECT_TRUE(result(view).isEmpty());
}

TEST_F(FileShredderViewTest, AShredRunsOffTheGuiThreadAndFinishesAfterTheScreenIsLeft) {
  const auto file = home / "Documents/secret.txt";
  writeFile(file, "secret");
  // Overwriting waits at its first random bytes until the test lets it go on.
  engine::FileShredder shredder(platform::systemFileSystem(), [this](std::span<std::byte> buffer) {
    overwriting.arriveAndWait();
    return engine::FileShredder::systemRandomBytes(buffer);
  });

  auto view = std::make_unique<FileShredderView>(fixture.screenServices(), shredder);
  view->show();
  choose(*view, {file});
  QTest::mouseClick(button(*view, "shredButton"), Qt::LeftButton);
  answer(openConfirmation(view.get()), "confirmButton");
  // Once the gate is reached the job is running, so the view's in-progress state can be checked.
  ASSERT_TRUE(waitUntil([&] { return overwriting.reached(); }));
  processEvents();
  EXPECT_TRUE(view->isShredding());
  EXPECT_EQ(button(*view, "shredButton")->text(), QStringLiteral("Shredding…"));
  EXPECT_FALSE(button(*view, "shredButton")->isEnabled());
  // Choosing new files stays possible while a shred runs.
  EXPECT_TRUE(button(*view, "chooseFilesButton")->isEnabled());

  // Leaving the screen neither stops nor undoes the shred; its answer is dropped.
  view.reset();
  processEvents();
  // Destroying the view does not stop the job; the file is still there only because the job waits
  // at the gate.
  EXPECT_TRUE(fs::exists(file));
  overwriting.release();
  fixture.jobs().waitForIdle();
  processEvents();
  // After release the job finishes and the file is gone even though no view receives the result.
  EXPECT_FALSE(fs::exists(file));
}

TEST_F(FileShredderViewTest, ResolvesAChosenPathOnceAndFromThenOnFollowsNoLink) {
  // Documents is a link to a folder on a second disk, as a user may well have it.
  const auto disk = home / "Second disk/Documents";
  writeFile(disk / "report.txt", "report");
  writeFile(disk / "notes.txt", "notes");
  writeFile(disk / "target.txt", "a link's target");
  fs::create_symlink(disk / "target.txt", disk / "shortcut.txt");
  // ~/Documents is a symlink to the second disk, so chosen paths through it resolve there.
  fs::create_symlink(disk, home / "Documents");
  writeFile(home / "Elsewhere/notes.txt", "not the file chosen");

  FileShredderView view(fixture.screenServices());
  view.show();
  const auto shred = [&] {
    QTest::mouseClick(button(view, "shredButton"), Qt::LeftButton);
    answer(openConfirmation(&view), "confirmButton");
    // An ASSERT inside the lambda only leaves the lambda.
    ASSERT_TRUE(waitUntil([&] { return view.lastResult().has_value(); }));
  };

  // The list shows where each file really lies; a link chosen as the file stays the link.
  choose(view, {home / "Documents/report.txt", home / "Documents/shortcut.txt"});
  // The listed paths are the resolved ones on the second disk; shortcut.txt is listed as itself,
  // not as its target.
  EXPECT_EQ(listed(view), (std::vector<std::string>{(disk / "report.txt").string(), (disk / "shortcut.txt").string()}));
  shred();
  // The link is refused and its target kept, so only the report counts.
  EXPECT_EQ(result(view), QStringLiteral("Shredded 1 of 2 files."));
  EXPECT_FALSE(fs::exists(disk / "report.txt"));
  EXPECT_EQ(readFile(disk / "target.txt"), "a link's target");

  // Once chosen, a folder of the path swapped for a link leads nowhere: nothing is shredded.
  choose(view, {home / "Documents/notes.txt"});
  fs::rename(disk, home / "Second disk/Moved");
  // The folder the chosen path was resolved into is moved away and its name now links to
  // Elsewhere.
  fs::create_symlink(home / "Elsewhere", disk);
  shred();
  // The shred refuses to pass through the new link, so nothing is shredded and the file stays
  // listed.
  EXPECT_EQ(result(view), QStringLiteral("Shredded 0 of 1 file."));
  EXPECT_EQ(listed(view), std::vector<std::string>{(disk / "notes.txt").string()});
  EXPECT_EQ(readFile(home / "Elsewhere/notes.txt"), "not the file chosen");
  // Neither the file behind the link nor the moved original is touched.
  EXPECT_EQ(readFile(home / "Second disk/Moved/notes.txt"), "notes");
}

}  // namespace
}  // namespace morvantide::ui
