/*
 * Drives StartupManagerView through an AppFixture whose home holds Library/LaunchAgents. Tests
 * write agent plists there, build the view, wait for the list to load, and read rows through child
 * object names such as agentLabel, agentSymbol, enabledSwitch and removeButton. servicesWith
 * replaces the LaunchItemManager factory so a test can inject a failing file system or a gated
 * trash. Switches and removals run as background jobs, and settle waits twice so the follow-up
 * reload lands before assertions. A subclass repeats the checks on a Linux desktop fixture with
 * autostart entries and systemd user units.
 */
#include "ui/system/startup_manager_view.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QPushButton>
#include <QTest>

#include <map>
#include <stdexcept>
#include <string>
#include <vector>

#include "app/kit/styled_label.h"
#include "app/kit/symbol_view.h"
#include "platform/paths.h"
#include "platform/testing/faulty_file_system.h"
#include "platform/testing/scripted_command_runner.h"
#include "support/accessible_reading.h"
#include "support/app_fixture.h"
#include "support/hook_file_system.h"
#include "ui/system/desktop_screen_fixture.h"
#include "ui/system/system_screen_test_support.h"

namespace morvantide::ui {
namespace {

namespace fs = std::filesystem;
using morvantide::testing::processEvents;
using morvantide::testing::waitUntil;
using morvantide::testing::writeFile;
using platform::testing::FaultyFileSystem;
using platform::testing::FsOperation;
using testing::GatedTrash;
using testing::rowWidgets;
using Names = std::vector<std::string>;

// What a row shows: its label, its symbol and whether its switch is on.
struct Shown {
  std::string label;
  std::string symbol;
  bool on = false;

  // Defaulted equality lets EXPECT_EQ compare whole lists of rows; PrintTo below gives gtest a
  // readable form such as "Alpha (pause.circle, off)".
  bool operator==(const Shown&) const = default;
};

void PrintTo(const Shown& row, std::ostream* out) {
  *out << row.label << " (" << row.symbol << (row.on ? ", on)" : ", off)");
}

class StartupManagerViewTest : public ::testing::Test {
 protected:
  morvantide::testing::AppFixture fixture;
  // Agents live under the fixture's home, resolved through standardPath, so every written file
  // stays inside the fixture's directory.
  fs::path home = platform::standardPath(fixture.home().path());
  fs::path agents = home / "Library/LaunchAgents";

  // Waits for background jobs and drains queued events before the fixture's members are destroyed,
  // so no job is still running against them.
  void TearDown() override {
    fixture.jobs().waitForIdle();
    processEvents();
  }

  // The plist's label is set apart from the file name, so tests can tell which of the two the view
  // shows; each agent runs /usr/bin/true.
  fs::path agent(const std::string& file, const std::string& label) {
    writeFile(agents / file, testing::launchAgentPlist(label, "/usr/bin/true"));
    return agents / file;
  }

  // The screen's services with a manager that works through `fileSystem` and `trash`.
  app::ScreenServices servicesWith(const platform::FileSystem& fileSystem, platform::Trash& trash) {
    app::ScreenServices services = fixture.screenServices();
    // The factory captures fileSystem and trash by reference, so both must outlive every view
    // built from these services. Each manager also gets a recorder over the cleanup history, which
    // is how moves to the Trash reach History.
    services.makeLaunchItemManager = [this, &fileSystem, &trash] {
      return std::make_unique<services::LaunchItemManager>(
          fileSystem, fixture.services().environment(), fixture.services().commandRunner(), trash,
          app::recordingStartupMoves(fixture.services().cleanupHistory(), fixture.environment()));
    };
    return services;
  }

  // Waits for the list to be read and its rows laid out.
  static bool loaded(StartupManagerView& view) {
    // Returns false when waitUntil gives up before loading ends; the events processed afterwards
    // let the rows be laid out before a test reads them.
    const bool read = waitUntil([&] { return !view.isLoading(); });
    processEvents();
    return read;
  }

