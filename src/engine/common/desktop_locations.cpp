#include "engine/common/desktop_locations.h"

#include "platform/desktop_entry.h"
#include "platform/desktop_files.h"

namespace morvantide::engine {
namespace {

namespace fs = std::filesystem;

// The browsers whose profiles live in the settings and data folders, by folder name.
constexpr const char* kBrowserFolders[] = {"google-chrome", "google-chrome-beta", "chromium",  "BraveSoftware",
                                           "microsoft-edge", "vivaldi",           "opera",     "epiphany"};
// The same browsers as Flatpaks: all of ~/.var/app/ID is the profile.
constexpr const char* kBrowserFlatpaks[] = {"org.mozilla.firefox", "com.google.Chrome", "org.chromium.Chromium",
                                            "com.brave.Browser",   "com.microsoft.Edge", "com.vivaldi.Vivaldi",
                                            "com.opera.Opera",     "org.gnome.Epiphany"};
// The folders the application keeps its own settings, history and cache in.
constexpr const char* kOwnFolder = "morvantide";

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
  locations.systemUnits = "/etc/systemd/system";
  locations.userFlatpak = env.dataHome() / "flatpak";
  locations.flatpakAppData = home / ".var/app";
  locations.traceFolders = {{"Cache", env.cacheHome()},
                            {"Settings", env.configHome()},
                            {"Data", env.dataHome()},
                            {"State", env.stateHome()}};
  auto& never = locations.neverTraces;
  never = {env.dataHome() / "keyrings", env.dataHome() / "kwalletd", home / ".kde/share/apps/kwallet",
           home / ".kde4/share/apps/kwallet", home / ".gnupg", home / ".ssh", home / ".password-store",
           home / ".mozilla", env.dataHome() / "Trash"};
  for (const auto* browser : kBrowserFolders) {
    for (const auto& base : {env.configHome(), env.dataHome(), env.cacheHome()}) never.push_back(base / browser);
  }
  for (const auto* browser : kBrowserFlatpaks) never.push_back(locations.flatpakAppData / browser);
  for (const auto& base : {env.configHome(), env.dataHome(), env.cacheHome(), env.stateHome()}) {
    never.push_back(base / kOwnFolder);
  }
  locations.searchPath = env.searchPath();
  locations.currentDesktops = env.currentDesktops();
  locations.localeKeys = platform::localeKeys(env.messagesLocale());
  return locations;
}

}  // namespace morvantide::engine
