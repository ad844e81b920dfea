// What starts at login on a Linux desktop: the Startup Manager's autostart entries and user
// units, and the launch-item check over them, on the fixture desktop.
#include <sys/xattr.h>

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <map>

#include "platform/paths.h"
#include "platform/linux/extended_attribute_quarantine_probe.h"
#include "platform/testing/fake_environment.h"
#include "platform/testing/scripted_command_runner.h"
#include "services/startup/autostart_entries.h"
#include "services/startup/launch_item_manager.h"
#include "services/startup/malware_scanner.h"
#include "services/startup/user_units.h"
#include "services/desktop_services_fixture.h"
#include "support/change_since_listed.h"
#include "support/temp_dir.h"

namespace morvantide::services {
namespace {

namespace fs = std::filesystem;
using morvantide::testing::makeSymlink;
using morvantide::testing::readFile;
using morvantide::testing::writeFile;
using Item = LaunchItemManager::LaunchItem;
using Kind = LaunchItemManager::ItemKind;
using Commands = std::vector<std::vector<std::string>>;

// gtest builds a new fixture for each test, so each test gets its own fixture desktop and a
// manager over it. The manager's trash callback records every label and byte count it reports, so
// a test can check what went to the Trash, or that nothing did.
class DesktopLaunchItemsTest : public ::testing::Test, protected testing::DesktopServicesFixture {
 protected:
  // Label and byte count of each trash report, in the order the manager made them.
  std::vector<std::pair<std::string, std::int64_t>> trashed;
  LaunchItemManager manager{locations, platform::systemFileSystem(), env, runner, trash,
                            [this](const std::string& label, std::int64_t bytes) { trashed.emplace_back(label, bytes); }};

  // Calls items() on every lookup, so the item shows the files as they are at that moment, as a
  // user would see after listing again. It throws rather than returning an empty item when the
  // label is missing.
  Item item(const std::string& label) {
    for (const auto& each : manager.items()) {
      if (each.label == label) return each;
    }
    throw std::runtime_error("not listed: " + label);
  }

