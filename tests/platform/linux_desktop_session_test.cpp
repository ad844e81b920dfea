#include "platform/linux/linux_desktop_session.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>

#include "platform/freedesktop/desktop_entry.h"
#include "platform/freedesktop/desktop_files.h"
#include "platform/testing/fake_environment.h"
#include "support/temp_dir.h"

namespace morvantide::platform {

void PrintTo(const DesktopApplication& application, std::ostream* out) {
  *out << "{" << application.name << ", " << application.program << "}";
}
void PrintTo(const UserProcess& process, std::ostream* out) {
  *out << "{" << process.id << ", " << process.executable << ", " << process.startTime << ", " << process.parentId
       << "}";
}

namespace {

namespace fs = std::filesystem;
using morvantide::testing::makeSymlink;
using morvantide::testing::TempDir;
using morvantide::testing::writeFile;

void writeProgram(const fs::path& path) {
  writeFile(path, "#!/bin/true\n");
  fs::permissions(path, fs::perms::owner_all);
}

std::string entry(std::string_view name, std::string_view exec, std::string_view extra = {}) {
  return "[Desktop Entry]\nType=Application\nName=" + std::string(name) + "\nExec=" + std::string(exec) + "\n" +
         std::string(extra);
}

// Only the listings: nothing here is ever signalled (terminate is the kernel's alone).
class LinuxDesktopSessionTest : public ::testing::Test {
 protected:
  TempDir root;
  fs::path user = root / "home/.local/share/applications";
  fs::path system = root / "usr/share/applications";
  fs::path bin = root / "usr/bin";

  LinuxDesktopSession session() const {
    LinuxDesktopSession::Layout layout;
    layout.applicationFolders = {user, system, root / "missing/applications"};
    layout.searchPath = {root / "missing/bin", bin};
    layout.currentDesktops = {"ubuntu", "GNOME"};
    layout.processes = root / "proc";
    layout.userId = 1000;
    layout.ownProcessId = 7;
    return LinuxDesktopSession(systemFileSystem(), layout);
  }