  // Lets every change under way end and its follow-up arrive.
  void settle() {
    fixture.jobs().waitForIdle();
    processEvents();
    fixture.jobs().waitForIdle();
    processEvents();
  }

  static std::vector<Shown> shown(StartupManagerView& view) {
    std::vector<Shown> rows;
    // Rows are read in their on-screen order, one Shown per row, from the three named children.
    for (auto* row : rowWidgets(view.findChild<RowList*>(QStringLiteral("launchAgentList")))) {
      rows.push_back({row->findChild<app::StyledLabel*>(QStringLiteral("agentLabel"))->text().toStdString(),
                      row->findChild<app::SymbolView*>(QStringLiteral("agentSymbol"))->symbol(),
                      row->findChild<QCheckBox*>(QStringLiteral("enabledSwitch"))->isChecked()});
    }
    return rows;
  }

  // Returns the first row whose label matches, or nullptr when none does.
  static QWidget* row(StartupManagerView& view, const std::string& label) {
    for (auto* each : rowWidgets(view.findChild<RowList*>(QStringLiteral("launchAgentList")))) {
      if (each->findChild<app::StyledLabel*>(QStringLiteral("agentLabel"))->text().toStdString() == label) return each;
    }
    return nullptr;
  }

  static void flip(StartupManagerView& view, const std::string& label) {
    testing::clickCheckBox(row(view, label)->findChild<QCheckBox*>(QStringLiteral("enabledSwitch")));
  }

