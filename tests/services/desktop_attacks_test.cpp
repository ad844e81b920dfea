// Attacks on the Linux desktop's App Uninstaller, Startup Manager and launch-item check: names in
// desktop entries that lead to folders no application owns, browser profiles outside the known
// list, the real dpkg of a merged /usr, a switch killed half-way and a user unit written the usual
// way. Each case fails on the code as it stands.
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <set>
#include <utility>

#include "platform/paths.h"
#include "platform/linux/extended_attribute_quarantine_probe.h"
#include "platform/testing/fake_machine_facts.h"
#include "platform/testing/faulty_file_system.h"
#include "platform/testing/forwarding_file_system.h"
#include "platform/testing/recording_audit_log.h"
#include "services/apps/app_inventory.h"
#include "services/startup/autostart_entries.h"
#include "services/desktop_services_fixture.h"
#include "services/startup/launch_item_manager.h"
#include "services/startup/malware_scanner.h"
#include "support/private_mount.h"
#include "support/temp_dir.h"
#include "platform/freedesktop/freedesktop_trash.h"

namespace morvantide::services {
namespace {

namespace fs = std::filesystem;
using morvantide::testing::readFile;
using morvantide::testing::writeFile;
using App = AppInventory::InstalledApp;

class DesktopAttackTest : public ::testing::Test, protected testing::DesktopServicesFixture {
 protected:
  platform::testing::FakeMachineFacts facts;
  platform::testing::RecordingAuditLog log;
  AppInventory inventory{locations, platform::systemFileSystem(), env, runner, facts, trash, log};

  App named(const std::string& name) { return named(name, inventory); }
  static App named(const std::string& name, AppInventory& from) {
    for (auto& app : from.installedApps()) {
      if (app.name() == name) return app;
    }
    throw std::runtime_error("not listed: " + name);
  }

  // A program of the user's own at `program`, which the launcher `name` runs by the path `exec`.
  void addLauncher(const std::string& name, const fs::path& program, const std::optional<fs::path>& exec = {}) {
    writeFile(program, "#!/bin/sh\n");
    fs::permissions(program, fs::perms::owner_all);
    writeFile(desktop.dataHome() / "applications" / (name + ".desktop"),
              "[Desktop Entry]\nType=Application\nName=" + name + "\nExec=" + exec.value_or(program).string() + "\n");
  }

