#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "platform/environment.h"

namespace morvantide::engine {

// Where the desktop keeps its applications and what starts at login, and the tools that tell
// whose an application is: the one place that names these folders. Two layouts: a Mac's
// (application bundles in /Applications, launch agents in Library folders), which the tests
// written for it keep, and a Linux desktop's (desktop entries, autostart entries, systemd user
// units), which the application uses.
struct DesktopLocations {
  enum class Layout { macOS, linuxDesktop };

  // A folder whose entries named after an application are its leftovers, and how the uninstaller
  // calls them.
  struct TraceFolder {
    std::string label;
    std::filesystem::path folder;

    bool operator==(const TraceFolder&) const = default;
  };

  Layout layout = Layout::linuxDesktop;

  // A Mac's: the applications folder, and the system's Library with its LaunchAgents and
  // LaunchDaemons.
  std::filesystem::path applications;
  std::filesystem::path systemLibrary;

  // A Linux desktop's application folders, the one that wins first: $XDG_DATA_HOME/applications,
  // then each $XDG_DATA_DIRS/applications (Flatpak's exports among them).
  std::vector<std::filesystem::path> applicationFolders;
  // The user's autostart folder ($XDG_CONFIG_HOME/autostart), and the system's
  // ($XDG_CONFIG_DIRS/autostart), whose entries the user's entries of the same name override.
  std::filesystem::path userAutostart;
  std::vector<std::filesystem::path> systemAutostart;
  // The user's own systemd units (those the user writes, and those programs install for the user
  // in $XDG_DATA_HOME/systemd/user), and the system's, which are only read.
  std::filesystem::path userUnits;
  std::filesystem::path userDataUnits;
  std::filesystem::path systemUnits;
  // Every folder the user's service manager loads units from, in its order (a unit's file is the
  // first found): the user's, each $XDG_CONFIG_DIRS, /etc, the runtime ones, the user's installed
  // ones, each $XDG_DATA_DIRS, then /usr/local/lib and /usr/lib.
  std::vector<std::filesystem::path> unitFolders;
  // The user's Flatpak installation ($XDG_DATA_HOME/flatpak); a Flatpak's exported entry lies in
  // INSTALLATION/exports/share/applications, its files in INSTALLATION/app/ID.
  std::filesystem::path userFlatpak;
  // Where a Flatpak keeps its own XDG folders: ~/.var/app/ID.
  std::filesystem::path flatpakAppData;
  // The base folders searched for leftovers, in the order the uninstaller lists them.
  std::vector<TraceFolder> traceFolders;
  // The program folders of $PATH, where an entry's program is looked for.
  std::vector<std::filesystem::path> searchPath;
  // The current desktop's names, which autostart entries may name.
  std::vector<std::string> currentDesktops;
  // The locale keys of the user's language, best first, for the names of entries.
  std::vector<std::string> localeKeys;

  // The tools asked whose an application is and which units start, by absolute path.
  std::filesystem::path dpkgQuery = "/usr/bin/dpkg-query";
  std::filesystem::path flatpak = "/usr/bin/flatpak";
  std::filesystem::path systemctl = "/usr/bin/systemctl";

  // A Mac's layout with these two folders.
  static DesktopLocations macOS(const std::filesystem::path& applications, const std::filesystem::path& systemLibrary);
  // The Linux layout for the user and session `env` describes.
  static DesktopLocations linuxDesktop(const platform::Environment& env);
};

}  // namespace morvantide::engine
