#include "ui/system/privacy_panes.h"

#include <gtest/gtest.h>

#include "platform/testing/fake_desktop_session.h"

namespace morvantide::ui::privacy_panes {
namespace {

using Strings = std::vector<std::string>;

const Category& category(std::string_view title) {
  for (const auto& row : categories()) {
    if (row.title == title) return row;
  }
  throw std::out_of_range(std::string(title));
}

// What a Linux desktop grants sandboxed applications, and no other system's permissions.
TEST(PrivacyPanes, TheCategoriesAreWhatTheDesktopGrantsSandboxedApplications) {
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
  const auto gnome = [](std::string_view panel) {
    for (const std::string_view id : {"gnome-camera-panel.desktop", "gnome-microphone-panel.desktop",
                                      "gnome-location-panel.desktop", "gnome-notifications-panel.desktop",
                                      "gnome-applications-panel.desktop"}) {
      // Each panel is installed with its gnome-PANEL-panel.desktop entry.
      if (id.substr(6, panel.size()) == panel) return SettingsPage{"gnome-control-center", {panel}, id};
    }
    return SettingsPage{};
  };
  const SettingsPage kdeFlatpak{"systemsettings", {"kcm_flatpak"}, "kcm_flatpak.desktop"};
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
    EXPECT_EQ(settingsPage(category(title), desktops), page) << title << " on " << desktops.size() << " desktops";
  }
}

TEST(PrivacyPanes, APageOpensThroughTheServiceManagerOnlyWhenAllOfItIsInstalled) {
  platform::testing::FakeDesktopSession session;
  session.setCurrentDesktops({"GNOME"});
  session.addProgram("gnome-control-center", "/usr/bin/gnome-control-center");
  session.addDesktopEntry("gnome-camera-panel.desktop");
  // Without systemd-run nothing could open it without holding this application up.
  EXPECT_FALSE(openCommand(category("Camera"), session));

  session.addProgram("systemd-run", "/usr/bin/systemd-run");
  EXPECT_EQ(openCommand(category("Camera"), session),
            (platform::CommandLine{
                "/usr/bin/systemd-run",
                {"--user", "--no-block", "--collect", "--quiet", "--", "/usr/bin/gnome-control-center", "camera"}}));
  // The microphone's page is not installed; a category without a page has none to open.
  EXPECT_FALSE(openCommand(category("Microphone"), session));
  EXPECT_FALSE(openCommand(category("Background Apps"), session));

  platform::testing::FakeDesktopSession kde;
  kde.setCurrentDesktops({"KDE"});
  kde.addProgram("systemd-run", "/usr/bin/systemd-run");
  kde.addDesktopEntry("kcm_flatpak.desktop");
  EXPECT_FALSE(openCommand(category("Camera"), kde)) << "System Settings is not installed";
}

// A page that did not open is told with systemd-run's own reason.
TEST(PrivacyPanes, APageThatDidNotOpenIsToldWithTheReason) {
  const std::pair<std::optional<platform::ProcessOutcome>, std::string> cases[] = {
      {platform::ProcessOutcome{1, "Failed to connect to bus: No medium found\n"},
       "The settings page for Camera could not be opened: Failed to connect to bus: No medium found."},
      {platform::ProcessOutcome{1, "Running as unit: x\nJob failed. See journal.\n\n"},
       "The settings page for Camera could not be opened: Job failed. See journal."},
      {platform::ProcessOutcome{1, ""}, "The settings page for Camera could not be opened."},
      {platform::ProcessOutcome{1, "\xff\xfe\n"}, "The settings page for Camera could not be opened."},
      {std::nullopt, "The settings page for Camera could not be opened: systemd-run could not be started."},
  };
  for (const auto& [outcome, note] : cases) EXPECT_EQ(openFailureNote("Camera", outcome), note);
}

}  // namespace
}  // namespace morvantide::ui::privacy_panes
