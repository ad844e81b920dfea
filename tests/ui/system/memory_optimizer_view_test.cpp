/*
 * Tests MemoryOptimizerView over the fixture's fake process source and session. They cover loading
 * and the Refresh button, rows ordered by memory with Quit only for processes that are running
 * applications, and the note shown when a reading fails. They also check that a whole process tree
 * is summed under its application, that each Quit button has an accessible name, and that a
 * confirmation comes before an application is ended. SetUp lists one application and one server,
 * with matching session processes, and some tests replace that listing. rows() gives each row's
 * name, memory and whether it has Quit, in the order the widgets are found.
 */
#include "ui/system/memory_optimizer_view.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QPushButton>
#include <QTest>

#include "app/kit/elided_label.h"
#include "app/kit/stat_card_view.h"
#include "support/accessible_reading.h"
#include "ui/storage/screen_test_support.h"
#include "ui/system/system_screen_fixture.h"

namespace morvantide::ui {
namespace {

using morvantide::testing::processEvents;
using morvantide::testing::waitUntil;
using testing::answer;
using testing::openConfirmation;

class MemoryOptimizerViewTest : public ::testing::Test {
 protected:
  testing::SystemScreenFixture fixture;

  void SetUp() override {
    // The editor is a menu application of this user; the server is not.
    fixture.processes().listing = {
        {900, "gedit", 734'003'200, 0, services::RunningApplication{900, "Text Editor"}},
        {12, "postgres", 1'073'741'824, 0, std::nullopt},
    };
    // The session knows gedit as a menu application, so the process with pid 900 maps to it.
    fixture.session().setApplications({{"Text Editor", "/usr/bin/gedit"}});
    // These pid-to-executable pairs are what terminated() later reports for a process that was
    // ended.
    fixture.session().setProcesses({{900, "/usr/bin/gedit"}, {12, "/usr/lib/postgresql/15/bin/postgres"}});
  }

  // Each row's name, memory and whether it has "Quit".
  static std::vector<std::tuple<QString, QString, bool>> rows(MemoryOptimizerView& view) {
    std::vector<std::tuple<QString, QString, bool>> found;
    for (auto* row : view.findChildren<QWidget*>(QStringLiteral("processRow"))) {
      found.emplace_back(row->findChild<app::ElidedLabel*>(QStringLiteral("processName"))->fullText(),
                         row->findChild<QLabel*>(QStringLiteral("processMemory"))->text(),
                         row->findChild<QPushButton*>(QStringLiteral("quitButton")) != nullptr);
    }
    return found;
  }
};

TEST_F(MemoryOptimizerViewTest, ListsTheHeaviestProcessesWithQuitOnlyForApplications) {
  fixture.processes().gate.close();
  MemoryOptimizerView view(fixture.services());
  auto* refresh = view.findChild<QPushButton*>(QStringLiteral("refreshButton"));
  EXPECT_TRUE(view.isLoading());
  EXPECT_FALSE(refresh->isEnabled());
  // Before any reading finishes, the memory card shows "0%".
  EXPECT_EQ(view.findChild<app::StatCardView*>(QStringLiteral("memoryCard"))->value(), "0%");

  fixture.processes().gate.open();
  ASSERT_TRUE(waitUntil([&] { return !view.isLoading(); }));
  processEvents();
  EXPECT_TRUE(refresh->isEnabled());
  // The units are 1024-based and the heaviest process comes first: 1'073'741'824 bytes shows as "1
  // GB" and 734'003'200 bytes (700 × 1048576) as "700 MB".
  EXPECT_EQ(rows(view),
            (std::vector<std::tuple<QString, QString, bool>>{{"postgres", "1 GB", false}, {"gedit", "700 MB", true}}));
}

TEST_F(MemoryOptimizerViewTest, AReadingThatFailsSaysWhatFailedAndRefreshReadsAgain) {
  // While this is set, a reading fails, and the note shows this text after "The processes could
  // not be read: ".
  fixture.processes().failure = "the process table could not be read";
  MemoryOptimizerView view(fixture.services());
  ASSERT_TRUE(waitUntil([&] { return !view.isLoading(); }));
  processEvents();
  EXPECT_TRUE(rows(view).empty());
  auto* note = view.findChild<QWidget*>(QStringLiteral("readFailure"));
  ASSERT_NE(note, nullptr);
  EXPECT_EQ(note->findChild<QLabel*>(QStringLiteral("noteText"))->text(),
            QStringLiteral("The processes could not be read: the process table could not be read"));

  // Clearing the failure lets the reading started by Refresh succeed.
  fixture.processes().failure.reset();
  QTest::mouseClick(view.findChild<QPushButton*>(QStringLiteral("refreshButton")), Qt::LeftButton);
  ASSERT_TRUE(waitUntil([&] { return !view.isLoading(); }));
  processEvents();
  EXPECT_EQ(rows(view).size(), 2u);
  // The failure note is removed once a reading succeeds.
  EXPECT_EQ(view.findChild<QWidget*>(QStringLiteral("readFailure")), nullptr);
}

TEST_F(MemoryOptimizerViewTest, AnApplicationIsOneRowWithTheMemoryOfItsWholeTree) {
  // The browser's window process (500) with two content processes and a helper below one of them;
  // a server the browser did not start; a second application started from the browser.
  fixture.processes().listing = {
      {500, "firefox-esr", 400 * 1048576, 0, services::RunningApplication{500, "Web Browser"}, 20},
      {501, "firefox-esr", 300 * 1048576, 0, std::nullopt, 500},
      {502, "firefox-esr", 200 * 1048576, 0, std::nullopt, 500},
      {503, "crashhelper", 50 * 1048576, 0, std::nullopt, 502},
      {12, "postgres", 1024 * 1048576, 0, std::nullopt, 1},
      {700, "gedit", 100 * 1048576, 0, services::RunningApplication{700, "Text Editor"}, 501},
      {701, "gedit-helper", 10 * 1048576, 0, std::nullopt, 700},
  };
  // The last field is the parent pid; processes below an application get no row of their own.
  MemoryOptimizerView view(fixture.services());
  ASSERT_TRUE(waitUntil([&] { return !view.isLoading(); }));
  processEvents();
  // The browser's row is 400 + 300 + 200 + 50 = 950 MB. gedit sits below 501 but is its own
  // application, so it has its own row of 100 + 10 = 110 MB, which is not added to the browser.
  // postgres's parent is 1, so it stands alone at 1 GB.
  EXPECT_EQ(rows(view), (std::vector<std::tuple<QString, QString, bool>>{
                            {"postgres", "1 GB", false}, {"firefox-esr", "950 MB", true}, {"gedit", "110 MB", true}}));
}

// A reader moving from one Quit to the next heard only "Quit".
TEST_F(MemoryOptimizerViewTest, EachQuitSaysWhichApplicationItAsksToEnd) {
  fixture.processes().listing = {
      {900, "gedit", 700 * 1048576, 0, services::RunningApplication{900, "Text Editor"}},
      {500, "firefox-esr", 400 * 1048576, 0, services::RunningApplication{500, "Web Browser"}},
  };
  MemoryOptimizerView view(fixture.services());
  view.show();
  ASSERT_TRUE(waitUntil([&] { return !view.isLoading(); }));
  processEvents();
  std::vector<std::pair<QString, QString>> heard;
  // Every accessible element under the view is read; leaving out Refresh keeps only the Quit
  // buttons.
  for (const auto& each : morvantide::testing::readBelow(&view)) {
    if (each.role == QAccessible::Button && each.name != QStringLiteral("Refresh")) {
      heard.emplace_back(each.name, each.description);
    }
  }
  // Each name adds the application name to "Quit", and each description gives the process name and
  // its memory.
  EXPECT_EQ(heard, (std::vector<std::pair<QString, QString>>{{"Quit Text Editor", "gedit, 700 MB"},
                                                              {"Quit Web Browser", "firefox-esr, 400 MB"}}));
}

TEST_F(MemoryOptimizerViewTest, QuitAsksFirstAndThenOnlyAsksTheApplicationToEnd) {
  MemoryOptimizerView view(fixture.services());
  // The header says what Quit does, as its question does, and promises nothing more.
  const QString header = view.findChild<QLabel*>(QStringLiteral("screenDescription"))->text();
  EXPECT_TRUE(header.contains("asks first")) << header.toStdString();
  EXPECT_TRUE(header.contains("may be lost")) << header.toStdString();
  EXPECT_FALSE(header.contains("immediately")) << header.toStdString();
  ASSERT_TRUE(waitUntil([&] { return !view.isLoading(); }));
  processEvents();
  // In the default listing only gedit is an application, so this is its Quit.
  auto* quit = view.findChild<QPushButton*>(QStringLiteral("quitButton"));
  ASSERT_NE(quit, nullptr);

  QTest::mouseClick(quit, Qt::LeftButton);
  auto* box = openConfirmation(&view);
  ASSERT_NE(box, nullptr);
  // The question names the application, not the process.
  EXPECT_EQ(box->text(), "Quit Text Editor?");
  EXPECT_TRUE(box->informativeText().contains("may be lost"));
  // Cancelling must end nothing.
  answer(box, "cancelButton");
  processEvents();
  // Waiting for the jobs makes sure any ending they started has run before the session is checked.
  fixture.app().jobs().waitForIdle();
  EXPECT_TRUE(fixture.session().terminated().empty());

  QTest::mouseClick(quit, Qt::LeftButton);
  answer(openConfirmation(&view), "confirmButton");
  processEvents();
  fixture.app().jobs().waitForIdle();
  // Only the process with pid 900 is ended, together with the executable the session mapped to it.
  EXPECT_EQ(fixture.session().terminated(), (std::vector<platform::UserProcess>{{900, "/usr/bin/gedit"}}));
  // The list shows the change only at its next reading.
  EXPECT_EQ(rows(view).size(), 2u);
}

}  // namespace
}  // namespace morvantide::ui
