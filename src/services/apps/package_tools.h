#pragma once

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "engine/common/desktop_locations.h"
#include "platform/command_runner.h"
#include "services/parsers/software_tool_output.h"

namespace morvantide::services {

// Asks the package tools whose an application is: dpkg-query for the Debian packages, flatpak for
// the Flatpaks. Each question is one run of the tool by its absolute path with a fixed argument
// list; what comes from files (paths, names) only ever fills argument places that the tool reads
// as paths or names. A tool that is missing or fails answers nothing.
class PackageTools {
 public:
  PackageTools(const platform::CommandRunner& runner, const engine::DesktopLocations& locations)
      : runner_(runner), locations_(locations) {}

  // The package that ships each of the absolute `paths` that one ships, by path: one run of
  // `dpkg-query -S` for them all.
  std::map<std::filesystem::path, std::string> owners(const std::vector<std::filesystem::path>& paths) const;

  // The installed size and architecture of each of the `packages`: one run of `dpkg-query -W`.
  // A name that is no package name is not asked for.
  std::map<std::string, software_tool_output::DpkgPackage, std::less<>> packages(
      const std::vector<std::string>& packages) const;

  // What `flatpak info` says about the application `id` in the user's or the system's
  // installation; none for an id that is no Flatpak id.
  std::optional<software_tool_output::FlatpakDeploy> flatpak(const std::string& id, bool userInstallation) const;

  // Whether `name` can be a Debian package name, with an optional ":arch" qualifier.
  static bool isPackageName(std::string_view name);
  // Whether `id` can be a Flatpak application id (reverse DNS: at least two dot-separated parts of
  // letters, digits, '_' and '-').
  static bool isFlatpakId(std::string_view id);

 private:
  const platform::CommandRunner& runner_;
  const engine::DesktopLocations& locations_;
};

}  // namespace morvantide::services
