/*
 * Checks the privacy pane helpers: the fixed list of categories, which desktop settings page each
 * category maps to for a given list of desktop names, the commands built to open that page from
 * what a desktop session has installed, and how openPage falls back from the service-manager
 * command to the direct one. The category() helper looks up rows by title for every test.
 * FakeDesktopSession stages programs and desktop entries for openCommands, and
 * ScriptedCommandRunner scripts process outcomes for openPage and records every command line it
 * was asked to run.
 */
#include "ui/system/privacy_panes.h"

#include <gtest/gtest.h>

#include "platform/testing/fake_desktop_session.h"
#include "platform/testing/scripted_command_runner.h"

namespace morvantide::ui::privacy_panes {
namespace {

using Strings = std::vector<std::string>;

// Returns the row whose title matches exactly and throws out_of_range carrying the title when none
// does, so a misspelled title stops the test instead of comparing against some default.
const Category& category(std::string_view title) {
  for (const auto& row : categories()) {
    if (row.title == title) return row;
  }
  throw std::out_of_range(std::string(title));
}

// What a Linux desktop grants sandboxed applications, and no other system's permissions.
TEST(PrivacyPanes, TheCategoriesAreWhatTheDesktopGrantsSandboxedApplications) {
  // Titles are gathered in the order categories() yields them, so the comparison checks their
  // order as well as which ones there are.
  std::vector<std::string_view> titles;
  for (const auto& row : categories()) titles.push_back(row.title);
  EXPECT_EQ(titles, (std::vector<std::string_view>{"Camera", "Microphone", "Screen Sharing", "Location",
                                                   "Notifications", "Background Apps", "Files and Folders"}));
}

TEST(PrivacyPanes, EachDesktopOpensOnlyThePagesItHas) {
  struct Case {
    Strings desktops;
    std::string_view title;
    std::optional<SettingsPage> page;
  };
  // Builds the expected GNOME page for a panel by matching the characters after "gnome-" against
  // the panel name: for "camera", substr(6, 6) of "gnome-camera-panel.desktop" is "camera", giving
  // gnome-control-center with argument "camera" and that entry. A panel matching no entry yields a
  // default SettingsPage.
  const auto gnome = [](std::string_view panel) {
    for (const std::string_view id : {"gnome-camera-panel.desktop", "gnome-microphone-panel.desktop",
                                      "gnome-location-panel.desktop", "gnome-notifications-panel.desktop",
                                      "gnome-applications-panel.desktop"}) {
      // Each panel is installed with its gnome-PANEL-panel.desktop entry.
      if (id.substr(6, panel.size()) == panel) return SettingsPage{"gnome-control-center", {panel}, id};
    }
    return SettingsPage{};
  };
  // KDE System Settings' flatpak module, which the cases expect for Microphone and for Files and
  // Folders.
  const SettingsPage kdeFlatpak{"systemsettings", {"kcm_flatpak"}, "kcm_flatpak.desktop"};
  // The desktop lists mirror a colon-separated desktop setting split into names: "ubuntu" before
  // "GNOME" and a lowercase "gnome" must still reach the GNOME pages. XFCE, an empty list and the
  // KDE categories without a module all expect no page.
  const Case cases[] = {
      {{"GNOME"}, "Camera", gnome("camera")},
      {{"ubuntu", "GNOME"}, "Camera", gnome("camera")},
      {{"gnome"}, "Camera", gnome("camera")},
      {{"GNOME"}, "Microphone", gnome("microphone")},
      {{"GNOME"}, "Location", gnome("location")},
      {{"GNOME"}, "Notifications", gnome("notifications")},
      // GNOME Settings' Applications page holds each sandboxed app's other permissions.
      {{"GNOME"}, "Screen Sharing", gnome("applications")},
      {{"GNOME"}, "Background Apps", gnome("applications")},
      {{"GNOME"}, "Files and Folders", gnome("applications")},
      {{"KDE"}, "Microphone", kdeFlatpak},
      {{"KDE"}, "Files and Folders", kdeFlatpak},
      {{"KDE"}, "Notifications", SettingsPage{"systemsettings", {"kcm_notifications"}, "kcm_notifications.desktop"}},
      {{"KDE"}, "Location", std::nullopt},
      {{"KDE"}, "Screen Sharing", std::nullopt},
      {{"XFCE"}, "Camera", std::nullopt},
      {{}, "Camera", std::nullopt},
  };
  for (const auto& [desktops, title, page] : cases) {
    // A vector of strings isn't streamed here, so the failure message names the title and only the
    // count of desktops.
    EXPECT_EQ(settingsPage(category(title), desktops), page) << title << " on " << desktops.size() << " desktops";
  }
}

TEST(PrivacyPanes, APageOpensOnlyWhenAllOfItIsInstalledThroughTheServiceManagerWhereThereIsOne) {
  // The GNOME session has the control center program and only the camera panel's entry, and no
  // systemd-run yet, so the service command is absent and the direct command uses the full path
  // addProgram registered.
  platform::testing::FakeDesktopSession session;
  session.setCurrentDesktops({"GNOME"});
  session.addProgram("gnome-control-center", "/usr/bin/gnome-control-center");
  session.addDesktopEntry("gnome-camera-panel.desktop");
  const platform::CommandLine direct{"/usr/bin/gnome-control-center", {"camera"}};
  EXPECT_EQ(openCommands(category("Camera"), session), (OpenCommands{direct, std::nullopt}));

  // Once systemd-run is present, the second command wraps the direct one after "--", run with
  // --user, --no-block, --collect and --quiet.
  session.addProgram("systemd-run", "/usr/bin/systemd-run");
  EXPECT_EQ(openCommands(category("Camera"), session),
            (OpenCommands{direct, platform::CommandLine{"/usr/bin/systemd-run",
                                                        {"--user", "--no-block", "--collect", "--quiet", "--",
                                                         "/usr/bin/gnome-control-center", "camera"}}}));
  // The microphone's page is not installed; a category without a page has none to open.
  EXPECT_FALSE(openCommands(category("Microphone"), session));
  // Background Apps maps to the applications panel, whose desktop entry was never added, so it has
  // no commands either.
  EXPECT_FALSE(openCommands(category("Background Apps"), session));

  // This session has systemd-run and the flatpak module's entry but no systemsettings program, so
  // Camera opens nothing.
  platform::testing::FakeDesktopSession kde;
  kde.setCurrentDesktops({"KDE"});
  kde.addProgram("systemd-run", "/usr/bin/systemd-run");
  kde.addDesktopEntry("kcm_flatpak.desktop");
  EXPECT_FALSE(openCommands(category("Camera"), kde)) << "System Settings is not installed";
}

// Without a user service manager systemd-run fails ("Failed to connect to bus: No medium found"),
// and the page did not open although its program was there to start.
TEST(PrivacyPanes, APageTheServiceManagerCannotStartIsStartedOnItsOwn) {
  const platform::CommandLine service{"/usr/bin/systemd-run", {"--user", "--", "/usr/bin/settings", "camera"}};
  const platform::CommandLine direct{"/usr/bin/settings", {"camera"}};
  using Outcome = std::optional<platform::ProcessOutcome>;
  // One row per case: whether a service command exists, the scripted outcome of each command,
  // where nullopt means the runner could not start it, whether the direct command should be run,
  // and whether the page should count as opened.
  const struct {
    const char* what;
    bool hasService;
    Outcome service;
    Outcome direct;
    bool startedDirectly;
    bool opened;
  } cases[] = {
      {"the service manager starts it", true, platform::ProcessOutcome{0, ""}, std::nullopt, false, true},
      {"no user manager", true, platform::ProcessOutcome{1, "Failed to connect to bus\n"},
       platform::ProcessOutcome{}, true, true},
      {"systemd-run cannot start", true, std::nullopt, platform::ProcessOutcome{}, true, true},
      {"no systemd-run", false, std::nullopt, platform::ProcessOutcome{}, true, true},
      {"neither way", true, platform::ProcessOutcome{1, ""}, std::nullopt, true, false},
  };
  for (const auto& c : cases) {
    // A fresh runner for each case keeps recorded command lines from one case out of the next.
    platform::testing::ScriptedCommandRunner runner;
    runner.script(service, c.service);
    runner.script(direct, c.direct);
    const OpenCommands commands{direct, c.hasService ? std::optional(service) : std::nullopt};
    EXPECT_EQ(openPage(commands, runner), c.opened) << c.what;
    // The service command, when there is one, is always tried first. The direct command follows
    // when the service command exited non-zero, could not start, or was absent. In "neither way"
    // the service exits 1 and the direct command cannot start, so nothing opens.
    std::vector<Strings> expected;
    if (c.hasService) expected.push_back({"/usr/bin/systemd-run", "--user", "--", "/usr/bin/settings", "camera"});
    if (c.startedDirectly) expected.push_back({"/usr/bin/settings", "camera"});
    EXPECT_EQ(runner.commandLines(), expected) << c.what;
  }
  // The note names the category by its title.
  EXPECT_EQ(openFailureNote("Camera"), "The settings page for Camera could not be opened.");
}

}  // namespace
}  // namespace morvantide::ui::privacy_panes