  // The path in the user's autostart folder where an entry of that file name, or the user's
  // override of a system entry, lies.
  fs::path override(const std::string& name) const { return desktop.userAutostart() / name; }
};

// The expected list mixes entries and units, ordered by label without regard to case, so the
// comparison also pins the listing order.
TEST_F(DesktopLaunchItemsTest, ListsTheEntriesOfThisDesktopAndTheUnitsThatStartSomething) {
  // Only the label, kind and switch state are compared, so differences in other fields do not fail
  // this check.
  struct Shown {
    std::string label;
    Kind kind;
    bool off;
    bool operator==(const Shown&) const = default;
  };
  std::vector<Shown> shown;
  for (const auto& each : manager.items()) shown.push_back({each.label, each.kind, each.isDisabled});
  // The KDE-only entry, the static service a timer starts and another's disabled timer are none.
  EXPECT_EQ(shown, (std::vector<Shown>{{"Backup Reminder", Kind::userEntry, true},
                                       {"fetch-news.timer", Kind::userUnit, false},
                                       {"File Indexer", Kind::systemEntry, true},
                                       {"old-sync.service", Kind::userUnit, true},
                                       {"pipewire.service", Kind::userUnit, false},
                                       {"Print Queue Applet", Kind::systemEntry, false},
                                       {"Sync Client", Kind::userEntry, false}}));
  // File Indexer is a system entry the user has overridden. Its url is the override, its
  // systemFile is the shipped file, and it cannot be removed.
  const Item indexer = item("File Indexer");
  EXPECT_EQ(indexer.url, override("file-indexer.desktop"));
  EXPECT_EQ(indexer.systemFile, desktop.systemAutostart() / "file-indexer.desktop");
  EXPECT_FALSE(indexer.isRemovable());
  EXPECT_TRUE(item("Sync Client").isRemovable());
  // Units are switched but never removable.
  EXPECT_FALSE(item("pipewire.service").isRemovable());
  // A unit is described as its Description= line says, one without one by nothing more.
  EXPECT_EQ(item("fetch-news.timer").description, "Fetch the news every hour");
  EXPECT_EQ(item("pipewire.service").description, "PipeWire Multimedia Service");
  // A unit without a Description= line gets an empty description, not its name.
  EXPECT_EQ(item("old-sync.service").description, "");
  EXPECT_EQ(item("Sync Client").description, "");
}

TEST_F(DesktopLaunchItemsTest, ASystemEntryIsSwitchedByTheUsersOverrideAndItsOwnFileIsNeverTouched) {
  const fs::path system = desktop.systemAutostart() / "print-applet.desktop";
  // Snapshot taken before either switch, to show the shipped file stays byte for byte through
  // both.
  const std::string original = readFile(system);

  // Switching off writes an override in the user's folder that sets Hidden and carries the entry's
  // Name over.
  ASSERT_TRUE(manager.setDisabled(item("Print Queue Applet"), true));
  EXPECT_EQ(readFile(system), original);
  const auto written = platform::parseDesktopEntry(readFile(override("print-applet.desktop")));
  ASSERT_TRUE(written);
  EXPECT_TRUE(written->hidden);
  EXPECT_EQ(written->name, "Print Queue Applet");
  // item() lists again, so this checks that the override is read back.
  EXPECT_TRUE(item("Print Queue Applet").isDisabled);

  // Switching back on does not write Hidden=false; the override is moved out through the Trash
  // instead.
  ASSERT_TRUE(manager.setDisabled(item("Print Queue Applet"), false));
  EXPECT_EQ(readFile(system), original);
  EXPECT_FALSE(fs::exists(override("print-applet.desktop")));
  // The override went to the Trash, and is recorded.
  EXPECT_TRUE(fs::exists(home / ".local/share/Trash/files/print-applet.desktop"));
  // Exactly one trash report, for the override, under the item's label.
  ASSERT_EQ(trashed.size(), 1u);
  EXPECT_EQ(trashed[0].first, "Print Queue Applet");
  EXPECT_FALSE(item("Print Queue Applet").isDisabled);

  // The user's own override of a system entry goes the same way.
  ASSERT_TRUE(manager.setDisabled(item("File Indexer"), false));
  // File Indexer started off through an override the fixture placed, and switching it on removes
  // that override too.
  EXPECT_FALSE(fs::exists(override("file-indexer.desktop")));
  EXPECT_FALSE(item("File Indexer").isDisabled);
}

TEST_F(DesktopLaunchItemsTest, ASystemEntryThatShipsSwitchedOffIsSwitchedOnByAnOverride) {
  const fs::path system = desktop.systemAutostart() / "tips.desktop";
  // A shipped entry switched off by GNOME's key, written after the fixture was built and still
  // picked up because item() lists again.
  writeFile(system, "[Desktop Entry]\nType=Application\nName=Tips\nExec=tips\nX-GNOME-Autostart-enabled=false\n");
  ASSERT_TRUE(item("Tips").isDisabled);
  // There is no override to remove here, so the manager writes one that sets the GNOME key true
  // and leaves Hidden false.
  ASSERT_TRUE(manager.setDisabled(item("Tips"), false));
  EXPECT_FALSE(item("Tips").isDisabled);
  const auto written = platform::parseDesktopEntry(readFile(override("tips.desktop")));
  EXPECT_EQ(written->autostartEnabled, true);
  EXPECT_FALSE(written->hidden);
}

TEST_F(DesktopLaunchItemsTest, TheUsersOwnEntryIsSwitchedInPlaceKeepingItsOtherKeys) {
  const fs::path entry = override("sync-client.desktop");
  // The original text is kept so each switch can be checked as exactly one trailing line.
  const std::string original = readFile(entry);
  ASSERT_TRUE(manager.setDisabled(item("Sync Client"), true));
  // Switching off appends Hidden=true at the end.
  EXPECT_EQ(readFile(entry), original + "Hidden=true\n");
  ASSERT_TRUE(manager.setDisabled(item("Sync Client"), false));
  // Switching on turns that same line into Hidden=false rather than adding a second Hidden line.
  EXPECT_EQ(readFile(entry), original + "Hidden=false\n");
  // One switched off by GNOME's key is switched on by it too.
  writeFile(entry, "[Desktop Entry]\nType=Application\nName=Sync Client\nExec=sync\nX-GNOME-Autostart-enabled=false\n");
  // With GNOME's key off, switching on rewrites that key to true in its place and still appends
  // Hidden=false.
  ASSERT_TRUE(manager.setDisabled(item("Sync Client"), false));
  EXPECT_EQ(readFile(entry),
            "[Desktop Entry]\nType=Application\nName=Sync Client\nExec=sync\nX-GNOME-Autostart-enabled=true\n"
            "Hidden=false\n");
  // The user's own entry is edited in place, so nothing reaches the Trash.
  EXPECT_TRUE(trashed.empty());
}

// An entry replaced under its name since the list was shown (a program that wrote its entry
// anew), or written to since, is not the entry the user chose: neither a removal nor the switch
// that moves an override takes it, and both say it changed.
TEST_F(DesktopLaunchItemsTest, AnEntryThatChangedSinceTheListingStaysWhereItIs) {
  // Both entries are stamped an hour back before each listing, so any write during the test gives
  // a time that differs from the one listed.
  const auto anHourAgo = std::chrono::system_clock::now() - std::chrono::hours(1);
  const auto reminder = override("backup-reminder.desktop");
  const auto indexer = override("file-indexer.desktop");
  const morvantide::testing::ChangeSinceListed cases[] = {
      {"replaced",
       [&] {
         // The replacement holds the same text as the file it replaces, so the text alone does not
         // show the change.
         for (const auto& entry : {reminder, indexer}) morvantide::testing::replaceFile(entry, readFile(entry), anHourAgo);
       }},
      {"modified",
       [&] {
         for (const auto& entry : {reminder, indexer}) writeFile(entry, readFile(entry) + "Comment=changed\n");
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Stamped at the start of each round, so each case begins from a state that is unchanged since
    // the listing.
    for (const auto& entry : {reminder, indexer}) morvantide::testing::setModificationTime(entry, anHourAgo);
    const Item listedReminder = item("Backup Reminder");
    const Item listedIndexer = item("File Indexer");
    // The change comes after both items were taken, as when a list is shown and acted on later.
    c.change();

    // The refusal reports changed as well as not removed, which tells it apart from the other
    // refusals the manager makes.
    const auto removal = manager.remove(listedReminder);
    EXPECT_FALSE(removal.removed);
    EXPECT_TRUE(removal.changed);
    const auto switched = manager.setDisabled(listedIndexer, false);
    EXPECT_FALSE(switched.done);
    EXPECT_TRUE(switched.changed);
    EXPECT_TRUE(fs::exists(reminder));
    EXPECT_TRUE(fs::exists(indexer));
    EXPECT_TRUE(trashed.empty());
    // Listed again, they go.
    EXPECT_TRUE(manager.remove(item("Backup Reminder")));
    EXPECT_TRUE(manager.setDisabled(item("File Indexer"), false));
    // Two trash reports: the removed entry, and the override moved out by the switch.
    ASSERT_EQ(trashed.size(), 2u);
    trashed.clear();
    // Both files go back and their trash info is deleted, so the next case starts from the
    // fixture's files and an empty Trash.
    for (const char* name : {"backup-reminder.desktop", "file-indexer.desktop"}) {
      fs::rename(home / ".local/share/Trash/files" / name, override(name));
      fs::remove(home / ".local/share/Trash/info" / (std::string(name) + ".trashinfo"));
    }
  }
}

TEST_F(DesktopLaunchItemsTest, OnlyTheUsersOwnEntryIsRemovedAndToTheTrash) {
  // A system entry, the user's override of one, and a unit are all refused.
  EXPECT_FALSE(manager.remove(item("Print Queue Applet")));
  EXPECT_FALSE(manager.remove(item("File Indexer")));
  EXPECT_FALSE(manager.remove(item("pipewire.service")));
  // Not even an item that claims to be the user's entry while it overrides a system one.
  Item claimed = item("File Indexer");
  claimed.kind = Kind::userEntry;
  // The file at the url is an override of a system entry, and it is refused whatever kind the item
  // claims.
  EXPECT_FALSE(manager.remove(claimed));
  EXPECT_TRUE(fs::exists(desktop.systemAutostart() / "print-applet.desktop"));
  EXPECT_TRUE(fs::exists(override("file-indexer.desktop")));
  EXPECT_TRUE(trashed.empty());

  // Measured before the file moves, to compare with the byte count the callback reports.
  const auto bytes = morvantide::testing::allocatedSize(override("backup-reminder.desktop"));
  EXPECT_TRUE(manager.remove(item("Backup Reminder")));
  EXPECT_TRUE(fs::exists(home / ".local/share/Trash/files/backup-reminder.desktop"));
  EXPECT_EQ(trashed, (std::vector<std::pair<std::string, std::int64_t>>{{"Backup Reminder", bytes}}));
}

TEST_F(DesktopLaunchItemsTest, NothingOutsideTheUsersAutostartFolderAsItReallyLiesIsWrittenOrMoved) {
  writeFile(home / "Documents/notes.desktop", "[Desktop Entry]\nType=Application\nName=Notes\n");
  writeFile(desktop.userAutostart() / "sub/inner.desktop", "[Desktop Entry]\nType=Application\nName=Inner\n");
  // Refused: a file outside the folder, a file in a subfolder, a path that climbs out with .. to
  // an existing file, and a shipped system entry.
  for (const fs::path& url : {home / "Documents/notes.desktop", desktop.userAutostart() / "sub/inner.desktop",
                              desktop.userAutostart() / "../autostart/../../Documents/notes.desktop",
                              desktop.systemAutostart() / "print-applet.desktop"}) {
    // The items are built directly rather than listed, so only the manager's own checks stand
    // between them and the files.
    const Item forged(url, "Forged", false, Kind::userEntry);
    EXPECT_FALSE(manager.setDisabled(forged, true)) << url;
    EXPECT_FALSE(manager.remove(forged)) << url;
  }
  // A system entry's file is taken from the system's folders only.
  Item forgedSystem(override("x.desktop"), "Forged", false, Kind::systemEntry);
  // A systemFile outside the system's folders is refused, so no override named after it appears
  // and the file itself is unchanged.
  forgedSystem.systemFile = home / "Documents/notes.desktop";
  EXPECT_FALSE(manager.setDisabled(forgedSystem, true));
  EXPECT_FALSE(fs::exists(override("notes.desktop")));
  EXPECT_EQ(readFile(home / "Documents/notes.desktop"), "[Desktop Entry]\nType=Application\nName=Notes\n");
  EXPECT_TRUE(trashed.empty());

  // The autostart folder made a link leads to nothing that changes.
  const fs::path elsewhere = dir / "elsewhere";
  // The real folder is moved away and a link takes its place, so the path reads the same but its
  // real location is elsewhere.
  fs::rename(desktop.userAutostart(), elsewhere);
  makeSymlink(elsewhere, desktop.userAutostart());
  const std::string before = readFile(elsewhere / "sync-client.desktop");
  // Switching, removal and writing a new override are all refused through the link.
  EXPECT_FALSE(manager.setDisabled(item("Sync Client"), true));
  EXPECT_FALSE(manager.remove(item("Sync Client")));
  EXPECT_FALSE(manager.setDisabled(item("Print Queue Applet"), true));
  // The files behind the link are unchanged, and no override was created there.
  EXPECT_EQ(readFile(elsewhere / "sync-client.desktop"), before);
  EXPECT_FALSE(fs::exists(elsewhere / "print-applet.desktop"));
}

TEST_F(DesktopLaunchItemsTest, UnitsAreSwitchedThroughTheServiceManagerAndTheirFilesStay) {
  // Units go through systemctl, not by editing files.
  ASSERT_TRUE(manager.setDisabled(item("fetch-news.timer"), true));
  ASSERT_TRUE(manager.setDisabled(item("old-sync.service"), false));
  EXPECT_TRUE(item("fetch-news.timer").isDisabled);
  EXPECT_FALSE(item("old-sync.service").isDisabled);
  // Listing and show calls are filtered out, leaving only the switching commands in the order they
  // were issued.
  Commands switches;
  for (const auto& command : runner.commandLines()) {
    // Index 2 is the verb that follows the systemctl path and --user.
    if (command.size() > 2 && command[2] != "list-unit-files" && command[2] != "show") switches.push_back(command);
  }
  // The -- before the unit name ends option parsing, so the name is never read as an option.
  EXPECT_EQ(switches, (Commands{{"/usr/bin/systemctl", "--user", "disable", "--now", "--", "fetch-news.timer"},
                                {"/usr/bin/systemctl", "--user", "enable", "--now", "--", "old-sync.service"}}));
  EXPECT_TRUE(fs::exists(desktop.userUnits() / "fetch-news.timer"));
  // A label that looks like an option, and one that is not a listed unit, are both refused.
  EXPECT_FALSE(manager.setDisabled(Item({}, "--global", false, Kind::userUnit), true));
  EXPECT_FALSE(manager.setDisabled(Item({}, "unknown.service", false, Kind::userUnit), true));
}

// `enable --now` and `disable --now` do two things, the link for the next login and the start or
// stop now; where systemctl fails, it is asked which of them happened.
TEST(UserUnits, ASwitchThatFailedSaysWhichPartDidNotHappen) {
  using platform::ProcessOutcome;
  engine::DesktopLocations locations;
  // Each case scripts systemctl's switch answer and its is-enabled answer, then gives the expected
  // done flag and message.
  const struct {
    bool enable;
    std::optional<ProcessOutcome> run;
    std::optional<ProcessOutcome> state;
    bool done;
    std::string unfinished;
  } cases[] = {
      {false, ProcessOutcome{0, ""}, std::nullopt, true, ""},
      {false, ProcessOutcome{1, "Removed \"/home/u/.config/systemd/user/timers.target.wants/x.timer\".\n"
                                "Failed to connect to bus: No medium found\n"},
       ProcessOutcome{1, "disabled\n"}, false,
       "It is off from the next login, but it could not be stopped now: Failed to connect to bus: No medium found."},
      {true, ProcessOutcome{1, "Created symlink ...\nJob for x.timer failed.\n"}, ProcessOutcome{0, "enabled\n"}, false,
       "It is on from the next login, but it could not be started now: Job for x.timer failed."},
      {false, ProcessOutcome{1, "Failed to disable unit: Access denied\n"}, ProcessOutcome{0, "enabled\n"}, false,
       "It could not be switched off: Failed to disable unit: Access denied."},
      // systemctl's pointers to the logs come after the line that says what failed.
      {false, ProcessOutcome{1, "Failed to connect to bus: No medium found\n"
                                "See user logs and 'systemctl --user status x.timer' for details.\n"},
       ProcessOutcome{1, "disabled\n"}, false,
       "It is off from the next login, but it could not be stopped now: Failed to connect to bus: No medium found."},
      {true, ProcessOutcome{1, "Job for x.timer failed because the control process exited with error code.\n"
                               "See \"systemctl --user status x.timer\" and \"journalctl --user -xeu x.timer\" for "
                               "details.\n"},
       ProcessOutcome{0, "enabled\n"}, false,
       "It is on from the next login, but it could not be started now: Job for x.timer failed because the control "
       "process exited with error code."},
      // Neither tool could be started: nothing is known to have changed.
      {true, std::nullopt, std::nullopt, false, "It could not be switched on: systemctl could not be started."},
      {true, ProcessOutcome{1, "\xff\xfe\n"}, ProcessOutcome{1, "disabled\n"}, false, "It could not be switched on."},
  };
  for (const auto& c : cases) {
    platform::testing::ScriptedCommandRunner runner;
    // Scripted exactly as the switch is issued, with --now and -- in place.
    runner.script({locations.systemctl, {"--user", c.enable ? "enable" : "disable", "--now", "--", "x.timer"}}, c.run);
    // The is-enabled answer decides which half happened: "disabled" after a failed disable means
    // the link went but the stop did not, and "enabled" means neither happened.
    runner.script({locations.systemctl, {"--user", "is-enabled", "--", "x.timer"}}, c.state);
    const UserUnits units(platform::systemFileSystem(), runner, locations);
    // The item starts in the opposite state to the one requested.
    const auto outcome = units.setEnabled(Item({}, "x.timer", !c.enable, Kind::userUnit), c.enable);
    EXPECT_EQ(outcome.done, c.done) << c.unfinished;
    // By these cases, the message quotes the first failure line, without systemctl's "See ..."
    // pointer, and adds a full stop. Output that is not readable text gives only the bare
    // sentence.
    EXPECT_EQ(outcome.unfinished, c.unfinished);
  }
}

// With no user manager running, `systemctl --user show` reaches no bus and says nothing, and every
// unit was shown by its name alone. Its file says what it is, the first unit folder that has it
// deciding, as the service manager decides.
TEST(UserUnits, WithoutAUserManagerEachUnitIsDescribedByItsFile) {
  morvantide::testing::TempDir dir;
  engine::DesktopLocations locations;
  locations.userUnits = dir.path() / "config/systemd/user";
  const auto admin = dir.path() / "etc/systemd/user";
  const auto vendor = dir.path() / "usr/lib/systemd/user";
  // Folders in priority order: the user's, then admin, then vendor. So the admin backup.timer wins
  // over the vendor copy.
  locations.unitFolders = {locations.userUnits, admin, vendor};
  writeFile(locations.userUnits / "notes.service", "[Unit]\nDescription=Sync the notes\n[Service]\nExecStart=/a\n");
  writeFile(vendor / "backup.timer", "[Unit]\nDescription=Vendor backup\n");
  writeFile(admin / "backup.timer", "[Unit]\nDescription=Back up every night\n");
  writeFile(vendor / "pipewire.service", "[Unit]\nDescription=PipeWire Multimedia Service\n");
  // The admin copy is a link, and the description comes from the vendor file it leads to.
  makeSymlink(vendor / "pipewire.service", admin / "pipewire.service");
  writeFile(vendor / "bare.service", "[Service]\nExecStart=/b\n");
  // %N gives the unit name without its suffix and %% gives one %, so the result is "named at
  // 100%".
  writeFile(vendor / "named.service", "[Unit]\nDescription=%N at 100%%\n");

  platform::testing::ScriptedCommandRunner runner;
  runner.script({locations.systemctl,
                 {"--user", "list-unit-files", "--type=service,timer", "--state=enabled,disabled", "--no-legend",
                  "--no-pager"}},
                platform::ProcessOutcome{0,
                                         "notes.service enabled enabled\nbackup.timer enabled enabled\n"
                                         "pipewire.service enabled enabled\nbare.service enabled enabled\n"
                                         "named.service enabled enabled\nnowhere.service enabled enabled\n"});
  // "Failed to connect to bus" goes to standard error, which is not read.
  runner.setDefaultOutcome(platform::ProcessOutcome{1, ""});
  const UserUnits units(platform::systemFileSystem(), runner, locations);
  std::map<std::string, std::string> described;
  // nowhere.service is listed but has no file in any folder, so it gets an empty description.
  for (const auto& item : units.items()) described[item.label] = item.description;
  EXPECT_EQ(described, (std::map<std::string, std::string>{{"notes.service", "Sync the notes"},
                                                           {"backup.timer", "Back up every night"},
                                                           {"pipewire.service", "PipeWire Multimedia Service"},
                                                           {"bare.service", ""},
                                                           {"named.service", "named at 100%"},
                                                           {"nowhere.service", ""}}));
}

TEST(UserUnits, TakeOnlyServiceAndTimerNamesSystemctlReadsAsUnits) {
  for (const char* name : {"pipewire.service", "fetch-news.timer", "app-org.gnome.Foo@autostart.service",
                           "dbus-:1.2-org.a.service", "a\\x2db.service"}) {
    // Accepted: instances after @, colons, dots and backslash escapes.
    EXPECT_TRUE(UserUnits::isUnitName(name)) << name;
  }
  for (const char* name : {"--now.service", "-x.service", "getty@.service", "x.socket", "a b.service", ".service",
                           "a/b.service", ""}) {
    // Refused: a leading -, a template with an empty instance, other unit types, blanks, slashes,
    // an empty stem and empty text.
    EXPECT_FALSE(UserUnits::isUnitName(name)) << name;
  }
}

// Quarantine marks are read from real extended attributes on the fixture's files, while the
// signature probe is unavailable.
class DesktopMalwareScanTest : public DesktopLaunchItemsTest {
 protected:
  platform::ExtendedAttributeQuarantineProbe marks;
  platform::UnavailableSignatureProbe signatures;
  MalwareScanner scanner{platform::systemFileSystem(), env, marks, signatures, locations};

  // Flattens each finding into its config file, program and user-level flag, and checks that every
  // reason is the download reason.
  std::vector<std::tuple<fs::path, std::optional<std::string>, bool>> findings() const {
    std::vector<std::tuple<fs::path, std::optional<std::string>, bool>> out;
    for (const auto& finding : scanner.scan()) {
      EXPECT_EQ(finding.reason, "Downloaded from the internet");
      out.emplace_back(finding.plistPath, finding.executablePath, finding.isUserLevel);
    }
    return out;
  }
};

TEST_F(DesktopMalwareScanTest, FlagsTheDownloadedProgramsOfAnEntryAndOfAUnitThroughItsLinkAndNothingElse) {
  using Findings = std::vector<std::tuple<fs::path, std::optional<std::string>, bool>>;
  // Two findings, both user-level: the user entry's program and the user service's program.
  EXPECT_EQ(findings(), (Findings{{desktop.userAutostart() / "sync-client.desktop", desktop.downloadedHelper(), true},
                                  {desktop.userUnits() / "fetch-news.service", desktop.downloadedFetcher(), true}}));
}

TEST_F(DesktopMalwareScanTest, FindsTheMarkInTheSystemsFoldersAndOnlyTheOriginMarkCounts) {
  // A system entry whose program on $PATH is a link to a downloaded file; a system service whose
  // program carries some other attribute.
  makeSymlink(desktop.downloadedHelper(), desktop.system() / "usr/bin/print-applet.real");
  fs::remove(desktop.system() / "usr/bin/print-applet");
  makeSymlink("print-applet.real", desktop.system() / "usr/bin/print-applet");
  const auto daemon = desktop.system() / "usr/sbin/printer-daemon";
  // An attribute other than the origin mark, which must not get the daemon flagged.
  ASSERT_EQ(::setxattr(daemon.c_str(), "user.comment", "x", 1, 0), 0);
  using Findings = std::vector<std::tuple<fs::path, std::optional<std::string>, bool>>;
  // The system entry appears with isUserLevel false and with the helper the links lead to as its
  // program, between the two user findings.
  EXPECT_EQ(findings(), (Findings{{desktop.userAutostart() / "sync-client.desktop", desktop.downloadedHelper(), true},
                                  {desktop.systemAutostart() / "print-applet.desktop", desktop.downloadedHelper(), false},
                                  {desktop.userUnits() / "fetch-news.service", desktop.downloadedFetcher(), true}}));
}

}  // namespace
}  // namespace morvantide::services
