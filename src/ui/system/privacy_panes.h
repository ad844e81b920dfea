#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/command_runner.h"
#include "platform/desktop_session.h"

// The Privacy screen's shortcuts: what a Linux desktop grants sandboxed (Flatpak) applications
// through its portals, and for each the desktop's own settings page for it where the desktop has
// one. GNOME Settings has pages for the camera, the microphone, location services and
// notifications, and its Applications page holds each sandboxed app's other permissions: to take
// screenshots, to run in the background, and its access to files. KDE's System Settings has a
// page of the sandboxed apps' permissions, which covers the camera, the microphone and access to
// files, and one of notifications.
namespace morvantide::ui::privacy_panes {

struct Category {
  std::string_view title;
  std::string_view systemImage;
  // What the desktop grants, as the tables of the pages name it.
  std::string_view permission;
};

// The seven categories in display order: camera, microphone, screen sharing, location,
// notifications, running in the background, files.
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

// How a page is opened: as a service of the user's own service manager where there is systemd-run,
// so that it outlives this application and no window of it waits for the page to close; and the
// page's program started on its own, where that cannot be.
struct OpenCommands {
  platform::CommandLine direct;
  std::optional<platform::CommandLine> asService;

  bool operator==(const OpenCommands&) const = default;
};

// How to open the category's page in `session`, or none when the page is not there: no such page
// on this desktop, or its program or its entry is not installed.
std::optional<OpenCommands> openCommands(const Category& category, const platform::DesktopSession& session);

// Opens the page: through the service manager first, then, where that fails or there is none, by
// starting the program detached. Whether it started. Blocks until systemd-run has answered.
bool openPage(const OpenCommands& commands, const platform::CommandRunner& runner);

// What the screen says of the categories without a page, named by their titles in display order:
// "Your desktop has no settings page for Location or Screen Sharing."; empty for none.
std::string unavailableNote(const std::vector<std::string_view>& titles);

// What the screen says when the page of the category titled `title` could not be opened either way:
// "The settings page for Camera could not be opened."
std::string openFailureNote(std::string_view title);

}  // namespace morvantide::ui::privacy_panes