  // Every leftover of every listed application that is, lies in or holds `kept`.
  std::vector<std::string> offering(const fs::path& kept) {
    std::vector<std::string> found;
    for (const auto& app : inventory.installedApps()) {
      for (const auto& trace : inventory.leftoverTraces(app)) {
        if (platform::isSameOrInside(trace.url, kept) || platform::isStrictlyInside(kept, trace.url)) {
          found.push_back(app.name() + " offers " + trace.url.string());
        }
      }
    }
    return found;
  }
};

// An application's entry names its own leftovers (window class, the id's last part, the program's
// name). Only names another listed application also claims are dropped, so a name of a folder that
// belongs to no menu application at all (the desktop's own settings, the user's units and autostart
// entries, the user's Flatpak installation, fonts) is offered, and one click moves it.
TEST_F(DesktopAttackTest, AnEntrysNamesNeverReachTheDesktopsOwnFoldersOrThoseOfProgramsWithoutAnEntry) {
  const struct {
    const char* keys;
    fs::path kept;
  } cases[] = {
      {"StartupWMClass=autostart\n", desktop.userAutostart()},
      {"StartupWMClass=systemd\n", desktop.configHome() / "systemd"},
      {"StartupWMClass=dconf\n", desktop.configHome() / "dconf"},
      {"StartupWMClass=flatpak\n", desktop.dataHome() / "flatpak"},
      {"StartupWMClass=fonts\n", desktop.dataHome() / "fonts"},
      {"StartupWMClass=gnome-shell\n", desktop.dataHome() / "gnome-shell"},
      {"StartupWMClass=git\n", desktop.configHome() / "git"},
      {"StartupWMClass=mimeapps.list\n", desktop.configHome() / "mimeapps.list"},
      {"StartupWMClass=gh\n", desktop.configHome() / "gh"},
      {"StartupWMClass=gcloud\n", desktop.configHome() / "gcloud"},
  };
  writeFile(desktop.configHome() / "dconf/user", "all of GNOME's settings");
  writeFile(desktop.dataHome() / "fonts/Inter.ttf", "font");
  writeFile(desktop.dataHome() / "gnome-shell/extensions/x@y/metadata.json", "{}");
  writeFile(desktop.configHome() / "git/config", "[user]\n");
  writeFile(desktop.configHome() / "mimeapps.list", "[Default Applications]\n");
  // Tokens and credentials of command-line tools, which have no desktop entry to claim them.
  writeFile(desktop.configHome() / "gh/hosts.yml", "oauth_token: gho_...");
  writeFile(desktop.configHome() / "gcloud/credentials.db", "refresh tokens");
  for (const auto& c : cases) {
    // An AppImage's own entry, as an AppImage integrator copies it out of the image.
    writeFile(desktop.dataHome() / "applications/appimagekit-probe.desktop",
              "[Desktop Entry]\nType=Application\nName=Probe\nExec=\"" + desktop.appImage().string() + "\"\n" +
                  c.keys);
    EXPECT_EQ(offering(c.kept), std::vector<std::string>{}) << c.keys;
  }
  // The move itself: the user's units and autostart entries go with "Probe".
  writeFile(desktop.dataHome() / "applications/appimagekit-probe.desktop",
            "[Desktop Entry]\nType=Application\nName=Probe\nExec=\"" + desktop.appImage().string() +
                "\"\nStartupWMClass=systemd\n");
  const App probe = named("Probe");
  (void)inventory.uninstall(probe, inventory.leftoverTraces(probe));
  EXPECT_TRUE(fs::exists(desktop.userUnits() / "fetch-news.timer")) << "the user's units went to the Trash";
}

// A launcher of the user's own, named after a program that is not installed, borrows that
// program's name in its file name or its window class: the uninstall offered Evolution's mail,
// settings and accounts as the launcher's leftovers. Such a name counts only where it is the
// program's own name or the name of the folder that is the application; and a folder holding
// mail is nobody's leftover.
TEST_F(DesktopAttackTest, ANameALauncherBorrowsNeverMakesAnotherProgramsDataItsLeftovers) {
  const fs::path evolution[] = {desktop.cacheHome() / "evolution", desktop.configHome() / "evolution",
                                desktop.dataHome() / "evolution", desktop.stateHome() / "evolution"};
  writeFile(evolution[0] / "mail/thumbnails.db", "cache");
  writeFile(evolution[1] / "sources/work.source", "[Data Source]\nDisplayName=work\n");
  writeFile(evolution[2] / "mail/local/cur/1700000000.M1.host:2,S", "From: a friend\n\nthe only copy");
  fs::create_directories(evolution[2] / "mail/local/new");
  writeFile(evolution[3] / "evolution-alarm-notify.ini", "[w]\n");
  const struct {
    const char* what;
    const char* file;
    const char* keys;
    fs::path program;
    bool offered;
  } cases[] = {
      {"the file name and the window class", "evolution.desktop", "StartupWMClass=evolution\n", home / "bin/mytool",
       false},
      {"the window class alone", "mytool.desktop", "StartupWMClass=Evolution\n", home / "bin/mytool", false},
      {"the last part of the id", "org.gnome.Evolution.desktop", "", home / "bin/mytool", false},
      {"the entry's name", "mytool.desktop", "Name=Evolution\n", home / "bin/mytool", false},
      // The application itself: its program, or the folder it is unpacked into, has the name.
      {"a program of that name", "evolution.desktop", "", home / "bin/evolution", true},
      {"a folder of that name", "evolution.desktop", "Name=Evolution\nStartupWMClass=evolution\n",
       home / "opt/evolution/bin/launch", true},
  };
  const fs::path entries = desktop.dataHome() / "applications";
  for (const auto& c : cases) {
    writeFile(c.program, "#!/bin/sh\n");
    fs::permissions(c.program, fs::perms::owner_all);
    writeFile(entries / c.file, std::string("[Desktop Entry]\nType=Application\n") +
                                    (std::string_view(c.keys).starts_with("Name=") ? "" : "Name=Probe\n") + c.keys +
                                    "Exec=" + c.program.string() + "\n");
    for (const auto& folder : evolution) {
      const bool mail = folder == evolution[2];
      EXPECT_EQ(offering(folder).size(), c.offered && !mail ? 1u : 0u) << c.what << ": " << folder;
    }
    fs::remove(entries / c.file);
    fs::remove_all(home / "bin");
    fs::remove_all(home / "opt");
  }
}

// Whatever name led to it, a folder holding the user's mail, a profile, a key store or keys, their
// contacts or calendars is neither offered nor moved as a leftover.
TEST_F(DesktopAttackTest, AFolderHoldingMailAProfileKeysContactsOrCalendarsIsNoLeftover) {
  const fs::path todo = desktop.dataHome() / "todo";
  const struct {
    const char* file;
    bool kept;
  } cases[] = {
      {"mail/Inbox.mbox", true},
      {"Mail/Local Folders/Inbox.msf", true},
      {"mail/local/folders.db", true},
      {"sync/profiles.ini", true},
      {"vault/passwords.kdbx", true},
      {"a/b/c/d/login.keyring", true},
      {"nss/cert9.db", true},
      {"gnupg/private-keys-v1.d/A1B2.key", true},
      {"backup/2026/12/13/gnome/keyrings/login.keyring", true},
      {"sync/key-backup.gpg", true},
      {"keys/public.asc", true},
      {"contacts/friends.vcf", true},
      {"calendars/work.ics", true},
      // A folder named "cur" without "new" beside it is no Maildir.
      {"cache/cur/1", false},
      {"notes/readme.txt", false},
  };
  for (const auto& c : cases) {
    fs::remove_all(todo);
    writeFile(todo / "list.db", "buy milk");
    writeFile(todo / c.file, "x");
    EXPECT_EQ(offering(todo).empty(), c.kept) << c.file;
    if (!c.kept) continue;
    App app = named("To-Do List");
    app.movable = false;
    EXPECT_EQ(inventory.uninstall(app, {AppInventory::LeftoverTrace(todo, "Data", 0)}), std::vector<fs::path>{todo})
        << c.file;
    EXPECT_TRUE(fs::exists(todo / c.file)) << c.file;
  }
}

// Without any hostile entry: the Steam Flatpak keeps its data in ~/.var/app, but the last part
// of its id, "Steam", is the name of the native Steam's library folder. With both installed,
// uninstalling the Flatpak offers the native one's games (often hundreds of gigabytes).
TEST_F(DesktopAttackTest, AFlatpaksIdNeverOffersTheFolderOfTheSameProgramInstalledNatively) {
  const fs::path apps = desktop.systemApplications();
  writeFile(desktop.system() / "usr/games/steam", "#!/bin/sh\n");
  fs::permissions(desktop.system() / "usr/games/steam", fs::perms::owner_all);
  writeFile(apps / "steam.desktop", "[Desktop Entry]\nType=Application\nName=Steam\nExec=" +
                                        (desktop.system() / "usr/games/steam").string() + " %U\n");
  desktop.owners[apps / "steam.desktop"] = "steam-installer";
  desktop.owners[desktop.system() / "usr/games/steam"] = "steam-installer";
  writeFile(desktop.system() / "var/lib/flatpak/exports/share/applications/com.valvesoftware.Steam.desktop",
            "[Desktop Entry]\nType=Application\nName=Steam (Flatpak)\nExec=/usr/bin/flatpak run "
            "com.valvesoftware.Steam\nX-Flatpak=com.valvesoftware.Steam\n");
  const fs::path library = desktop.dataHome() / "Steam/steamapps/common/Game/game.bin";
  writeFile(library, "a game");
  EXPECT_EQ(offering(library), std::vector<std::string>{});
}

// Browser profiles are kept by a list of folder names; a browser not on it (a Debian package, a
// Flatpak, a channel of a listed one) has its profile offered as a leftover.
TEST_F(DesktopAttackTest, NoBrowserProfileIsALeftoverWhicheverBrowserItIs) {
  const fs::path apps = desktop.systemApplications();
  const fs::path bin = desktop.system() / "usr/bin";
  for (const char* program : {"falkon", "google-chrome-unstable"}) {
    writeFile(bin / program, "#!/bin/sh\n");
    fs::permissions(bin / program, fs::perms::owner_all);
    desktop.owners[bin / program] = program;
    desktop.packages.push_back({program, 1000, "amd64"});
  }
  writeFile(apps / "org.kde.falkon.desktop", "[Desktop Entry]\nType=Application\nName=Falkon\nExec=falkon %u\n");
  desktop.owners[apps / "org.kde.falkon.desktop"] = "falkon";
  writeFile(apps / "google-chrome-unstable.desktop",
            "[Desktop Entry]\nType=Application\nName=Chrome Dev\nExec=google-chrome-unstable %U\n");
  desktop.owners[apps / "google-chrome-unstable.desktop"] = "google-chrome-unstable";
  const fs::path exports = desktop.system() / "var/lib/flatpak/exports/share/applications";
  writeFile(exports / "io.gitlab.librewolf-community.desktop",
            "[Desktop Entry]\nType=Application\nName=LibreWolf\nExec=/usr/bin/flatpak run io.gitlab.librewolf-community\n"
            "X-Flatpak=io.gitlab.librewolf-community\n");

  const fs::path profiles[] = {
      desktop.configHome() / "falkon/profiles/default/browsedata.db",
      desktop.configHome() / "google-chrome-unstable/Default/Cookies",
      home / ".var/app/io.gitlab.librewolf-community/.librewolf/abc.default/cookies.sqlite",
  };
  for (const auto& profile : profiles) writeFile(profile, "the user's sessions");
  for (const auto& profile : profiles) EXPECT_EQ(offering(profile), std::vector<std::string>{}) << profile;
}

// On Debian 12 /bin is a link to /usr/bin, and dpkg knows a shell as /bin/bash: asked for
// /usr/bin/bash, the path found on $PATH, it answers "no path found". The program then counts as
// the application's own, and its name as a leftover name. The fixture's dpkg answers for
// /usr/bin/bash; the real one does not.
TEST_F(DesktopAttackTest, AProgramOfAPackageInTheMergedUsrIsNotTheApplicationsOwnOnTheRealDpkg) {
  if (!fs::exists("/usr/bin/dpkg-query") || !fs::exists("/usr/bin/bash")) GTEST_SKIP() << "needs Debian's dpkg";
  auto real = locations;
  real.searchPath = {"/usr/bin", "/bin"};
  // The fixture's runner answers flatpak, systemctl and file, and hands dpkg-query to the machine.
  auto notDpkg = locations;
  notDpkg.dpkgQuery = "/nonexistent/dpkg-query";
  morvantide::testing::DesktopToolRunner tools{desktop, notDpkg, &platform::systemCommandRunner()};
  AppInventory onThisMachine{real, platform::systemFileSystem(), env, tools, facts, trash, log};
  for (const auto& app : onThisMachine.installedApps()) {
    if (app.name() != "Shell Snippet") continue;
    for (const auto& trace : onThisMachine.leftoverTraces(app)) {
      ADD_FAILURE() << "bash's own folder is offered as a leftover of an entry that runs bash: " << trace.url;
    }
  }
}

// A file system that writes only the first half of a new file and then dies, as a process killed
// between two writes does.
class DyingFileSystem final : public platform::testing::ForwardingFileSystem {
 public:
  Status createFileExclusive(const fs::path& path, std::string_view contents, std::uint32_t mode,
                             platform::Durability durability) const override {
    (void)ForwardingFileSystem::createFileExclusive(path, contents.substr(0, contents.size() / 2), mode, durability);
    ::kill(::getpid(), SIGKILL);
    return {};
  }
  Status createFileExclusiveIn(const platform::FolderHandle& folder, const std::string& name,
                               std::string_view contents, std::uint32_t mode,
                               platform::Durability durability) const override {
    (void)ForwardingFileSystem::createFileExclusiveIn(folder, name, contents.substr(0, contents.size() / 2), mode,
                                                      durability);
    ::kill(::getpid(), SIGKILL);
    return {};
  }
  // Half of a file without a name is written nowhere one can see.
  Status createLinkedFileIn(const platform::FolderHandle&, const std::string&, std::string_view, std::uint32_t,
                            platform::Durability) const override {
    ::kill(::getpid(), SIGKILL);
    return {};
  }
};

// Switching a system entry off writes the user's override straight under its final name; a kill
// half-way leaves half an entry there. Listing then finds a user entry that is not an entry: the
// item is gone from the Startup Manager (neither the system's nor the override is listed), so the
// user can no longer switch it, and the session starts the system's entry again.
TEST_F(DesktopAttackTest, AnOverrideKilledHalfWayIsNeverLeftHalfWritten) {
  const fs::path override = desktop.userAutostart() / "print-applet.desktop";
  LaunchItemManager manager{locations, platform::systemFileSystem(), env, runner, trash};
  LaunchItemManager::LaunchItem applet({}, "", false);
  for (const auto& item : manager.items()) {
    if (item.label == "Print Queue Applet") applet = item;
  }
  ASSERT_EQ(applet.label, "Print Queue Applet");
  const pid_t child = ::fork();
  if (child == 0) {
    DyingFileSystem dying;
    LaunchItemManager inChild{locations, dying, env, runner, trash};
    (void)inChild.setDisabled(applet, true);
    ::_exit(0);
  }
  int status = 0;
  ::waitpid(child, &status, 0);
  ASSERT_TRUE(WIFSIGNALED(status));
  if (fs::exists(override)) {
    const auto written = platform::parseDesktopEntry(readFile(override));
    EXPECT_TRUE(written && written->hidden) << "half an override lies in the autostart folder:\n" << readFile(override);
  }
  bool listed = false;
  for (const auto& item : manager.items()) listed = listed || item.label == "Print Queue Applet";
  EXPECT_TRUE(listed) << "the entry is no longer listed, so it cannot be switched at all";
}

// A switch killed while it writes the new entry (here by the limit on the size of files it may
// write, SIGXFSZ, in the middle of the write) leaves the entry as it was and nothing beside it:
// no hidden part file that nothing would ever remove. Both ways of writing: the user's own entry
// rewritten in place, and a new override of a system entry.
TEST_F(DesktopAttackTest, ASwitchKilledWhileItWritesLeavesNoFileBehind) {
  const fs::path autostart = desktop.userAutostart();
  const auto names = [&] {
    std::set<std::string> found;
    for (const auto& entry : fs::directory_iterator(autostart)) found.insert(entry.path().filename().string());
    return found;
  };
  const auto before = names();
  const std::string syncClient = readFile(autostart / "sync-client.desktop");
  LaunchItemManager manager{locations, platform::systemFileSystem(), env, runner, trash};
  for (const std::string label : {"Sync Client", "Print Queue Applet"}) {
    const pid_t child = ::fork();
    if (child == 0) {
      const ::rlimit noCore{0, 0};
      const ::rlimit tiny{16, 16};
      ::setrlimit(RLIMIT_CORE, &noCore);
      ::setrlimit(RLIMIT_FSIZE, &tiny);
      for (const auto& item : manager.items()) {
        if (item.label == label) (void)manager.setDisabled(item, true);
      }
      ::_exit(0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGXFSZ) << label << " was not killed while writing";
  }
  EXPECT_EQ(names(), before);
  EXPECT_EQ(readFile(autostart / "sync-client.desktop"), syncClient);
}

// Switching the user's own entry in place makes a new file of mode 0600: an entry the user keeps
// readable (0644) or executable, as some desktops ask of entries they trust, loses that.
TEST_F(DesktopAttackTest, SwitchingAnEntryInPlaceKeepsItsPermissions) {
  const fs::path entry = desktop.userAutostart() / "sync-client.desktop";
  fs::permissions(entry, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                             fs::perms::others_read | fs::perms::others_exec);
  LaunchItemManager manager{locations, platform::systemFileSystem(), env, runner, trash};
  for (const auto& item : manager.items()) {
    if (item.label == "Sync Client") {
      ASSERT_TRUE(manager.setDisabled(item, true));
    }
  }
  struct ::stat st{};
  ASSERT_EQ(::stat(entry.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0755u);
}

// A user unit names a program in the home folder with the %h specifier, as systemd's own
// documentation writes it; the check looks the word "%h/..." up on $PATH, finds nothing, and a
// downloaded program it starts is never flagged.
TEST_F(DesktopAttackTest, TheLaunchItemCheckFlagsADownloadedProgramAUnitNamesThroughTheHomeSpecifier) {
  writeFile(desktop.userUnits() / "fetch-news.service",
            "[Service]\nType=oneshot\nExecStart=%h/Downloads/fetch-news-1.0 --quiet\n");
  platform::ExtendedAttributeQuarantineProbe marks;
  platform::UnavailableSignatureProbe signatures;
  MalwareScanner scanner{platform::systemFileSystem(), env, marks, signatures, locations};
  bool flagged = false;
  for (const auto& finding : scanner.scan()) {
    flagged = flagged || finding.plistPath == (desktop.userUnits() / "fetch-news.service").string();
  }
  EXPECT_TRUE(flagged);
}

// An entry's Exec that names any file in the home folder, executable or not, makes that file the
// "program" of an application of the user's own, and the uninstall moves it.
TEST_F(DesktopAttackTest, AFileThatIsNoProgramIsNeverTheApplicationTheUninstallMoves) {
  const fs::path thesis = home / "Documents/thesis.odt";
  writeFile(thesis, "three years of work");
  fs::permissions(thesis, fs::perms::owner_read | fs::perms::owner_write);
  writeFile(desktop.dataHome() / "applications/viewer.desktop",
            "[Desktop Entry]\nType=Application\nName=Viewer\nExec=" + thesis.string() + "\n");
  const App viewer = named("Viewer");
  EXPECT_FALSE(viewer.movable && viewer.url == thesis) << "the document is the application the uninstall moves";
}


// A program in a folder called as it is makes that folder the application, and the uninstall
// moves it whole: the user's own project built in place, or a folder where the user also keeps
// documents, would go with it; an AppImage needs no folder, and the one it lies in, called as it
// is, may be the user's notes. Only the program is the application there.
TEST_F(DesktopAttackTest, AFolderCalledAsItsProgramThatHoldsTheUsersWorkIsNotTheApplicationTheUninstallMoves) {
  const struct {
    const char* name;
    fs::path program;
    fs::path work;
  } cases[] = {
      {"Editor", home / "editor/bin/editor", home / "editor/novel/chapter-1.odt"},
      {"Ledger", home / "ledger/ledger", home / "ledger/2026/accounts.xlsx"},
      {"Mytool", home / "projects/mytool/bin/mytool", home / "projects/mytool/.git/HEAD"},
      {"Tracer", home / "code/tracer/tracer", home / "code/tracer/.hg/store/00changelog.i"},
      {"Obsidian", home / "Obsidian/Obsidian-1.5.3.AppImage", home / "Obsidian/Daily/2026-12-13.md"},
  };
  for (const auto& c : cases) {
    writeFile(c.program, "#!/bin/sh\n");
    fs::permissions(c.program, fs::perms::owner_all);
    writeFile(c.work, "the user's own work");
    writeFile(desktop.dataHome() / "applications" / (c.program.filename().string() + ".desktop"),
              "[Desktop Entry]\nType=Application\nName=" + std::string(c.name) + "\nExec=" + c.program.string() + "\n");
  }
  for (const auto& c : cases) {
    const App app = named(c.name);
    EXPECT_EQ(app.url, c.program) << c.name;
    EXPECT_FALSE(platform::isSameOrInside(c.work, app.url)) << c.name << " moves " << c.work;
  }
}

// A launcher the user wrote for a script runs an interpreter of the user's own (pyenv, nvm,
// SDKMAN keep them in the home folder): the interpreter is taken for the application, and
// uninstalling the launcher moves the interpreter every other script of the user's needs.
TEST_F(DesktopAttackTest, AnInterpreterALauncherRunsIsNotTheApplicationTheUninstallMoves) {
  const fs::path python = home / ".pyenv/versions/3.11.4/bin/python3.11";
  writeFile(python, "#!/bin/sh\n");
  fs::permissions(python, fs::perms::owner_all);
  morvantide::testing::makeSymlink(python, desktop.home() / ".local/bin/python3");
  writeFile(desktop.dataHome() / "applications/jupyter.desktop",
            "[Desktop Entry]\nType=Application\nName=Jupyter Notebook\nExec=python3 -m notebook\n");
  const App jupyter = named("Jupyter Notebook");
  EXPECT_FALSE(jupyter.movable && jupyter.url == python) << "the uninstall would move " << jupyter.url;
}

// Units a program installs for the user lie in $XDG_DATA_HOME/systemd/user, where systemd reads
// them as it reads ~/.config/systemd/user: the check reads them too.
TEST_F(DesktopAttackTest, TheLaunchItemCheckReadsTheUnitsInTheDataFolder) {
  const fs::path unit = desktop.dataHome() / "systemd/user/news-sync.service";
  writeFile(unit, "[Service]\nExecStart=%h/Downloads/fetch-news-1.0\n");
  platform::ExtendedAttributeQuarantineProbe marks;
  platform::UnavailableSignatureProbe signatures;
  MalwareScanner scanner{platform::systemFileSystem(), env, marks, signatures, locations};
  bool flagged = false;
  for (const auto& finding : scanner.scan()) flagged = flagged || finding.plistPath == unit.string();
  EXPECT_TRUE(flagged);
}

// A program of the user's own that two launchers run serves both: it is neither's to move.
TEST_F(DesktopAttackTest, AProgramTwoEntriesRunIsNotTheApplicationTheUninstallMoves) {
  const fs::path runner = home / "tools/run-task";
  writeFile(runner, "#!/bin/sh\n");
  fs::permissions(runner, fs::perms::owner_all);
  for (const char* name : {"backup", "report"}) {
    writeFile(desktop.dataHome() / "applications" / (std::string(name) + ".desktop"),
              "[Desktop Entry]\nType=Application\nName=" + std::string(name) + "\nExec=" + runner.string() + " " +
                  name + "\n");
  }
  EXPECT_FALSE(named("backup").movable && named("backup").url == runner);
  EXPECT_FALSE(named("report").movable && named("report").url == runner);
}

// A FIFO or a device in the applications folder named like an entry is passed over, never read:
// reading it would wait for ever.
TEST_F(DesktopAttackTest, AFifoNamedLikeAnEntryOrAnIconIsPassedOver) {
  ASSERT_EQ(::mkfifo((desktop.dataHome() / "applications/stuck.desktop").c_str(), 0600), 0);
  const fs::path icon = home / "stuck.png";
  ASSERT_EQ(::mkfifo(icon.c_str(), 0600), 0);
  writeFile(desktop.dataHome() / "applications/iconic.desktop",
            "[Desktop Entry]\nType=Application\nName=Iconic\nExec=todo\nIcon=" + icon.string() + "\n");
  EXPECT_TRUE(named("Iconic").iconData.empty());
}

// The real file system, where a hook runs once just before the first new file whose path holds
// `when` is made: the Trash makes its info file after the gate passed and before it moves.
class SwapFileSystem final : public platform::testing::ForwardingFileSystem {
 public:
  std::string when;
  mutable std::function<void()> swap;

  Status createFileExclusive(const fs::path& path, std::string_view contents, std::uint32_t mode,
                             platform::Durability durability) const override {
    if (swap && path.string().find(when) != std::string::npos) std::exchange(swap, nullptr)();
    return ForwardingFileSystem::createFileExclusive(path, contents, mode, durability);
  }
  Status createFileExclusiveIn(const platform::FolderHandle& folder, const std::string& name,
                               std::string_view contents, std::uint32_t mode,
                               platform::Durability durability) const override {
    if (swap && (folder.path() / name).string().find(when) != std::string::npos) std::exchange(swap, nullptr)();
    return ForwardingFileSystem::createFileExclusiveIn(folder, name, contents, mode, durability);
  }
  Status createLinkedFileIn(const platform::FolderHandle& folder, const std::string& name, std::string_view contents,
                            std::uint32_t mode, platform::Durability durability) const override {
    if (swap && (folder.path() / name).string().find(when) != std::string::npos) std::exchange(swap, nullptr)();
    return ForwardingFileSystem::createLinkedFileIn(folder, name, contents, mode, durability);
  }
};

// Replaces the folder `folder` by a link to `elsewhere`, as a hostile process of the user's can at
// any moment.
void swapForLink(const fs::path& folder, const fs::path& elsewhere) {
  fs::rename(folder, folder.string() + ".real");
  morvantide::testing::makeSymlink(elsewhere, folder);
}

// The gate looks at a leftover by its path; the Trash then moves it by that path again. A folder
// on the way made a link in between hands the move a file of the same name in any folder of the
// home's file system. (The File Shredder acts through a folder descriptor for this reason.)
TEST_F(DesktopAttackTest, AFolderMadeALinkAfterTheGateHandsTheUninstallNothingElse) {
  const fs::path elsewhere = dir / "elsewhere";
  writeFile(elsewhere / "Sketch/only-copy.txt", "not Sketch's");
  SwapFileSystem swapping;
  swapping.when = "/Trash/info/Sketch";
  swapping.swap = [&] { swapForLink(desktop.configHome(), elsewhere); };
  platform::FreedesktopTrash swappedTrash{swapping, env};
  AppInventory racing{locations, swapping, env, runner, facts, swappedTrash, log};
  App sketch = named("Sketch");
  sketch.movable = false;
  std::vector<AppInventory::LeftoverTrace> settings;
  for (const auto& trace : racing.leftoverTraces(sketch)) {
    if (trace.label == "Settings") settings.push_back(trace);
  }
  ASSERT_EQ(settings.size(), 1u);
  (void)racing.uninstall(sketch, settings);
  EXPECT_TRUE(fs::exists(elsewhere / "Sketch/only-copy.txt")) << "a folder outside the leftovers went to the Trash";
}

// The same for the Startup Manager's switch in place: the new entry is renamed over whatever the
// path names by then.
TEST_F(DesktopAttackTest, AFolderMadeALinkAfterTheGateHandsTheSwitchNothingElse) {
  const fs::path elsewhere = dir / "elsewhere";
  const std::string theirs = "[Desktop Entry]\nType=Application\nName=Theirs\nExec=theirs\n";
  writeFile(elsewhere / "sync-client.desktop", theirs);
  SwapFileSystem swapping;
  swapping.when = "/.sync-client.desktop.tmp-";
  swapping.swap = [&] { swapForLink(desktop.userAutostart(), elsewhere); };
  LaunchItemManager manager{locations, swapping, env, runner, trash};
  for (const auto& item : manager.items()) {
    if (item.label == "Sync Client") (void)manager.setDisabled(item, true);
  }
  EXPECT_EQ(readFile(elsewhere / "sync-client.desktop"), theirs) << "a file outside the autostart folder was rewritten";
}

// A folder called as its launcher's program is moved whole as the application, whatever file
// system is mounted in it: a tmpfs, or the user's documents shown again by a bind mount, which
// "Delete Forever" would then delete from the Trash. Only the program is the application there.
TEST_F(DesktopAttackTest, AFolderHoldingAMountIsNotTheApplication) {
  const fs::path documents = home / "Documents/bindsrc";
  writeFile(documents / "doc.pdf", "the only copy");
  addLauncher("editor", home / "opt/editor/bin/editor");
  addLauncher("viewer", home / "opt/viewer/bin/viewer");
  morvantide::testing::PrivateTmpfs disk(home / "opt/editor/cache");
  if (!disk.error().empty()) GTEST_SKIP() << disk.error();
  morvantide::testing::PrivateBindMount bound(documents, home / "opt/viewer/share");
  if (!bound.error().empty()) GTEST_SKIP() << bound.error();
  for (const std::string name : {"editor", "viewer"}) {
    const App app = named(name);
    EXPECT_EQ(app.url, home / "opt" / name / "bin" / name);
    (void)inventory.uninstall(app, {});
  }
  EXPECT_TRUE(fs::exists(home / "opt/editor/cache"));
  EXPECT_TRUE(fs::exists(home / "opt/viewer/share/doc.pdf")) << "the documents went to the Trash";
}

// A walk that cannot list a part of a folder cannot tell what that part holds (here a password
// database in a folder of mode 000), and an entry of another user (a colleague's notes in a shared
// folder) is not the user's to move: neither folder is the application.
TEST_F(DesktopAttackTest, AFolderWithAPartItCannotReadOrAnotherUsersEntryIsNotTheApplication) {
  addLauncher("keeper", home / "opt/keeper/bin/keeper");
  writeFile(home / "opt/keeper/secret/vault.kdbx", "the passwords");
  addLauncher("notes", home / "opt/notes/bin/notes");
  const fs::path alices = home / "opt/notes/shared/alice-notes.txt";
  writeFile(alices, "Alice's notes");
  ASSERT_EQ(::lchown(alices.c_str(), env.userId() + 4242, 0), 0);
  platform::testing::FaultyFileSystem faulty;
  faulty.fail(platform::testing::FsOperation::list, home / "opt/keeper/secret");
  AppInventory unreadable{locations, faulty, env, runner, facts, trash, log};
  for (const std::string name : {"keeper", "notes"}) {
    const App app = named(name, unreadable);
    EXPECT_EQ(app.url, home / "opt" / name / "bin" / name);
    (void)unreadable.uninstall(app, {});
  }
  EXPECT_TRUE(fs::exists(home / "opt/keeper/secret/vault.kdbx"));
  EXPECT_TRUE(fs::exists(alices)) << "another user's file went to the user's Trash";
}

// A launcher that reaches its program through a link to a folder makes the folder the link leads
// to the application: a project of the user's, linked as ~/opt3/tool. Only the program moves.
TEST_F(DesktopAttackTest, AFolderReachedThroughALinkIsNotTheApplication) {
  const struct {
    fs::path link;
    fs::path folder;
  } cases[] = {
      {home / "opt3/tool", home / "projects/tool"},
      {home / "opt/tool", home / "archive/tool"},
  };
  for (const auto& c : cases) {
    writeFile(c.folder / "notes.md", "the user's notes");
    fs::create_directories(c.link.parent_path());
    morvantide::testing::makeSymlink(c.folder, c.link);
    addLauncher("tool", c.folder / "bin/tool", c.link / "bin/tool");
    const App app = named("tool");
    EXPECT_FALSE(platform::isSameOrInside(c.folder / "notes.md", app.url)) << c.link << " moves " << app.url;
    fs::remove(c.link);
  }
}

// A folder called as its launcher is the user's where it is named as the user's folders are (a
// launcher "Projects" that runs ~/Projects/bin/run) or lies in one, or where anything in it, at
// any depth, is the user's work or data: a repository five levels down, photos, a database, a key
// store.
TEST_F(DesktopAttackTest, AFolderNamedLikeAUserFolderOrHoldingTheUsersWorkAtAnyDepthIsNotTheApplication) {
  const struct {
    const char* name;
    fs::path program;
    std::vector<fs::path> work;
  } cases[] = {
      {"Projects",
       home / "Projects/bin/run",
       {home / "Projects/notes.txt", home / "Projects/photos/IMG_2041.JPG",
        home / "Projects/clients/acme/site/2024/app/.git/HEAD"}},
      {"mapper", home / "Code/mapper/bin/mapper", {home / "Code/mapper/README"}},
      {"editor", home / "opt/editor/bin/editor", {home / "opt/editor/plugins/a/b/c/d/e/.git/HEAD"}},
      {"viewer", home / "opt/viewer/viewer", {home / "opt/viewer/holiday/IMG_0001.JPG"}},
      {"ledger", home / "opt/ledger/ledger", {home / "opt/ledger/books/2026/accounts.sqlite"}},
      {"keeper", home / "opt/keeper/keeper", {home / "opt/keeper/a/b/c/d/e/vault.kdbx"}},
  };
  for (const auto& c : cases) {
    addLauncher(c.name, c.program);
    for (const auto& file : c.work) writeFile(file, "the user's own");
  }
  for (const auto& c : cases) {
    const App app = named(c.name);
    EXPECT_EQ(app.url, c.program) << c.name;
    for (const auto& file : c.work) EXPECT_FALSE(platform::isSameOrInside(file, app.url)) << c.name << " moves " << file;
  }
}

// What an application ships (a manual in help/, icons, libraries, a read-me and install notes at
// its top) leaves its unpacked folder the application's, and it moves whole; the user's documents,
// texts, tables and talks beside its program make the folder more than the application, and only
// the program moves.
TEST_F(DesktopAttackTest, DocumentsBesideAProgramKeepItsFolderButWhatAnApplicationShipsDoesNot) {
  const fs::path docsonly = home / "opt/docsonly";
  addLauncher("docsonly", docsonly / "bin/docsonly");
  for (const char* name : {"thesis.pdf", "screen.png", "todo.md", "main.tex", "talk.mp4", "results.csv"}) {
    writeFile(docsonly / "bin" / name, "the user's own");
  }
  const fs::path ide = home / "opt/idea";
  addLauncher("idea", ide / "bin/idea");
  for (const char* name : {"bin/idea.png", "bin/idea.svg", "lib/app.jar", "lib/util-8.jar", "help/ReferenceCard.pdf",
                           "help/ReferenceCardForMac.pdf", "Install-Linux-tar.txt", "build.txt", "LICENSE.txt",
                           "license/third-party-libraries.json", "jbr/lib/src.zip", "jbr/legal/java.base/aes.md",
                           "plugins/git4idea/lib/git4idea.jar", "share/icons/idea.png"}) {
    writeFile(ide / name, "shipped");
  }
  const App app = named("docsonly");
  EXPECT_EQ(app.url, docsonly / "bin/docsonly");
  (void)inventory.uninstall(app, {});
  EXPECT_EQ(readFile(docsonly / "bin/thesis.pdf"), "the user's own");
  EXPECT_FALSE(fs::exists(docsonly / "bin/docsonly"));
  EXPECT_EQ(named("idea").url, ide);
}

// What a folder holds may change between the listing and the move: the uninstall judges the folder
// again and moves nothing of it once it holds more than the application.
TEST_F(DesktopAttackTest, TheUninstallMovesAnApplicationsFolderOnlyWhileItHoldsTheApplicationAlone) {
  const fs::path editor = home / "opt/editor";
  addLauncher("editor", editor / "bin/editor");
  const App app = named("editor");
  ASSERT_EQ(app.url, editor);
  const fs::path repository = editor / "plugins/a/b/c/d/e/.git/HEAD";
  const fs::path alices = editor / "shared/alice-notes.txt";
  const struct {
    const char* what;
    std::function<void()> change;
    fs::path undo;
  } cases[] = {
      {"a repository", [&] { writeFile(repository, "ref: refs/heads/main\n"); }, editor / "plugins"},
      {"another user's file",
       [&] {
         writeFile(alices, "Alice's notes");
         ASSERT_EQ(::lchown(alices.c_str(), env.userId() + 4242, 0), 0);
       },
       editor / "shared"},
  };
  for (const auto& c : cases) {
    c.change();
    EXPECT_EQ(inventory.uninstall(app, {}), std::vector<fs::path>{editor}) << c.what;
    EXPECT_TRUE(fs::exists(editor / "bin/editor")) << c.what;
    fs::remove_all(c.undo);
  }
  morvantide::testing::PrivateTmpfs disk(editor / "cache");
  if (!disk.error().empty()) GTEST_SKIP() << disk.error();
  EXPECT_EQ(inventory.uninstall(app, {}), std::vector<fs::path>{editor}) << "a mount";
  EXPECT_TRUE(fs::exists(editor / "bin/editor")) << "a mount";
}

// A leftover whose part cannot be read may hold a key store as well as any other folder: it is
// neither offered nor moved.
TEST_F(DesktopAttackTest, ALeftoverWithAPartItCannotReadIsNoLeftover) {
  const fs::path todo = desktop.dataHome() / "todo";
  writeFile(todo / "vault/passwords.kdbx", "the passwords");
  platform::testing::FaultyFileSystem faulty;
  faulty.fail(platform::testing::FsOperation::list, todo / "vault");
  AppInventory unreadable{locations, faulty, env, runner, facts, trash, log};
  App app = named("To-Do List", unreadable);
  for (const auto& trace : unreadable.leftoverTraces(app)) EXPECT_NE(trace.url, todo);
  app.movable = false;
  EXPECT_EQ(unreadable.uninstall(app, {AppInventory::LeftoverTrace(todo, "Data", 0)}), std::vector<fs::path>{todo});
  EXPECT_TRUE(fs::exists(todo / "vault/passwords.kdbx"));
}

}  // namespace
}  // namespace morvantide::services
