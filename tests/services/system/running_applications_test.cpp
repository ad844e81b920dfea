/*
 * Tests which running programs running_applications offers to quit, and how quit checks a process
 * before signalling it. A fake desktop session supplies the menu applications, the user's
 * processes and this process's id, and it records every process it was asked to terminate.
 * quittable lists the menu programs that are not excluded. quit signals a process only while
 * quittable would still list it as the same application.
 */
#include "services/system/running_applications.h"

#include <gtest/gtest.h>

#include "platform/testing/fake_desktop_session.h"

namespace morvantide::services {
namespace {

using platform::UserProcess;

// The session of a user who runs an editor (twice), a Python script, the desktop shell, a shell
// and this application; the menus list all of their programs.
class RunningApplicationsTest : public ::testing::Test {
 protected:
  platform::testing::FakeDesktopSession session;

  void SetUp() override {
    // Two entries name the same editor, and the first one's name is used. The portal, shell,
    // interpreter and desktop shell are in the menus yet excluded by file name.
    session.setApplications({
        {"Text Editor", "/usr/bin/gedit"},
        {"Text Editor (second entry)", "/usr/bin/gedit"},
        {"Python 3", "/usr/bin/python3.11"},
        {"GNOME Shell", "/usr/bin/gnome-shell"},
        {"Terminal Shell", "/usr/bin/bash"},
        {"Morvantide", "/usr/bin/morvantide"},
        {"Portal", "/usr/libexec/xdg-desktop-portal-gnome"},
    });
    // Process 16 runs the same program as this application's own process 15 and is left out too;
    // 18 is in no menu.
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
    session.setOwnProcessId(15);
  }
};

TEST_F(RunningApplicationsTest, OnlyMenuApplicationsOfTheUserAreQuittableNeverTheSessionOrThisApplication) {
  // Results come sorted by process id, so 19 comes before 900.
  EXPECT_EQ(running_applications::quittable(session),
            (std::vector<RunningApplication>{{19, "Text Editor"}, {900, "Text Editor"}}));
}

TEST_F(RunningApplicationsTest, ExcludesLaunchersInterpretersAndTheSessionByFileName) {
  // Versioned interpreter names such as python3.11 and perl5.36 are excluded, as well as the bare
  // names.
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
    EXPECT_TRUE(running_applications::isExcludedProgram(name)) << name;
  }
  // Names that merely start with an excluded name, such as bashful or systemd-something-else, are
  // not excluded.
  for (const auto* name : {"gedit", "firefox-esr", "dolphin", "shotwell", "systemd-something-else", "bashful"}) {
    EXPECT_FALSE(running_applications::isExcludedProgram(name)) << name;
  }
}

TEST_F(RunningApplicationsTest, QuitSignalsOnlyAProcessThatIsStillThatApplication) {
  EXPECT_TRUE(running_applications::quit(session, {900, "Text Editor"}));
  EXPECT_EQ(session.terminated(), (std::vector<UserProcess>{{900, "/usr/bin/gedit"}}));

  // Not quittable, no longer running, or since reused by another program: nothing is sent.
  EXPECT_FALSE(running_applications::quit(session, {13, "GNOME Shell"}));
  EXPECT_FALSE(running_applications::quit(session, {15, "Morvantide"}));
  EXPECT_FALSE(running_applications::quit(session, {901, "Text Editor"}));
  // Process 12 is running, but as Python, not as the editor it is asked to quit.
  EXPECT_FALSE(running_applications::quit(session, {12, "Text Editor"}));
  session.setProcesses({{900, "/usr/bin/not-in-the-menus"}});
  EXPECT_FALSE(running_applications::quit(session, {900, "Text Editor"}));
  // The editor ended and a later editor was given its identifier: that one was never offered.
  session.setProcesses({{900, "/usr/bin/gedit", 5000}});
  EXPECT_FALSE(running_applications::quit(session, {900, "Text Editor", 4000}));
  EXPECT_EQ(session.terminated().size(), 1u);
  // The listing now offers the new process with its own value, which quit would accept.
  EXPECT_EQ(running_applications::quittable(session), (std::vector<RunningApplication>{{900, "Text Editor", 5000}}));
}

}  // namespace
}  // namespace morvantide::services
