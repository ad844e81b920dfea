/*
 * Builds the two DesktopLocations layouts. macOS only stores the two folders it is given.
 * linuxDesktop takes the desktop folders of the Linux location profile, each a base folder plus a
 * relative path, and joins them to the base folders the environment reports. Lists are filled in
 * search order, first match winning, and system directories are added in the order the environment
 * returns them.
 */
#include "engine/common/desktop_locations.h"

#include "engine/common/location_profile.h"
#include "platform/freedesktop/desktop_entry.h"

namespace morvantide::engine {
namespace {

namespace fs = std::filesystem;

}  // namespace

DesktopLocations DesktopLocations::macOS(const fs::path& applications, const fs::path& systemLibrary) {
  DesktopLocations locations;
  locations.layout = Layout::macOS;
  locations.applications = applications;
  locations.systemLibrary = systemLibrary;
  return locations;
}

DesktopLocations DesktopLocations::linuxDesktop(const platform::Environment& env) {
  // Dereferenced without a check: the Linux layout must provide desktop folders.
  const DesktopFolders& folders = *linuxLayout().desktopFolders;
  const fs::path home = env.homeDirectory();
  // The user's base folders as the environment gives them.
  const auto place = [&](const Location& location) {
    switch (location.base) {
      case BaseFolder::root: return fs::path("/") / location.path;
      case BaseFolder::cache: return env.cacheHome() / location.path;
      case BaseFolder::config: return env.configHome() / location.path;
      case BaseFolder::data: return env.dataHome() / location.path;
      case BaseFolder::state: return env.stateHome() / location.path;
      // The home base, and any base not listed above, resolves against the home directory.
      default: return home / location.path;
    }
  };
  DesktopLocations locations;
  locations.layout = Layout::linuxDesktop;
  // The user's own data folder comes first, so its entries win over those in each system data
  // directory.
  locations.applicationFolders = {place(folders.applications)};
  for (const auto& folder : env.dataDirectories()) locations.applicationFolders.push_back(folder / folders.applications.path);
  locations.userAutostart = place(folders.autostart);
  for (const auto& folder : env.configDirectories()) locations.systemAutostart.push_back(folder / folders.autostart.path);
  locations.userUnits = place(folders.units);
  locations.userDataUnits = place(folders.installedUnits);
  locations.systemUnits = place(folders.systemUnits);
  // The relative path of the installed-units folder is reused below every config, runtime and data
  // directory.
  const auto& below = folders.installedUnits.path;
  // With config dirs [/etc/xdg] and data dirs [/usr/share], the order is: user units,
  // /etc/xdg/below, admin units, runtime/below, runtime units, user data units, /usr/share/below,
  // then the vendor folders.
  locations.unitFolders = {locations.userUnits};
  for (const auto& folder : env.configDirectories()) locations.unitFolders.push_back(folder / below);
  locations.unitFolders.push_back(place(folders.adminUserUnits));
  // Skipped when the environment has no runtime directory.
  if (const auto runtime = env.runtimeDirectory()) locations.unitFolders.push_back(*runtime / below);
  locations.unitFolders.push_back(place(folders.runtimeUserUnits));
  locations.unitFolders.push_back(locations.userDataUnits);
  for (const auto& folder : env.dataDirectories()) locations.unitFolders.push_back(folder / below);
  for (const auto& vendor : folders.vendorUserUnits) locations.unitFolders.push_back(place(vendor));
  locations.userFlatpak = place(folders.flatpak);
  locations.flatpakAppData = place(folders.flatpakApps);
  // The labels and their order are how the uninstaller lists the leftover folders.
  locations.traceFolders = {{"Cache", env.cacheHome()},
                            {"Settings", env.configHome()},
                            {"Data", env.dataHome()},
                            {"State", env.stateHome()}};
  locations.searchPath = env.searchPath();
  locations.currentDesktops = env.currentDesktops();
  locations.localeKeys = platform::localeKeys(env.messagesLocale());
  return locations;
}

}  // namespace morvantide::engine