  // A process started `id * 10` ticks after boot by process `parent`.
  void process(int id, std::string_view uid, const std::optional<fs::path>& program, int parent = 1) {
    const auto folder = root / "proc" / std::to_string(id);
    writeFile(folder / "status", "Name:\tx\nUmask:\t0022\nUid:\t" + std::string(uid) + "\t0\t0\t0\nGid:\t1000\n");
    writeFile(folder / "stat", std::to_string(id) + " (x) S " + std::to_string(parent) +
                                   " 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16 17 18 " + std::to_string(id * 10) + " 1 2\n");
    if (program) makeSymlink(*program, folder / "exe");
  }
};

TEST_F(LinuxDesktopSessionTest, ListsTheMenuApplicationsWithTheirProgramsResolved) {
  writeProgram(root / "opt/editor/editor-bin");
  makeSymlink(root / "opt/editor/editor-bin", bin / "editor");
  writeProgram(root / "opt/viewer");
  writeProgram(bin / "browser");
  writeFile(bin / "notexecutable", "data");

  writeFile(system / "editor.desktop", entry("Editor", "editor %F"));
  writeFile(system / "kde4/viewer.desktop", entry("Viewer", "\"" + (root / "opt/viewer").string() + "\" --view"));
  writeFile(root / "elsewhere/linked.desktop", entry("Private Browser", (bin / "browser").string() + " --private"));
  makeSymlink(root / "elsewhere/linked.desktop", system / "linked.desktop");
  // The user's entry of an id hides the system's.
  writeFile(user / "browser.desktop", entry("Browser", "browser", "Hidden=true\n"));
  writeFile(system / "browser.desktop", entry("Browser", "browser"));
  // Not applications of the menus, or nothing to start.
  writeFile(system / "helper.desktop", entry("Helper", "browser", "NoDisplay=true\n"));
  writeFile(system / "shell.desktop", entry("Shell", "browser", "Terminal=true\n"));
  writeFile(system / "link.desktop", "[Desktop Entry]\nType=Link\nName=Site\nURL=https://example.org\n");
  writeFile(system / "missing.desktop", entry("Missing", "no-such-program"));
  writeFile(system / "plain.desktop", entry("Plain", "notexecutable"));
  writeFile(system / "notes.txt", entry("Notes", "browser"));

  // In listing order: the folders in turn, each by name.
  EXPECT_EQ(session().desktopApplications(),
            (std::vector<DesktopApplication>{{"Editor", root / "opt/editor/editor-bin"},
                                             {"Viewer", root / "opt/viewer"},
                                             {"Private Browser", bin / "browser"}}));

  const auto found = session();
  EXPECT_TRUE(found.hasDesktopEntry("helper.desktop"));
  EXPECT_FALSE(found.hasDesktopEntry("absent.desktop"));
  EXPECT_FALSE(found.hasDesktopEntry("../applications/helper.desktop"));
  EXPECT_EQ(found.findProgram("browser"), bin / "browser");
  EXPECT_FALSE(found.findProgram("notexecutable"));
  EXPECT_FALSE(found.findProgram("usr/bin/browser"));
  EXPECT_EQ(found.currentDesktops(), (std::vector<std::string>{"ubuntu", "GNOME"}));
}

// A folder's application is named as the menus name it, in the user's language; an entry the
// menus do not show names nothing, and the first folder that has an id decides it.
TEST_F(LinuxDesktopSessionTest, NamesAnApplicationAsItsMenuEntryDoes) {
  writeFile(system / "google-chrome.desktop", entry("Google Chrome", "chrome", "Name[fr]=Google Chrome (fr)\n"));
  writeFile(system / "vlc.desktop", entry("VLC media player", "vlc", "Name[fr_FR]=Lecteur multim\xc3\xa9" "dia VLC\n"));
  writeFile(system / "wine.desktop", entry("Wine Windows Program Loader", "wine", "NoDisplay=true\n"));
  writeFile(user / "gimp.desktop", entry("GIMP", "gimp", "Hidden=true\n"));
  writeFile(system / "gimp.desktop", entry("GNU Image Manipulation Program", "gimp"));
  writeFile(system / "site.desktop", "[Desktop Entry]\nType=Link\nName=Site\nURL=https://example.org\n");
  writeFile(system / "nameless.desktop", "[Desktop Entry]\nType=Application\nExec=x\n");
  writeFile(root / "usr/share/vlc.desktop", entry("Outside", "vlc"));

  auto layout = LinuxDesktopSession::Layout{};
  layout.applicationFolders = {user, system};
  layout.localeKeys = localeKeys("fr_FR.UTF-8");
  const LinuxDesktopSession french(systemFileSystem(), layout);
  const std::pair<const char*, std::optional<std::string>> cases[] = {
      {"google-chrome.desktop", "Google Chrome (fr)"},
      {"vlc.desktop", "Lecteur multim\xc3\xa9" "dia VLC"},
      {"wine.desktop", std::nullopt},
      {"gimp.desktop", std::nullopt},
      {"site.desktop", std::nullopt},
      {"nameless.desktop", std::nullopt},
      {"absent.desktop", std::nullopt},
      {"../vlc.desktop", std::nullopt},
      {"", std::nullopt},
  };
  for (const auto& [id, name] : cases) EXPECT_EQ(french.applicationName(id), name) << id;
  EXPECT_EQ(session().applicationName("vlc.desktop"), "VLC media player");
}

// A Flatpak's exported entry names it even where $XDG_DATA_DIRS leaves the exports out (a session
// started without Flatpak's profile script), and is not searched twice where it lists them.
TEST_F(LinuxDesktopSessionTest, ReadsFlatpaksExportedEntriesWhereverTheEnvironmentLeavesThemOut) {
  const fs::path home = root / "home";
  const fs::path exports = home / ".local/share/flatpak/exports/share";
  writeFile(exports / "applications/org.example.App.desktop", entry("Example", "/usr/bin/flatpak run org.example.App"));
  platform::testing::FakeEnvironment env(home);
  env.setDataDirectories({root / "usr/share"});
  const auto found = systemDesktopSession(systemFileSystem(), env);
  EXPECT_EQ(found->applicationName("org.example.App.desktop"), "Example");
  const auto ids = found->desktopFileIds();
  EXPECT_NE(std::find(ids.begin(), ids.end(), "org.example.App.desktop"), ids.end());

  env.setDataDirectories({root / "usr/share", exports});
  const auto folders = applicationFolders(env);
  EXPECT_EQ(std::count(folders.begin(), folders.end(), exports / "applications"), 1);
}

// The user's own application folder is written by any program the user runs: what lies there
// is read without blocking and without taking more than an entry's worth of memory.
TEST_F(LinuxDesktopSessionTest, PassesOverOversizedAndNonRegularEntries) {
  writeProgram(bin / "editor");
  writeFile(user / "editor.desktop", entry("Editor", "editor"));
  // A valid entry at the start of a file of many megabytes (sparse: it takes no room on disk).
  writeFile(user / "huge.desktop", entry("Huge", "editor"));
  fs::resize_file(user / "huge.desktop", std::uintmax_t{16} << 20);
  ASSERT_EQ(::mkfifo((user / "pipe.desktop").c_str(), 0600), 0);
  makeSymlink("/dev/zero", user / "zero.desktop");
  writeFile(user / "binary.desktop", std::string("\0\xff[Desktop Entry]\n\0\x01" "Exec=\x80\n", 27));

  EXPECT_EQ(session().desktopApplications(), (std::vector<DesktopApplication>{{"Editor", bin / "editor"}}));
}

TEST_F(LinuxDesktopSessionTest, ListsOnlyTheCurrentUsersProcessesThatRunAProgram) {
  writeProgram(bin / "editor");
  process(300, "1000", bin / "editor", 42);
  process(42, "1000", bin / "editor");
  process(43, "0", bin / "editor");      // another user's
  process(44, "1000", std::nullopt);     // a kernel thread: no program
  process(45, "1000", bin / "deleted");  // its program is gone
  writeFile(root / "proc/self/status", "Uid:\t1000\n");
  writeFile(root / "proc/meminfo", "MemTotal: 1 kB\n");

  process(46, "1000", bin / "editor");
  writeFile(root / "proc/46/stat", "46 (x) S 1\n");  // no start to read

  EXPECT_EQ(session().userProcesses(),
            (std::vector<UserProcess>{{42, bin / "editor", 420, 1}, {300, bin / "editor", 3000, 42}}));
}

TEST(LinuxDesktopSession, ReadsTheRealUserIdOfAProcessStatus) {
  EXPECT_EQ(LinuxDesktopSession::realUserId("Uid:\t1000\t0\t0\t0\n"), 1000u);
  EXPECT_EQ(LinuxDesktopSession::realUserId("Name:\tbash\nUid:    501 501 501 501\n"), 501u);
  EXPECT_FALSE(LinuxDesktopSession::realUserId("Name:\tbash\nGid:\t0\n"));
  EXPECT_FALSE(LinuxDesktopSession::realUserId("Uid:\t-1\n"));
}

TEST(LinuxDesktopSession, ReadsTheStartTimeOfAProcessStat) {
  const std::string_view fields = " S 1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16 17 18 ";
  struct Case {
    std::string text;
    std::optional<std::uint64_t> start;
  };
  for (const auto& [text, start] : std::vector<Case>{
           {"1234 (firefox-esr)" + std::string(fields) + "987654 4096 512\n", 987654},
           // A command name may hold blanks and parentheses; the last ")" ends it.
           {"77 (a) b (c d)" + std::string(fields) + "55\n", 55},
           {"77 (x) S 1 2 3\n", std::nullopt},
           {"77 (x)" + std::string(fields) + "-5 1\n", std::nullopt},
           {"77 x S", std::nullopt},
       }) {
    EXPECT_EQ(LinuxDesktopSession::startTime(text), start) << text;
  }
}

}  // namespace
}  // namespace morvantide::platform