  // Item ids come from the view's model; a reload gives every row a new id, which lets tests tell
  // a reloaded list from rows that were kept.
  static std::vector<Uuid> ids(const StartupManagerView& view) {
    std::vector<Uuid> out;
    for (const auto& item : view.items()) out.push_back(item.id);
    return out;
  }
};

TEST_F(StartupManagerViewTest, ListsTheAgentsByLabelWithTheirStateOrSaysThereAreNone) {
  {
    StartupManagerView view(fixture.screenServices());
    view.show();
    ASSERT_TRUE(loaded(view));
    EXPECT_EQ(view.shownContent()->objectName(), QStringLiteral("emptyText"));
    EXPECT_EQ(view.findChild<app::StyledLabel*>(QStringLiteral("emptyText"))->text(),
              QStringLiteral("No startup items found."));
  }

  // Four files cover an enabled agent, one named apart from its label, one with ".disabled" that
  // lists as off with pause.circle, and a dot-file that is expected not to be listed.
  agent("com.zeta.agent.plist", "com.zeta.agent");
  agent("helper.plist", "beta helper");
  agent("alpha.plist.disabled", "Alpha");
  agent(".hidden.plist", "Hidden");
  StartupManagerView view(fixture.screenServices());
  view.show();
  // Until the reading ends, the view shows its readingLaunchAgents placeholder.
  EXPECT_EQ(view.shownContent()->objectName(), QStringLiteral("readingLaunchAgents"));
  ASSERT_TRUE(loaded(view));
  EXPECT_EQ(shown(view), (std::vector<Shown>{{"Alpha", "pause.circle", false},
                                             {"beta helper", "power", true},
                                             {"com.zeta.agent", "power", true}}));
}

TEST_F(StartupManagerViewTest, AReadingThatFailsSaysWhatFailedNotThatThereAreNone) {
  agent("helper.plist", "beta helper");
  // Listing the agents folder throws, and the exception's message must appear in the empty text in
  // place of "No startup items found."
  morvantide::testing::HookFileSystem failing;
  failing.trigger = agents;
  failing.onList = [] { throw std::runtime_error("the disk went away"); };
  const auto services = servicesWith(failing, fixture.services().trash());
  StartupManagerView view(services);
  view.show();
  ASSERT_TRUE(loaded(view));
  EXPECT_EQ(view.shownContent()->objectName(), QStringLiteral("emptyText"));
  EXPECT_EQ(view.findChild<app::StyledLabel*>(QStringLiteral("emptyText"))->text(),
            QStringLiteral("The startup items could not be read: the disk went away"));
}

TEST_F(StartupManagerViewTest, TheSwitchRenamesTheAgentAndTheListIsReadAgain) {
  // Switching an agent off renames its file with a ".disabled" suffix, and switching it back on
  // removes the suffix.
  const auto zeta = agent("com.zeta.agent.plist", "com.zeta.agent");
  agent("helper.plist", "beta helper");
  StartupManagerView view(fixture.screenServices());
  view.show();
  ASSERT_TRUE(loaded(view));
  const auto before = ids(view);

  flip(view, "com.zeta.agent");
  // The list stays while the change is applied.
  EXPECT_EQ(view.shownContent()->objectName(), QStringLiteral("launchAgentList"));
  settle();
  EXPECT_FALSE(fs::exists(zeta));
  EXPECT_TRUE(fs::exists(zeta.string() + ".disabled"));
  EXPECT_EQ(shown(view), (std::vector<Shown>{{"beta helper", "power", true}, {"com.zeta.agent", "pause.circle", false}}));
  // Read again: every row is new.
  const auto after = ids(view);
  // Rows are ordered by label before and after, so comparing by index pairs the same agents.
  EXPECT_NE(after[0], before[0]);
  EXPECT_NE(after[1], before[1]);

  flip(view, "com.zeta.agent");
  settle();
  EXPECT_TRUE(fs::exists(zeta));
  EXPECT_EQ(shown(view)[1], (Shown{"com.zeta.agent", "power", true}));
}

TEST_F(StartupManagerViewTest, AFailedSwitchShowsTheStateReadBackAndSaysItFailed) {
  const auto zeta = agent("com.zeta.agent.plist", "com.zeta.agent");
  const auto alpha = agent("alpha.plist.disabled", "Alpha");
  // Moves of both files fail, so neither switch can rename its file.
  FaultyFileSystem fileSystem;
  fileSystem.fail(FsOperation::move, zeta);
  fileSystem.fail(FsOperation::move, alpha);
  const auto services = servicesWith(fileSystem, fixture.services().trash());
  StartupManagerView view(services);
  view.show();
  ASSERT_TRUE(loaded(view));
  const auto before = ids(view);

  flip(view, "com.zeta.agent");
  flip(view, "Alpha");
  settle();
  // Each failed move is tried exactly once.
  EXPECT_EQ(fileSystem.calls(FsOperation::move, zeta), 1);
  EXPECT_EQ(fileSystem.calls(FsOperation::move, alpha), 1);
  // The rows show the states read back from disk after the failure, and the changed ids show the
  // list was read again.
  EXPECT_EQ(shown(view), (std::vector<Shown>{{"Alpha", "pause.circle", false}, {"com.zeta.agent", "power", true}}));
  EXPECT_NE(ids(view), before);
  auto* problem = view.findChild<app::StyledLabel*>(QStringLiteral("switchProblem"));
  EXPECT_TRUE(problem->isVisible());
  // One label holds the message, and either agent's failure may be the one shown, so both texts
  // are accepted.
  EXPECT_TRUE(problem->text() == QStringLiteral("\u201cAlpha\u201d could not be switched on.") ||
              problem->text() == QStringLiteral("\u201ccom.zeta.agent\u201d could not be switched off."))
      << problem->text().toStdString();
  EXPECT_TRUE(fs::exists(zeta));
  EXPECT_TRUE(fs::exists(alpha));
}

TEST_F(StartupManagerViewTest, RemovingMovesTheFileToTheTrashRecordsItAndDropsOnlyItsRow) {
  agent("com.zeta.agent.plist", "com.zeta.agent");
  const auto alpha = agent("alpha.plist.disabled", "Alpha");
  const auto helper = agent("helper.plist", "beta helper");
  // Measured before the removal, since the file is gone afterwards.
  const auto alphaBytes = morvantide::testing::allocatedSize(alpha);
  GatedTrash trash(fixture.services().trash());
  // The gated trash refuses the helper's file, so that move fails while the others go through.
  trash.refused.insert(helper);
  const auto services = servicesWith(fixture.services().fileSystem(), trash);
  StartupManagerView view(services);
  view.show();
  ASSERT_TRUE(loaded(view));
  const auto before = ids(view);

  // A disabled agent goes as it lies, with its ".disabled".
  QTest::mouseClick(row(view, "beta helper")->findChild<QPushButton*>(QStringLiteral("removeButton")), Qt::LeftButton);
  QTest::mouseClick(row(view, "Alpha")->findChild<QPushButton*>(QStringLiteral("removeButton")), Qt::LeftButton);
  settle();
  EXPECT_FALSE(fs::exists(alpha));
  EXPECT_TRUE(fs::exists(home / ".local/share/Trash/files/alpha.plist.disabled"));
  // The refused move leaves its row; the others keep theirs, not read again.
  EXPECT_TRUE(fs::exists(helper));
  // Before removal the rows were Alpha, beta helper and com.zeta.agent, so keeping before[1] and
  // before[2] shows only Alpha's row was dropped and nothing was read again.
  EXPECT_EQ(ids(view), (std::vector<Uuid>{before[1], before[2]}));
  EXPECT_EQ(shown(view), (std::vector<Shown>{{"beta helper", "power", true}, {"com.zeta.agent", "power", true}}));
  // What moved is in the history, as every move to the Trash is; the refused one is not.
  const auto entries = fixture.services().cleanupHistory().recentEntries();
  ASSERT_EQ(entries.size(), 1u);
  EXPECT_EQ(entries[0].source, "Startup Manager");
  EXPECT_EQ(entries[0].itemNames, Names{"Alpha"});
  // The history entry counts the allocated size of what moved.
  EXPECT_EQ(entries[0].totalBytes, alphaBytes);
}

// An agent an installer wrote anew since the list was read is not the one the user removed.
TEST_F(StartupManagerViewTest, AnAgentReplacedSinceTheListWasReadStaysAndTheScreenSaysSo) {
  const auto file = agent("helper.plist", "beta helper");
  StartupManagerView view(fixture.screenServices());
  view.show();
  ASSERT_TRUE(loaded(view));
  auto* note = view.findChild<app::StyledLabel*>(QStringLiteral("changedSinceScanNote"));
  EXPECT_FALSE(note->isVisible());
  // The new file has the same text and the same name as the one listed, so what tells them apart
  // cannot be its contents.
  agent("new.plist", "beta helper");
  fs::rename(agents / "new.plist", file);

  QTest::mouseClick(row(view, "beta helper")->findChild<QPushButton*>(QStringLiteral("removeButton")), Qt::LeftButton);
  settle();
  EXPECT_TRUE(fs::exists(file));
  EXPECT_TRUE(note->isVisible());
  // The skipped file stays, the note counts it, and no History entry is made since nothing moved.
  EXPECT_EQ(note->text(), QStringLiteral("Skipped 1 item (changed since the scan)"));
  EXPECT_EQ(shown(view), (std::vector<Shown>{{"beta helper", "power", true}}));
  EXPECT_TRUE(fixture.services().cleanupHistory().recentEntries().empty());
}

// The Startup Manager on a Linux desktop: the fixture's autostart entries and user units.
class DesktopStartupManagerViewTest : public StartupManagerViewTest {
 protected:
  // The desktop fixture runs its own app, separate from the base fixture's, and desktop refers
  // into it.
  testing::DesktopScreenFixture desktopFixture;
  morvantide::testing::DesktopFixture& desktop = desktopFixture.desktop();

