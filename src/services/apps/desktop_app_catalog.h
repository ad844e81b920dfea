#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "engine/common/desktop_locations.h"
#include "platform/command_runner.h"
#include "platform/environment.h"
#include "platform/file_system.h"
#include "platform/machine_facts.h"
#include "services/apps/installed_app.h"

namespace morvantide::services {

// The applications of a Linux desktop as the App Uninstaller lists them: the desktop entries of
// the application folders, the first of each desktop-file id, of type Application and neither
// hidden nor kept out of menus. For each it finds the program its Exec line starts (on $PATH),
// who installed it (a Debian package through dpkg-query, named by the package of its program, a
// Flatpak through flatpak, an AppImage, the user's own program, or the system by other means),
// what the uninstall moves of a user's own (its program, or the folder under the home that holds
// the application alone), its size where that can be known, the architecture and the last use of
// its program, and the names its leftovers may carry.
class DesktopAppCatalog {
 public:
  // Whether the uninstall may move a folder at all, as its gate judges it.
  using MayMove = std::function<bool(const std::filesystem::path& folder)>;

  // Without `mayMove`, no application is taken for a folder of its own.
  DesktopAppCatalog(const platform::FileSystem& fs, const platform::Environment& env,
                    const platform::CommandRunner& runner, const platform::MachineFacts& facts,
                    const engine::DesktopLocations& locations, MayMove mayMove = {})
      : fs_(fs), env_(env), runner_(runner), facts_(facts), locations_(locations), mayMove_(std::move(mayMove)) {}

  // The applications, in the order of the folders and their listings. The package tools run once
  // each for all entries; a Flatpak is asked about once; a program file is read (to tell its
  // architecture, or that it is an AppImage) only where its access date can be put back after.
  std::vector<InstalledApp> applications() const;

  // The program an Exec line (field codes taken out) starts: its first argument, or with "env"
  // first, the first after the variables it sets; none when there is none.
  static std::optional<std::string> programOf(const std::vector<std::string>& exec);

  // A name as a program or folder is called, without its version, its architecture and its
  // ".AppImage" or ".sh" ending, in lower-case letters and digits: "Sketch-2.1-x86_64.AppImage"
  // and "sketch" both give "sketch", "intellij-idea-ultimate" and "IntelliJ IDEA Ultimate" both
  // "intellijideaultimate".
  static std::string plainName(std::string_view name);

 private:
  struct Candidate;

  std::optional<std::filesystem::path> findProgram(const std::string& program) const;
  void describeFlatpak(const Candidate& candidate, InstalledApp& app) const;
  void describeProgram(const Candidate& candidate, const std::vector<Candidate>& all, InstalledApp& app) const;
  std::optional<std::filesystem::path> applicationFolder(const Candidate& candidate,
                                                         const std::vector<Candidate>& all) const;
  bool isAppImage(const std::filesystem::path& program, const platform::FileStatus& status) const;
  AppArchitecture readArchitecture(const std::filesystem::path& program,
                                                 const platform::FileStatus& status) const;
  std::optional<platform::SystemTime> lastUse(const std::filesystem::path& program) const;
  void readIcon(const std::string& icon, InstalledApp& app) const;

  const platform::FileSystem& fs_;
  const platform::Environment& env_;
  const platform::CommandRunner& runner_;
  const platform::MachineFacts& facts_;
  const engine::DesktopLocations& locations_;
  MayMove mayMove_;
};

}  // namespace morvantide::services
