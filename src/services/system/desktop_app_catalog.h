#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "engine/common/desktop_locations.h"
#include "platform/command_runner.h"
#include "platform/environment.h"
#include "platform/file_system.h"
#include "platform/machine_facts.h"
#include "services/system/app_inventory.h"

namespace morvantide::services {

// The applications of a Linux desktop as the App Uninstaller lists them: the desktop entries of
// the application folders, the first of each desktop-file id, of type Application and neither
// hidden nor kept out of menus. For each it finds the program its Exec line starts (on $PATH),
// who installed it (a Debian package through dpkg-query, a Flatpak through flatpak, an AppImage,
// the user's own program, or the system by other means), its size where that can be known, the
// architecture and the last use of its program, and the names its leftovers may carry.
class DesktopAppCatalog {
 public:
  using InstalledApp = AppInventory::InstalledApp;

  DesktopAppCatalog(const platform::FileSystem& fs, const platform::Environment& env,
                    const platform::CommandRunner& runner, const platform::MachineFacts& facts,
                    const engine::DesktopLocations& locations)
      : fs_(fs), env_(env), runner_(runner), facts_(facts), locations_(locations) {}

  // The applications, in the order of the folders and their listings. The package tools run once
  // each for all entries; a Flatpak is asked about once; a program file is read (to tell its
  // architecture, or that it is an AppImage) only where its access date can be put back after.
  std::vector<InstalledApp> applications() const;

  // The program an Exec line (field codes taken out) starts: its first argument, or with "env"
  // first, the first after the variables it sets; none when there is none.
  static std::optional<std::string> programOf(const std::vector<std::string>& exec);

 private:
  struct Candidate;

  std::optional<std::filesystem::path> findProgram(const std::string& program) const;
  void describeFlatpak(const Candidate& candidate, InstalledApp& app) const;
  void describeProgram(const Candidate& candidate, InstalledApp& app) const;
  bool isAppImage(const std::filesystem::path& program, const platform::FileStatus& status) const;
  AppInventory::AppArchitecture readArchitecture(const std::filesystem::path& program,
                                                 const platform::FileStatus& status) const;
  std::optional<platform::SystemTime> lastUse(const std::filesystem::path& program) const;
  void readIcon(const std::string& icon, InstalledApp& app) const;

  const platform::FileSystem& fs_;
  const platform::Environment& env_;
  const platform::CommandRunner& runner_;
  const platform::MachineFacts& facts_;
  const engine::DesktopLocations& locations_;
};

}  // namespace morvantide::services
