#include "engine/common/desktop_locations.h"

#include "platform/desktop_entry.h"
#include "platform/desktop_files.h"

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
  DesktopLocations locations;
  locations.layout = Layout::linuxDesktop;
  const fs::path home = env.homeDirectory();
  locations.applicationFolders = platform::applicationFolders(env);
  locations.userAutostart = env.configHome() / "autostart";
  for (const auto& folder : env.configDirectories()) locations.systemAutostart.push_back(folder / "autostart");
  locations.userUnits = env.configHome() / "systemd/user";
  locations.userDataUnits = env.dataHome() / "systemd/user";
  locations.systemUnits = "/etc/systemd/system";
  locations.userFlatpak = env.dataHome() / "flatpak";
  locations.flatpakAppData = home / ".var/app";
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
