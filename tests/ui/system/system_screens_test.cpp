// The smaller system screens on fake readers: what each shows while reading and after.
#include <gtest/gtest.h>

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>

#include "app/kit/stat_card_grid.h"
#include "app/kit/stat_card_view.h"
#include "ui/system/battery_view.h"
#include "ui/system/benchmarks_view.h"
#include "ui/system/network_view.h"
#include "ui/system/privacy_view.h"
#include "ui/system/security_view.h"
#include "ui/system/ssd_health_view.h"
#include "ui/system/system_screen_fixture.h"
#include "ui/system/vesk_assistant_view.h"

namespace morvantide::ui {
namespace {

using morvantide::testing::processEvents;
using morvantide::testing::waitUntil;

// Each test builds its own fixture. Its destructor opens every gate and waits for the jobs, so a
// test may end with readings still held.
class SystemScreensTest : public ::testing::Test {
 protected:
  testing::SystemScreenFixture fixture;

  // The jobs finish first, then one event pass delivers their results to the screen under test.
  void settle() {
    fixture.app().jobs().waitForIdle();
    processEvents();
  }

  // The grid must exist under that name, because the result of findChild is used without a check.
  static QStringList cardTitles(QWidget& screen, const QString& grid) {
    QStringList titles;
    for (auto* card : screen.findChild<app::StatCardGrid*>(grid)->cards()) titles << card->title();
    return titles;
  }
  // A missing widget counts as not shown, so a check for absence passes when the name is not
  // found.
  static bool shown(QWidget& screen, const QString& name) {
    auto* widget = screen.findChild<QWidget*>(name);
    return widget != nullptr && !widget->isHidden();
  }
};

TEST_F(SystemScreensTest, BatteryKeepsItsCardsWhileRefreshing) {
  fixture.hardware().battery = {812, 5000, 5200, 4000, 30.12};
  BatteryView view(fixture.services());
  // The busy indicator shows until the first reading has been posted back.
  EXPECT_TRUE(shown(view, "busy"));
  settle();
  EXPECT_FALSE(shown(view, "busy"));
  // The charge comes from the machine's own health monitor, which may or may not have a battery.
  auto readingCards = [&] {
    auto titles = cardTitles(view, "batteryCards");
    // Dropping this card makes the list the same whether or not the machine has a battery.
    titles.removeAll("Current Charge");
    return titles;
  };
  EXPECT_EQ(readingCards(), (QStringList{"Battery Health", "Cycle Count", "Temperature"}));

  // A refresh keeps the existing cards on screen and does not bring the busy indicator back.
  QTest::mouseClick(view.findChild<QPushButton*>("refreshButton"), Qt::LeftButton);
  EXPECT_FALSE(shown(view, "busy"));
  EXPECT_EQ(readingCards().size(), 3);
  settle();
  // One reading was made on opening and one for the refresh.
  EXPECT_EQ(fixture.hardware().batteryReadings, 2);
}

// A desktop without a battery showed the header over an empty screen.
TEST_F(SystemScreensTest, BatterySaysSoWhereThereIsNoBattery) {
  // An all-default BatteryDetail is what this test uses for a machine with no battery.
  fixture.hardware().battery = {};
  BatteryView view(fixture.services());
  // Before any reading, the note stays hidden, so a screen still reading does not claim there is
  // no battery.
  EXPECT_FALSE(shown(view, "noBattery"));
  settle();
  // The charge comes from the real health monitor. Where it finds a battery the note would not
  // appear, so the test is skipped.
  if (fixture.services().healthMonitor.snapshot().batteryFraction) GTEST_SKIP() << "this machine has a battery";
  EXPECT_TRUE(shown(view, "noBattery"));
  EXPECT_FALSE(shown(view, "batteryCards"));
  QStringList texts;
  for (const auto* label : view.findChild<QWidget*>("noBattery")->findChildren<QLabel*>()) texts << label->text();
  EXPECT_TRUE(texts.contains(QStringLiteral("No battery found \u2014 likely a desktop without one.")))
      << texts.join(' ').toStdString();
  // A reading with figures replaces the note.
  fixture.hardware().battery = {812, 5000, 5200, 4000, 30.12};
  // A reading that has figures replaces the note with the cards.
  QTest::mouseClick(view.findChild<QPushButton*>("refreshButton"), Qt::LeftButton);
  settle();
  EXPECT_FALSE(shown(view, "noBattery"));
  EXPECT_TRUE(shown(view, "batteryCards"));
}

TEST_F(SystemScreensTest, SsdHealthWarnsOnlyForABadStatusAndSaysPlainlyWhenThereIsNone) {
  struct Case {
    std::optional<std::string> status;
    bool warning;
    bool unknown;
  };
  // The three cases: "Verified" shows neither note, any other status warns, and no status at all
  // shows the plain note.
  for (const auto& [status, warning, unknown] :
       {Case{"Verified", false, false}, Case{"Failing", true, false}, Case{std::nullopt, false, true}}) {
    // Only the status changes from case to case; the other disk fields stay fixed.
    fixture.hardware().disk = {status, std::nullopt, 1'000, 250, true};
    // Each case opens a new view, so each starts with its own first reading.
    SSDHealthView view(fixture.services());
    settle();
    EXPECT_EQ(shown(view, "smartWarning"), warning) << status.value_or("(none)");
    EXPECT_EQ(shown(view, "smartUnknown"), unknown) << status.value_or("(none)");
    // A status adds a card of its own: three cards with one, two without.
    EXPECT_EQ(cardTitles(view, "diskCards").size(), status ? 3 : 2);
  }
  // The note says what is true on Linux: the status comes from the disk service, and its absence
  // says nothing about the drive.
  SSDHealthView view(fixture.services());
  // The fake disk still holds the last case's absent status, so the plain note is present here.
  settle();
  const auto note = view.findChild<QWidget*>("smartUnknown")->findChildren<QLabel*>();
  QStringList texts;
  for (const auto* label : note) texts << label->text();
  EXPECT_TRUE(texts.join(' ').contains("UDisks")) << texts.join(' ').toStdString();
  // Administrator rights are not mentioned, because the note names the disk service as the source
  // of the status.
  EXPECT_FALSE(texts.join(' ').contains("administrator")) << texts.join(' ').toStdString();
}

TEST_F(SystemScreensTest, NetworkSamplesWithRefreshDisabledThenShowsItsCards) {
  // The counters do not change between the two samples, so the computed rates are zero.
  fixture.network().counters = {{"wlan0", {1000, 2000}}};
  fixture.network().wifi = "Home";
  // The fixture builds the network reader over the security reader, and this test relies on that
  // reader's gate holding the sample, so the screen can be checked mid-sample.
  fixture.security().gate.close();
  NetworkView view(fixture.services());
  auto* refresh = view.findChild<QPushButton*>("refreshButton");
  EXPECT_TRUE(shown(view, "busy"));
  // Refresh stays disabled while a sample is running, so a second sample cannot be started on top
  // of it.
  EXPECT_FALSE(refresh->isEnabled());
  // The no-data note is not shown while sampling is still under way.
  EXPECT_FALSE(shown(view, "noData"));
  fixture.security().gate.open();
  settle();
  EXPECT_TRUE(refresh->isEnabled());
  EXPECT_EQ(cardTitles(view, "networkCards"), (QStringList{"Download", "Upload", "Wi-Fi Network", "Active Interface"}));
  // Identical counters in both samples give a download rate of 0, shown in KB/s.
  EXPECT_EQ(view.findChild<app::StatCardGrid*>("networkCards")->cards().front()->value(), "0 KB/s");
}

TEST_F(SystemScreensTest, ANetworkSampleThatFailsSaysWhatFailedNotThatThereIsNoDataYet) {
  // From now on every reading of the counters throws. Its message becomes the reason the screen
  // shows.
  fixture.network().failure = "the interfaces could not be read";
  NetworkView view(fixture.services());
  settle();
  ASSERT_TRUE(shown(view, "noData"));
  // The screen puts its own explanation in front of the reader's message.
  EXPECT_EQ(view.findChild<QLabel*>("noData")->text(),
            QStringLiteral("The traffic could not be sampled: the interfaces could not be read"));
  EXPECT_FALSE(shown(view, "networkCards"));
}

TEST_F(SystemScreensTest, ASecurityReadingThatFailsSaysWhatFailedInsteadOfABlankScreen) {
  // Every security reading throws this message, so the first reading fails.
  fixture.security().failure = "the firewall settings could not be read";
  SecurityView view(fixture.services());
  settle();
  EXPECT_FALSE(shown(view, "statusCard"));
  ASSERT_TRUE(shown(view, "readFailure"));
  // The failure note is a widget with a noteText label holding the screen's sentence followed by
  // the reader's message.
  EXPECT_EQ(view.findChild<QWidget*>("readFailure")->findChild<QLabel*>("noteText")->text(),
            QStringLiteral("The security status could not be read: the firewall settings could not be read"));

  // With the failure cleared, a refresh succeeds: the status card returns and the failure note
  // goes.
  fixture.security().failure.reset();
  QTest::mouseClick(view.findChild<QPushButton*>("refreshButton"), Qt::LeftButton);
  settle();
  EXPECT_TRUE(shown(view, "statusCard"));
  EXPECT_FALSE(shown(view, "readFailure"));
}

TEST_F(SystemScreensTest, SecurityShowsItsRowsAndWarnsOnlyWhenEncryptionIsOff) {
  // Each row shows one field's state: the absent value as Unknown, false as Off and true as On, in
  // row order.
  fixture.security().status = {std::nullopt, false, true};
  // The gate is closed so the busy state and the disabled refresh can be seen before the result.
  fixture.security().gate.close();
  SecurityView view(fixture.services());
  EXPECT_TRUE(shown(view, "busy"));
  EXPECT_FALSE(shown(view, "statusCard"));
  EXPECT_FALSE(view.findChild<QPushButton*>("refreshButton")->isEnabled());
  fixture.security().gate.open();
  settle();
  QStringList states;
  for (auto* state : view.findChildren<QLabel*>("securityStateText")) states << state->text();
  EXPECT_EQ(states, (QStringList{"Unknown", "Off", "On"}));
  EXPECT_TRUE(shown(view, "encryptionWarning"));

  // An all-default Status does not report encryption as off, so after the refresh the warning is
  // hidden.
  fixture.security().status = {};
  QTest::mouseClick(view.findChild<QPushButton*>("refreshButton"), Qt::LeftButton);
  settle();
  EXPECT_FALSE(shown(view, "encryptionWarning"));
}

TEST_F(SystemScreensTest, BenchmarksRunOnlyWhenAskedAndCannotBeStartedTwice) {
  BenchmarksView view(fixture.services());
  auto* run = view.findChild<QPushButton*>("runButton");
  EXPECT_TRUE(shown(view, "noResult"));
  settle();
  // Opening the screen starts no run, so even after the jobs settle there is no result.
  EXPECT_FALSE(view.result()) << "nothing is measured on opening";

  // While running, the button is relabelled and disabled, so a second run cannot be started.
  QTest::mouseClick(run, Qt::LeftButton);
  EXPECT_EQ(run->text(), "Running\u2026");
  EXPECT_FALSE(run->isEnabled());
  EXPECT_TRUE(shown(view, "busy"));
  settle();
  // Once the run has ended, the label and the enabled state come back.
  EXPECT_EQ(run->text(), "Run Benchmark");
  EXPECT_TRUE(run->isEnabled());
  QStringList values;
  std::vector<std::optional<QString>> subtitles;
  for (auto* card : view.findChild<app::StatCardGrid*>("benchmarkCards")->cards()) {
    values << card->value();
    subtitles.push_back(card->subtitle());
  }
  // The cache folder cannot be written: the disk cards say that the test could not run, and why,
  // instead of showing a speed that was never measured.
  ASSERT_EQ(values.size(), 3);
  EXPECT_TRUE(values[0].endsWith("/s"));
  EXPECT_EQ(values.mid(1), (QStringList{"Could not run", "Could not run"}));
  for (const auto& subtitle : {subtitles[1], subtitles[2]}) {
    ASSERT_TRUE(subtitle);
    // The subtitle gives the reason: the refused create, put into words.
    EXPECT_EQ(*subtitle, "The test file could not be made in the cache folder: Permission denied.");
  }
}

TEST_F(SystemScreensTest, PrivacyOpensOnlyThePagesTheDesktopHas) {
  // This GNOME session has the control center, systemd-run and the camera panel's desktop entry,
  // and the test expects only the camera page to be openable.
  fixture.session().setCurrentDesktops({"GNOME"});
  fixture.session().addProgram("gnome-control-center", "/usr/bin/gnome-control-center");
  fixture.session().addProgram("systemd-run", "/usr/bin/systemd-run");
  fixture.session().addDesktopEntry("gnome-camera-panel.desktop");
  PrivacyView view(fixture.services());
  settle();
  const auto cells = view.cells();
  ASSERT_EQ(cells.size(), 7u);
  EXPECT_EQ(cells.front()->text(), "Camera");
  EXPECT_EQ(cells.back()->text(), "Files and Folders");
  // Only a shortcut that can act is shown; the others are named once, under the grid.
  EXPECT_FALSE(cells[0]->isHidden());
  // Every cell after Camera stays hidden; this session has a desktop entry only for the camera
  // panel.
  for (std::size_t i = 1; i < cells.size(); ++i) EXPECT_TRUE(cells[i]->isHidden()) << cells[i]->text().toStdString();
  ASSERT_TRUE(shown(view, "noSettingsPages"));
  // The pages that are missing are named together in one sentence, in cell order.
  EXPECT_EQ(view.findChild<QWidget*>("noSettingsPages")->findChild<QLabel*>("noteText")->text(),
            "Your desktop has no settings page for Microphone, Screen Sharing, Location, Notifications, Background "
            "Apps or Files and Folders.");
  // Morvantide itself is granted nothing; no other system's permission is named.
  ASSERT_TRUE(shown(view, "ownAccessNote"));
  for (auto* label : view.findChildren<QLabel*>()) {
    EXPECT_FALSE(label->text().contains("Full Disk Access")) << label->text().toStdString();
  }

  // The click on the hidden cell launches nothing; only the camera click runs a command.
  QTest::mouseClick(cells[1], Qt::LeftButton);
  QTest::mouseClick(cells[0], Qt::LeftButton);
  settle();
  // The page starts through systemd-run as a transient user unit: --no-block returns at once,
  // --collect removes the unit when it ends and --quiet silences its output. Everything after --
  // is the control center with its page name.
  EXPECT_EQ(fixture.commands().commandLines(),
            (std::vector<std::vector<std::string>>{{"/usr/bin/systemd-run", "--user", "--no-block", "--collect",
                                                    "--quiet", "--", "/usr/bin/gnome-control-center", "camera"}}));
  EXPECT_FALSE(shown(view, "openFailure"));

  // One column until two of the minimum width and the spacing fit.
  EXPECT_EQ(view.columnsFor(455), 1);
  EXPECT_EQ(view.columnsFor(456), 2);
  EXPECT_EQ(view.columnsFor(1000), 4);
}

// Without a user service manager systemd-run cannot start the page, and the screen showed its raw
// error ("Failed to connect to bus: No medium found"). The settings program is then started on its
// own; only where that fails too does the screen say, in words, that the page did not open.
TEST_F(SystemScreensTest, PrivacyStartsAPageItselfWhenTheServiceManagerCannotAndSaysSoWhenNeitherCan) {
  fixture.session().setCurrentDesktops({"GNOME"});
  fixture.session().addProgram("gnome-control-center", "/usr/bin/gnome-control-center");
  fixture.session().addProgram("systemd-run", "/usr/bin/systemd-run");
  fixture.session().addDesktopEntry("gnome-camera-panel.desktop");
  // Only the direct launch is scripted to succeed. Every other command, systemd-run included, gets
  // the default outcome: exit code 1 with the bus error.
  const platform::CommandLine direct{"/usr/bin/gnome-control-center", {"camera"}};
  fixture.commands().setDefaultOutcome(platform::ProcessOutcome{1, "Failed to connect to bus: No medium found\n"});
  fixture.commands().script(direct, platform::ProcessOutcome{});
  PrivacyView view(fixture.services());
  settle();
  QTest::mouseClick(view.cells()[0], Qt::LeftButton);
  settle();
  // The last command run is the direct launch tried after systemd-run failed, and because it
  // succeeded no failure note shows.
  EXPECT_EQ(fixture.commands().commandLines().back(),
            (std::vector<std::string>{"/usr/bin/gnome-control-center", "camera"}));
  EXPECT_FALSE(shown(view, "openFailure"));

  // With the direct launch's script cleared, it fails as well. The screen then shows a plain
  // sentence, not the raw error text.
  fixture.commands().script(direct, std::nullopt);
  QTest::mouseClick(view.cells()[0], Qt::LeftButton);
  settle();
  ASSERT_TRUE(shown(view, "openFailure"));
  EXPECT_EQ(view.findChild<QWidget*>("openFailure")->findChild<QLabel*>("noteText")->text(),
            "The settings page for Camera could not be opened.");

  // Once the default outcome succeeds, the next click clears the earlier failure note.
  fixture.commands().setDefaultOutcome(platform::ProcessOutcome{0, ""});
  QTest::mouseClick(view.cells()[0], Qt::LeftButton);
  settle();
  EXPECT_FALSE(shown(view, "openFailure"));
}

TEST_F(SystemScreensTest, TheAssistantAnswersEveryQuestionAsTypedAndForgetsOnLeaving) {
  auto view = std::make_unique<VeskAssistantView>(fixture.services());
  auto* field = view->findChild<QLineEdit*>("questionField");
  auto* send = view->findChild<QPushButton*>("sendButton");
  // The transcript opens with a single message of its own.
  EXPECT_EQ(view->messages().size(), 1);

  QTest::mouseClick(send, Qt::LeftButton);
  // Sending from an empty field adds neither a question nor an answer.
  EXPECT_EQ(view->messages().size(), 1) << "an empty field sends nothing";

  // A field holding only spaces is still sent: the question is recorded as typed and answered with
  // the help text. The message count goes 1, 3, 5.
  field->setText("   ");
  QTest::mouseClick(send, Qt::LeftButton);
  field->setText("<b>battery</b>");
  QTest::keyClick(field, Qt::Key_Return);
  ASSERT_EQ(view->messages().size(), 5);
  EXPECT_EQ(view->messages()[1], "You:    ");
  EXPECT_TRUE(view->messages()[2].startsWith("I can answer questions about"));
  EXPECT_EQ(view->messages()[3], "You: <b>battery</b>");
  // Sending empties the field, whether by the button or by Return.
  EXPECT_TRUE(field->text().isEmpty());
  // Shown as typed, never as markup.
  const auto bubbles = view->findChildren<QLabel*>("messageText");
  ASSERT_EQ(bubbles.size(), 5);
  // Plain-text format shows the tags as typed instead of rendering them as bold.
  EXPECT_EQ(bubbles[3]->textFormat(), Qt::PlainText);

  // A new view starts from the single opening message again, with nothing kept from the old
  // transcript.
  view = std::make_unique<VeskAssistantView>(fixture.services());
  EXPECT_EQ(view->messages().size(), 1);
}

// "Is my disk encrypted" was answered with the storage figures while Security said encryption was
// off: a question about encryption, the firewall or the disk's health is answered from its reader.
TEST_F(SystemScreensTest, TheAssistantAnswersFromTheReaderEachQuestionIsAbout) {
  // Each answer must come from its own reader: encryption off and the firewall on from the
  // security status, a failing status from the disk reading.
  fixture.security().status.fileVaultEnabled = false;
  fixture.security().status.firewallEnabled = true;
  fixture.hardware().disk.smartStatus = "Failing";
  // The security gate is closed, so the encryption answer must wait for its reading.
  fixture.security().gate.close();
  VeskAssistantView view(fixture.services());
  auto* field = view.findChild<QLineEdit*>("questionField");
  for (const char* question : {"is my disk encrypted?", "is the firewall on", "how is my SSD's health"}) {
    field->setText(QString::fromLatin1(question));
    QTest::keyClick(field, Qt::Key_Return);
  }
  // The answer holds its place while its reader reads.
  ASSERT_EQ(view.messages().size(), 7);
  EXPECT_EQ(view.messages()[2], "Reading the security status\u2026");
  fixture.security().gate.open();
  settle();
  EXPECT_EQ(view.messages()[2],
            "Disk encryption is off: the disk that holds / is not encrypted. On Linux, encryption is chosen when the "
            "system is installed. The Security tab shows it live.");
  // The firewall answer also needs the security reading, which has now arrived.
  EXPECT_EQ(view.messages()[4], "The firewall is on. The Security tab shows it live.");
  EXPECT_EQ(view.messages()[6], "Your disk reports that it is failing \u2014 back up your files now. SSD Health shows "
                                "the details.");
  const auto bubbles = view.findChildren<QLabel*>("messageText");
  ASSERT_EQ(bubbles.size(), 7);
  // The bubble for the first answer shows its final text, so the waiting text was replaced in
  // place, not appended.
  EXPECT_EQ(bubbles[2]->text(), view.messages()[2]);
}

TEST_F(SystemScreensTest, TheAssistantScrollsToEachNewAnswer) {
  VeskAssistantView view(fixture.services());
  // A fixed size, with the view shown, gives the scroll area a real height to scroll within.
  view.resize(600, 400);
  view.show();
  auto* field = view.findChild<QLineEdit*>("questionField");
  auto* bar = view.findChild<QScrollArea*>("transcript")->verticalScrollBar();
  for (const char* question : {"battery", "disk", "memory", "cpu", "junk", "security", "hello"}) {
    field->setText(QString::fromLatin1(question));
    QTest::keyClick(field, Qt::Key_Return);
    processEvents();
    // After each answer the bar is at its maximum, which keeps the newest message in view.
    EXPECT_EQ(bar->value(), bar->maximum()) << question;
  }
  EXPECT_GT(bar->maximum(), 0) << "the transcript is taller than its view";
  // Scrolled back to read, the transcript stays where the user put it until the next question.
  bar->setValue(0);
  view.resize(600, 380);
  processEvents();
  EXPECT_EQ(bar->value(), 0);
  field->setText(QStringLiteral("disk"));
  QTest::keyClick(field, Qt::Key_Return);
  processEvents();
  EXPECT_EQ(bar->value(), bar->maximum());
}

}  // namespace
}  // namespace morvantide::ui
