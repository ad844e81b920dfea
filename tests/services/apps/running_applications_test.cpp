/*
 * Checks which of the user's processes are offered to be quit and when a quit request goes
 * through. A fake desktop session supplies menu entries, processes and the test's own identifier,
 * and `quittable` and `quit` are asked against it. The expected offers are processes whose program
 * a menu entry lists, that are not excluded by file name, are not this application and are not a
 * child running its parent's program. A quit is expected to be refused once a process is no longer
 * the one offered. The last test spawns a real process tree, reads it from /proc and also checks
 * the stats reader's per-application row for it.
 */
#include "services/apps/running_applications.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <sstream>
#include <thread>

#include "platform/linux/linux_desktop_session.h"
#include "platform/linux/posix_machine_facts.h"
#include "platform/testing/fake_desktop_session.h"
#include "platform/testing/fake_environment.h"
#include "services/health/linux/linux_process_stats_reader.h"
#include "support/temp_dir.h"

namespace morvantide::services {
namespace {

using platform::UserProcess;

// The session of a user who runs an editor (twice), a Python script, the desktop shell, a shell
// and this application; the menus list all of their programs.
class RunningApplicationsTest : public ::testing::Test {
 protected:
  platform::testing::FakeDesktopSession session;

  void SetUp() override {
    // Two entries name the same program; the expected name for gedit is the first entry's, "Text
    // Editor".
    session.setApplications({
        {"Text Editor", "/usr/bin/gedit"},
        {"Text Editor (second entry)", "/usr/bin/gedit"},
        {"Python 3", "/usr/bin/python3.11"},
        {"GNOME Shell", "/usr/bin/gnome-shell"},
        {"Terminal Shell", "/usr/bin/bash"},
        {"Morvantide", "/usr/bin/morvantide"},
        {"Portal", "/usr/libexec/xdg-desktop-portal-gnome"},
    });
    // 900 is listed before 19, yet the expected result puts 19 first, so the result follows
    // identifier order.
    session.setProcesses({
        {900, "/usr/bin/gedit"},
        {12, "/usr/bin/python3.11"},
        {13, "/usr/bin/gnome-shell"},
        {14, "/usr/bin/bash"},
        {15, "/usr/bin/morvantide"},
        {16, "/usr/bin/morvantide"},
        {17, "/usr/libexec/xdg-desktop-portal-gnome"},
        {18, "/usr/bin/not-in-the-menus"},
        {19, "/usr/bin/gedit"},
    });
    // Process 15 is this application; 16 runs the same program and is not expected either.
    session.setOwnProcessId(15);
  }
};

TEST_F(RunningApplicationsTest, OnlyMenuApplicationsOfTheUserAreQuittableNeverTheSessionOrThisApplication) {
  // Traced: 12 (python3.11), 13 (gnome-shell) and 14 (bash) fall to the name exclusions, 15 and 16
  // are this application, 17 is not expected, and 18 has no menu entry; only the two gedit
  // processes remain.
  EXPECT_EQ(running_applications::quittable(session),
            (std::vector<RunningApplication>{{19, "Text Editor"}, {900, "Text Editor"}}));
}

TEST_F(RunningApplicationsTest, AnApplicationsHelpersRunningItsOwnProgramAreNeverOffered) {
  // A browser (its window's process 500, started by the session's 20) with two content processes
  // and a helper of those; a second browser started from a terminal's shell is an application too.
  session.setApplications({{"Web Browser", "/usr/lib/firefox-esr/firefox-esr"}});
  // Fields are identifier, program, start time and parent identifier: 501 and 502 have parent 500
  // and 503 has parent 502, each running firefox-esr like its parent, while 601's parent is a
  // bash.
  session.setProcesses({
      {20, "/usr/lib/systemd/systemd", 1, 1},
      {500, "/usr/lib/firefox-esr/firefox-esr", 2, 20},
      {501, "/usr/lib/firefox-esr/firefox-esr", 3, 500},
      {502, "/usr/lib/firefox-esr/firefox-esr", 4, 500},
      {503, "/usr/lib/firefox-esr/firefox-esr", 5, 502},
      {600, "/usr/bin/bash", 6, 20},
      {601, "/usr/lib/firefox-esr/firefox-esr", 7, 600},
  });
  // The expected entries carry the start times from the process list, 2 and 7.
  EXPECT_EQ(running_applications::quittable(session),
            (std::vector<RunningApplication>{{500, "Web Browser", 2}, {601, "Web Browser", 7}}));
  // Quitting a helper is refused even with its exact start time, and the empty terminated list
  // shows that no signal was sent.
  EXPECT_FALSE(running_applications::quit(session, {501, "Web Browser", 3}));
  EXPECT_FALSE(running_applications::quit(session, {503, "Web Browser", 5}));
  EXPECT_TRUE(session.terminated().empty());
  EXPECT_TRUE(running_applications::quit(session, {500, "Web Browser", 2}));
}

TEST_F(RunningApplicationsTest, ExcludesLaunchersInterpretersAndTheSessionByFileName) {
  for (const auto* name : {"sh",
                           "bash",
                           "env",
                           "flatpak",
                           "python3",
                           "python3.11",
                           "perl5.36",
                           "node",
                           "systemd",
                           "dbus-daemon",
                           "dbus-broker",
                           "Xorg",
                           "Xwayland",
                           "gnome-shell",
                           "kwin_wayland",
                           "pipewire",
                           "pipewire-pulse",
                           "wireplumber",
                           "pulseaudio",
                           "gnome-session-binary",
                           "xdg-desktop-portal-kde",
                           "ssh-agent",
                           "gnome-keyring-daemon",
                           "polkit-kde-authentication-agent-1"}) {
    // A failing name is printed beside the failed expectation.
    EXPECT_TRUE(running_applications::isExcludedProgram(name)) << name;
  }
  // Names that merely begin with an excluded name stay applications, while the versioned
  // interpreter names above are excluded.
  for (const auto* name : {"gedit", "firefox-esr", "dolphin", "shotwell", "systemd-something-else", "bashful"}) {
    EXPECT_FALSE(running_applications::isExcludedProgram(name)) << name;
  }
}

TEST_F(RunningApplicationsTest, QuitSignalsOnlyAProcessThatIsStillThatApplication) {
  // The fake records each process it was asked to terminate.
  EXPECT_TRUE(running_applications::quit(session, {900, "Text Editor"}));
  EXPECT_EQ(session.terminated(), (std::vector<UserProcess>{{900, "/usr/bin/gedit"}}));

  // Not quittable, no longer running, or since reused by another program: nothing is sent.
  EXPECT_FALSE(running_applications::quit(session, {13, "GNOME Shell"}));
  EXPECT_FALSE(running_applications::quit(session, {15, "Morvantide"}));
  // 901 is not running.
  EXPECT_FALSE(running_applications::quit(session, {901, "Text Editor"}));
  // 12 runs python3.11, not the program of "Text Editor".
  EXPECT_FALSE(running_applications::quit(session, {12, "Text Editor"}));
  // The same identifier now runs a program that no menu lists.
  session.setProcesses({{900, "/usr/bin/not-in-the-menus"}});
  EXPECT_FALSE(running_applications::quit(session, {900, "Text Editor"}));
  // The editor ended and a later editor was given its identifier: that one was never offered.
  session.setProcesses({{900, "/usr/bin/gedit", 5000}});
  EXPECT_FALSE(running_applications::quit(session, {900, "Text Editor", 4000}));
  // Only the first request reached the session.
  EXPECT_EQ(session.terminated().size(), 1u);
  EXPECT_EQ(running_applications::quittable(session), (std::vector<RunningApplication>{{900, "Text Editor", 5000}}));
}

// The identifiers of a process's children, from the kernel's list of them.
std::vector<pid_t> childrenOf(pid_t id) {
  // The main thread's task entry holds the children of the process; if the file is missing, the
  // read fails at once and the list is empty.
  std::ifstream file("/proc/" + std::to_string(id) + "/task/" + std::to_string(id) + "/children");
  std::vector<pid_t> children;
  // Reads whitespace-separated identifiers until end of file or the first token that is not a
  // number.
  for (pid_t child = 0; file >> child;) children.push_back(child);
  return children;
}

// A program of the user's menus that runs two copies of itself, each of which runs a child of
// another program, as a browser runs its content processes: the real processes, read from /proc.
TEST(RunningApplications, OnThisMachineOnlyTheMainProcessOfAProgramIsOfferedWithItsWholeTree) {
  morvantide::testing::TempDir folder;
  const auto program = folder / "web-browser";
  // The copy of sh is the program the desktop entry names, so the running executable's path
  // matches the menu.
  std::filesystem::copy_file("/bin/sh", program);
  morvantide::testing::writeFile(folder / "applications/browser.desktop",
                                 "[Desktop Entry]\nType=Application\nName=Web Browser\nExec=" + program.string() + "\n");
  // The trailing ": " keeps each helper shell as sleep's parent, since a shell may replace itself
  // with a lone final command.
  const std::string helper = "'" + program.string() + "' -c 'sleep 600; :'";
  const std::string script = helper + " & " + helper + " & wait";
  char* const arguments[] = {const_cast<char*>(program.c_str()), const_cast<char*>("-c"),
                             const_cast<char*>(script.c_str()), nullptr};
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  // With group 0 the browser leads a new group whose identifier is its own, so the whole tree can
  // be signalled at once.
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP);
  posix_spawnattr_setpgroup(&attributes, 0);
  pid_t browser = 0;
  ASSERT_EQ(::posix_spawn(&browser, program.c_str(), nullptr, &attributes, arguments, environ), 0);
  posix_spawnattr_destroy(&attributes);
  // The destructor also runs when an ASSERT returns early; it kills the whole group and reaps the
  // browser, retrying when interrupted.
  struct Ending {
    pid_t group;
    ~Ending() {
      ::kill(-group, SIGKILL);
      while (::waitpid(group, nullptr, 0) < 0 && errno == EINTR) {
      }
    }
  } ending{browser};

