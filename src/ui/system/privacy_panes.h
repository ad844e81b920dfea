#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/command_runner.h"
#include "platform/desktop_session.h"

// The Privacy screen's shortcuts: its fixed nine categories, and for each the desktop's own
// settings page for it where the desktop has one. GNOME Settings has pages for the camera and the
// microphone, and its Applications page holds the permissions of sandboxed (Flatpak) apps:
// screenshots and access to files. KDE's System Settings has the page of those permissions,
// which covers the camera, the microphone and access to files. Accessibility, automation,
// contacts and calendars have no page on a Linux desktop.
namespace morvantide::ui::privacy_panes {

struct Category {
  std::string_view title;
  std::string_view systemImage;
  // The name of the macOS settings pane of the category.
  std::string_view urlSuffix;
};

// The nine categories in display order, Camera first and Full Disk Access last.
std::span<const Category> categories();

// A settings page: the program that shows it, its arguments, and the desktop entry whose
// presence says that the page is installed.
struct SettingsPage {
  std::string_view program;
  std::vector<std::string_view> arguments;
  std::string_view desktopFileId;

  bool operator==(const SettingsPage&) const = default;
};

// The page of `category` on a desktop of these names ($XDG_CURRENT_DESKTOP, compared without
// letter case), the first desktop that has one deciding; none where no desktop has one.
std::optional<SettingsPage> settingsPage(const Category& category, const std::vector<std::string>& desktops);

// The command that opens the category's page in `session`, or none when the page is not there:
// no such page on this desktop, its program or its entry is not installed, or there is no
// systemd-run. The page's program runs as a service of the user's own service manager, so that
// it outlives this application and no window of it waits for the page to close.
std::optional<platform::CommandLine> openCommand(const Category& category, const platform::DesktopSession& session);

// What the screen says of the categories without a page, named by their titles in display order:
// "Your desktop has no settings page for Contacts or Calendars."; empty for none.
std::string unavailableNote(const std::vector<std::string_view>& titles);

}  // namespace morvantide::ui::privacy_panes