  // The desktop app's jobs are drained first, then the base fixture's.
  void TearDown() override {
    desktopFixture.app().jobs().waitForIdle();
    processEvents();
    StartupManagerViewTest::TearDown();
  }

  // The same two rounds as settle, for the desktop app's jobs.
  void settleDesktop() {
    for (int round = 0; round < 2; ++round) {
      desktopFixture.app().jobs().waitForIdle();
      processEvents();
    }
  }
};

// A system entry cannot be removed, only switched off. Switching off writes an override of the
// same name into the user autostart folder; switching back on removes the override, which goes to
// the Trash. The system file itself stays byte for byte the same.
TEST_F(DesktopStartupManagerViewTest, ASystemEntryIsSwitchedOffAndOnButNeverRemoved) {
  const auto system = desktop.systemAutostart() / "print-applet.desktop";
  const std::string original = morvantide::testing::readFile(system);
  StartupManagerView view(desktopFixture.app().screenServices());
  view.show();
  ASSERT_TRUE(loaded(view));
  auto* applet = row(view, "Print Queue Applet");
  ASSERT_NE(applet, nullptr);
  EXPECT_EQ(applet->findChild<app::StyledLabel*>(QStringLiteral("itemKind"))->text(),
            QStringLiteral("System autostart entry \u2014 can only be switched off"));
  EXPECT_FALSE(applet->findChild<QPushButton*>(QStringLiteral("removeButton"))->isEnabled());
  EXPECT_TRUE(row(view, "Sync Client")->findChild<QPushButton*>(QStringLiteral("removeButton"))->isEnabled());
  // A unit shows what it says it is, with its file's name beneath; one that says nothing, its name.
  auto* pipewire = row(view, "PipeWire Multimedia Service");
  ASSERT_NE(pipewire, nullptr);
  EXPECT_EQ(pipewire->findChild<app::StyledLabel*>(QStringLiteral("itemKind"))->text(),
            QStringLiteral("pipewire.service \u00b7 systemd user service"));
  EXPECT_FALSE(pipewire->findChild<QPushButton*>(QStringLiteral("removeButton"))->isEnabled());
  // A unit that gives no description is labelled by its file name, and its kind line omits the
  // name.
  auto* oldSync = row(view, "old-sync.service");
  ASSERT_NE(oldSync, nullptr);
  EXPECT_EQ(oldSync->findChild<app::StyledLabel*>(QStringLiteral("itemKind"))->text(),
            QStringLiteral("systemd user service"));

  flip(view, "Print Queue Applet");
  settleDesktop();
  EXPECT_TRUE(fs::exists(desktop.userAutostart() / "print-applet.desktop"));
  EXPECT_FALSE(row(view, "Print Queue Applet")->findChild<QCheckBox*>(QStringLiteral("enabledSwitch"))->isChecked());
  flip(view, "Print Queue Applet");
  settleDesktop();
  EXPECT_FALSE(fs::exists(desktop.userAutostart() / "print-applet.desktop"));
  EXPECT_TRUE(row(view, "Print Queue Applet")->findChild<QCheckBox*>(QStringLiteral("enabledSwitch"))->isChecked());
  EXPECT_EQ(morvantide::testing::readFile(system), original);
  // The override went to the Trash, and History says so.
  const auto entries = desktopFixture.app().services().cleanupHistory().recentEntries();
  ASSERT_EQ(entries.size(), 1u);
  EXPECT_EQ(entries[0].source, "Startup Manager");
  EXPECT_EQ(entries[0].itemNames, Names{"Print Queue Applet"});
}

// A screen reader finds the list under the screen's name and reads each row as the item's name,
// then what starts it and where its file lies; the row's switch is a tick box named by its item
// (every box was named "Enabled", and a reader moving from box to box could not tell them apart).
TEST_F(DesktopStartupManagerViewTest, AScreenReaderReadsEachRowAsItsNameKindAndFile) {
  StartupManagerView view(desktopFixture.app().screenServices());
  view.show();
  ASSERT_TRUE(loaded(view));
  auto* list = view.findChild<RowList*>(QStringLiteral("launchAgentList"));
  EXPECT_EQ(morvantide::testing::listName(list), QStringLiteral("Startup Manager"));
  std::map<QString, QString> read;
  std::map<QString, bool> switchedOn;
  for (const auto& row : morvantide::testing::readRows(list)) {
    read[row.name] = row.description;
    // A row counts as switched only when its tick box bears the row's own name, so switchedOn
    // having as many rows as read shows every row's box is named after its item.
    if (const auto box = morvantide::testing::tickBoxIn(row); box.name == row.name) {
      switchedOn[row.name] = box.state.checked;
    }
  }
  EXPECT_EQ(read[QStringLiteral("Sync Client")],
            QStringLiteral("Autostart entry, ~/.config/autostart/sync-client.desktop"));
  EXPECT_EQ(read[QStringLiteral("Print Queue Applet")],
            QStringLiteral("System autostart entry \u2014 can only be switched off, ") +
                QString::fromStdString((desktop.systemAutostart() / "print-applet.desktop").string()));
  // A unit that says what it is is read as it is shown: by what it says, with its file's name after.
  EXPECT_EQ(read[QStringLiteral("Fetch the news every hour")],
            QStringLiteral("fetch-news.timer \u00b7 systemd user timer, ~/.config/systemd/user/fetch-news.timer"));
  EXPECT_EQ(read[QStringLiteral("PipeWire Multimedia Service")],
            QStringLiteral("pipewire.service \u00b7 systemd user service"));
  EXPECT_EQ(switchedOn.size(), read.size());
  EXPECT_TRUE(switchedOn[QStringLiteral("Sync Client")]);
  EXPECT_FALSE(switchedOn[QStringLiteral("Backup Reminder")]);
  // Every control in the screen has an accessible name.
  EXPECT_EQ(morvantide::testing::unnamedControls(&view), QStringList());
}

// systemctl removed the timer's link but could not stop it (no user manager answering): the row
// showed the timer still on, as it was before, and nothing was said.
TEST_F(DesktopStartupManagerViewTest, AUnitSwitchThatDidOnlyPartOfItsWorkShowsTheStateReadBackAndSaysWhichPart) {
  auto& app = desktopFixture.app();
  const auto locations = desktop.locations(app.services().environment());
  platform::testing::ScriptedCommandRunner systemctl;
  // Any command not scripted exits 1 with no output.
  systemctl.setDefaultOutcome(platform::ProcessOutcome{1, ""});
  const platform::CommandLine list{locations.systemctl,
                                   {"--user", "list-unit-files", "--type=service,timer", "--state=enabled,disabled",
                                    "--no-legend", "--no-pager"}};
  // The first listing shows the timer enabled. The disable command exits 1 after reporting the
  // link removed, with the bus failure on the next line, and is-enabled then reports "disabled".
  systemctl.script(list, platform::ProcessOutcome{0, "fetch-news.timer enabled enabled\n"});
  systemctl.script({locations.systemctl, {"--user", "disable", "--now", "--", "fetch-news.timer"}},
                   platform::ProcessOutcome{1, "Removed \"fetch-news.timer\".\nFailed to connect to bus: No medium found\n"});
  systemctl.script({locations.systemctl, {"--user", "is-enabled", "--", "fetch-news.timer"}},
                   platform::ProcessOutcome{1, "disabled\n"});
  app::ScreenServices services = app.screenServices();
  // This manager gets the desktop locations and the scripted systemctl, and no History recorder.
  services.makeLaunchItemManager = [&] {
    return std::make_unique<services::LaunchItemManager>(locations, app.services().fileSystem(),
                                                         app.services().environment(), systemctl, app.services().trash());
  };
  StartupManagerView view(services);
  view.show();
  ASSERT_TRUE(loaded(view));
  auto* problem = view.findChild<app::StyledLabel*>(QStringLiteral("switchProblem"));
  EXPECT_FALSE(problem->isVisible());
  // What the service manager lists once the link is gone.
  systemctl.script(list, platform::ProcessOutcome{0, "fetch-news.timer disabled enabled\n"});
  flip(view, "fetch-news.timer");
  settleDesktop();
  // The switch shows the state read back, off, and the message keeps the part that worked apart
  // from systemctl's failure line.
  EXPECT_FALSE(row(view, "fetch-news.timer")->findChild<QCheckBox*>(QStringLiteral("enabledSwitch"))->isChecked());
  EXPECT_TRUE(problem->isVisible());
  EXPECT_EQ(problem->text(), QStringLiteral("\u201cfetch-news.timer\u201d: It is off from the next login, but it could "
                                            "not be stopped now: Failed to connect to bus: No medium found."));
}

}  // namespace
}  // namespace morvantide::ui
