#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// Parsers of what the package tools and the service manager print about installed software. Each
// takes the command's whole standard output and never fails: what it cannot read is left out.
namespace morvantide::services::software_tool_output {

// `dpkg-query -S PATH...`: the package that ships each path named, by path (the first package
// where several share one; diversion lines are passed over).
std::map<std::string, std::string, std::less<>> parseDpkgOwners(std::string_view output);

// One installed package as `dpkg-query -W -f '${binary:Package}\t${Installed-Size}\t${Architecture}\n'`
// prints it.
struct DpkgPackage {
  // Installed-Size, given in KiB.
  std::optional<std::int64_t> installedBytes;
  // "amd64", "arm64", "all", ...
  std::string architecture;

  bool operator==(const DpkgPackage&) const = default;
};
// The packages of such output, by name (with its ":arch" qualifier where dpkg prints one).
std::map<std::string, DpkgPackage, std::less<>> parseDpkgPackages(std::string_view output);

// `flatpak info --show-ref --show-size --show-location ID`: one line of the ref
// ("app/ID/ARCH/BRANCH"), the installed size in bytes and the deployed folder.
struct FlatpakDeploy {
  std::string architecture;
  std::int64_t installedBytes = 0;
  std::string location;

  bool operator==(const FlatpakDeploy&) const = default;
};
std::optional<FlatpakDeploy> parseFlatpakInfo(std::string_view output);

// One row of `systemctl list-unit-files --no-legend`: the unit and its enablement state.
struct UnitFileState {
  std::string unit;
  std::string state;

  bool operator==(const UnitFileState&) const = default;
};
std::vector<UnitFileState> parseUnitFiles(std::string_view output);

// One unit as `systemctl show --property=Id,Description UNIT...` prints it: "KEY=VALUE" lines,
// each unit's apart from the next by an empty line, in the order the units were named.
struct UnitDescription {
  std::string id;
  std::string description;

  bool operator==(const UnitDescription&) const = default;
};
std::vector<UnitDescription> parseUnitDescriptions(std::string_view output);

}  // namespace morvantide::services::software_tool_output