  // The tree stands once both copies run their own child.
  std::vector<pid_t> helpers;
  std::vector<pid_t> grandchildren;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  // Polls until both grandchildren exist or ten seconds pass; helpers are read again on each round
  // because they may not have started yet.
  while (grandchildren.size() < 2 && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::yield();
    helpers = childrenOf(browser);
    grandchildren.clear();
    for (const auto id : helpers) {
      for (const auto child : childrenOf(id)) grandchildren.push_back(child);
    }
  }
  ASSERT_EQ(helpers.size(), 2u);
  ASSERT_EQ(grandchildren.size(), 2u);

  platform::LinuxDesktopSession::Layout layout;
  layout.applicationFolders = {folder / "applications"};
  layout.userId = ::getuid();
  // The test process itself is the own process.
  layout.ownProcessId = ::getpid();
  const platform::LinuxDesktopSession session(platform::systemFileSystem(), layout);
  const auto offered = running_applications::quittable(session);
  const auto ids = [](const std::vector<RunningApplication>& applications) {
    std::vector<pid_t> found;
    for (const auto& application : applications) found.push_back(application.processIdentifier);
    return found;
  };
  // The helpers run the same program as their parent and the sleeps have no menu entry, so only
  // the browser is offered.
  ASSERT_EQ(ids(offered), std::vector<pid_t>{browser});

