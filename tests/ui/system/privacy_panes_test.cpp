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

TEST(PrivacyPanes, TheNineCategoriesInDisplayOrder) {
  const std::vector<std::tuple<std::string_view, std::string_view, std::string_view>> expected{
      {"Camera", "camera.fill", "Privacy_Camera"},
      {"Microphone", "mic.fill", "Privacy_Microphone"},
      {"Screen Recording", "rectangle.inset.filled.badge.record", "Privacy_ScreenCapture"},
      {"Accessibility", "figure.wave", "Privacy_Accessibility"},
      {"Automation", "gearshape.2.fill", "Privacy_Automation"},
      {"Contacts", "person.crop.circle.fill", "Privacy_Contacts"},
      {"Calendars", "calendar", "Privacy_Calendars"},
      {"Files and Folders", "folder.fill", "Privacy_FilesAndFolders"},
      {"Full Disk Access", "lock.rectangle.on.rectangle.fill", "Privacy_AllFiles"},
  };
  ASSERT_EQ(categories().size(), expected.size());
  for (std::size_t i = 0; i < expected.size(); ++i) {
    const auto& row = categories()[i];
    EXPECT_EQ(std::make_tuple(row.title, row.systemImage, row.urlSuffix), expected[i]);
  }
}

TEST(PrivacyPanes, EachDesktopOpensOnlyThePagesItHas) {
  struct Case {
    Strings desktops;
    std::string_view title;
    std::optional<SettingsPage> page;
  };
  const SettingsPage gnomeCamera{"gnome-control-center", {"camera"}, "gnome-camera-panel.desktop"};
  // GNOME Settings' Applications page holds each sandboxed app's permissions: taking screenshots
  // and its built-in access to files and to the whole file system.
  const SettingsPage gnomeApplications{"gnome-control-center", {"applications"}, "gnome-applications-panel.desktop"};
  const SettingsPage kdeFlatpak{"systemsettings", {"kcm_flatpak"}, "kcm_flatpak.desktop"};
  const Case cases[] = {
      {{"GNOME"}, "Camera", gnomeCamera},
      {{"ubuntu", "GNOME"}, "Camera", gnomeCamera},
      {{"gnome"}, "Camera", gnomeCamera},
      {{"GNOME"}, "Microphone", SettingsPage{"gnome-control-center", {"microphone"}, "gnome-microphone-panel.desktop"}},
      {{"GNOME"}, "Screen Recording", gnomeApplications},
      {{"GNOME"}, "Files and Folders", gnomeApplications},
      {{"GNOME"}, "Full Disk Access", gnomeApplications},
      {{"GNOME"}, "Accessibility", std::nullopt},
      {{"GNOME"}, "Automation", std::nullopt},
      {{"GNOME"}, "Contacts", std::nullopt},
      {{"GNOME"}, "Calendars", std::nullopt},
      {{"KDE"}, "Microphone", kdeFlatpak},
      {{"KDE"}, "Files and Folders", kdeFlatpak},
      {{"KDE"}, "Full Disk Access", kdeFlatpak},
      {{"KDE"}, "Contacts", std::nullopt},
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
  EXPECT_FALSE(openCommand(category("Automation"), session));

  platform::testing::FakeDesktopSession kde;
  kde.setCurrentDesktops({"KDE"});
  kde.addProgram("systemd-run", "/usr/bin/systemd-run");
  kde.addDesktopEntry("kcm_flatpak.desktop");
  EXPECT_FALSE(openCommand(category("Camera"), kde)) << "System Settings is not installed";
}

}  // namespace
}  // namespace morvantide::ui::privacy_panes