  // The listing shows the browser once, with the memory of the four processes below it too.
  platform::testing::FakeEnvironment env("/nonexistent");
  const platform::PosixMachineFacts facts;
  const LinuxProcessStatsReader reader(KernelFiles(platform::systemFileSystem(), "/"), facts, env,
                                       [&] { return running_applications::quittable(session); });
  const auto all = reader.stats();
  std::int64_t tree = 0;
  // Five processes: the browser, two helpers and two grandchildren.
  std::vector<pid_t> members{browser};
  members.insert(members.end(), helpers.begin(), helpers.end());
  members.insert(members.end(), grandchildren.begin(), grandchildren.end());
  for (const auto& stat : all) {
    if (std::find(members.begin(), members.end(), stat.id) != members.end()) tree += stat.memoryBytes;
  }
  std::vector<ProcessStatsReader::ProcessStat> rows;
  // `byApplication` folds a tree into its application's row; filtering by member identifiers
  // ignores every other process on the machine.
  for (const auto& row : ProcessStatsReader::byApplication(all)) {
    if (std::find(members.begin(), members.end(), row.id) != members.end()) rows.push_back(row);
  }
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0].id, browser);
  EXPECT_EQ(rows[0].name, "web-browser");
  // The row's memory equals the sum over all five members.
  EXPECT_EQ(rows[0].memoryBytes, tree);
  ASSERT_TRUE(rows[0].runningApp);

  // A helper is never asked to end; the browser is.
  EXPECT_FALSE(running_applications::quit(session, {helpers[0], "Web Browser", offered[0].processStartTime}));
  // Signal 0 sends nothing and only checks that the helper still exists.
  EXPECT_EQ(::kill(helpers[0], 0), 0);
  EXPECT_TRUE(running_applications::quit(session, offered[0]));
}

}  // namespace
}  // namespace morvantide::services
