#include "services/parsers/software_tool_output.h"

#include "services/parsers/text_fields.h"

namespace morvantide::services::software_tool_output {
namespace {

// The tab-separated columns of a line, empty ones kept: a field dpkg has no value for is empty.
std::vector<std::string_view> columns(std::string_view line) {
  std::vector<std::string_view> result;
  for (;;) {
    const auto tab = line.find('\t');
    result.push_back(line.substr(0, tab));
    if (tab == std::string_view::npos) return result;
    line.remove_prefix(tab + 1);
  }
}

}  // namespace

std::map<std::string, std::string, std::less<>> parseDpkgOwners(std::string_view output) {
  std::map<std::string, std::string, std::less<>> owners;
  for (const auto line : text::lines(output)) {
    // "diversion by dash from: /bin/sh" names no owner.
    if (line.starts_with("diversion by ") || line.starts_with("local diversion ")) continue;
    // "gimp, gimp-data: /usr/share/x", "libc6:amd64: /lib/x": the path is absolute, and a
    // package name holds no blank.
    const auto separator = line.find(": /");
    if (separator == std::string_view::npos) continue;
    const auto packages = line.substr(0, separator);
    const auto first = text::trim(packages.substr(0, packages.find(',')));
    if (first.empty() || first.find(' ') != std::string_view::npos) continue;
    const auto path = text::trim(line.substr(separator + 2), " \t\r");
    owners.emplace(std::string(path), std::string(first));
  }
  return owners;
}

std::map<std::string, DpkgPackage, std::less<>> parseDpkgPackages(std::string_view output) {
  std::map<std::string, DpkgPackage, std::less<>> packages;
  for (const auto line : text::lines(output)) {
    const auto fields = columns(text::trim(line, "\r"));
    if (text::trim(fields[0]).empty()) continue;
    DpkgPackage package;
    if (fields.size() > 1) {
      if (const auto kib = text::parseInt64(text::trim(fields[1])); kib && *kib >= 0 && *kib < (std::int64_t{1} << 50)) {
        package.installedBytes = *kib * 1024;
      }
    }
    if (fields.size() > 2) package.architecture = std::string(text::trim(fields[2]));
    packages.emplace(std::string(text::trim(fields[0])), std::move(package));
  }
  return packages;
}

std::optional<FlatpakDeploy> parseFlatpakInfo(std::string_view output) {
  const auto lines = text::lines(output);
  if (lines.empty()) return std::nullopt;
  const auto line = text::trim(lines.front(), " \t\r");
  const auto fields = text::fields(line);
  if (fields.size() < 3) return std::nullopt;
  // app/ID/ARCH/BRANCH
  const auto parts = text::fields(fields[0], "/");
  const auto size = text::parseInt64(fields[1]);
  if (parts.size() != 4 || parts[0] != "app" || !size || *size < 0) return std::nullopt;
  // The folder is the rest of the line, blanks in it kept.
  const auto location = line.substr(line.find(fields[2], fields[0].size() + fields[1].size()));
  return FlatpakDeploy{std::string(parts[2]), *size, std::string(location)};
}

std::vector<UnitFileState> parseUnitFiles(std::string_view output) {
  std::vector<UnitFileState> units;
  for (const auto line : text::lines(output)) {
    const auto fields = text::fields(text::trim(line, " \t\r"), " \t");
    // A legend ("UNIT FILE STATE ...", "3 unit files listed.") names no unit: a unit's name has
    // its type after a dot.
    if (fields.size() < 2 || fields[0].find('.') == std::string_view::npos) continue;
    units.push_back({std::string(fields[0]), std::string(fields[1])});
  }
  return units;
}

std::vector<UnitDescription> parseUnitDescriptions(std::string_view output) {
  std::vector<UnitDescription> units;
  bool inUnit = false;
  // The empty lines count here: they end one unit's properties.
  while (!output.empty()) {
    const auto end = output.find('\n');
    const auto trimmed = text::trim(output.substr(0, end), "\r");
    output.remove_prefix(end == std::string_view::npos ? output.size() : end + 1);
    if (trimmed.empty()) {
      inUnit = false;
      continue;
    }
    const auto equals = trimmed.find('=');
    if (equals == std::string_view::npos) continue;
    if (!inUnit) units.emplace_back();
    inUnit = true;
    const auto key = trimmed.substr(0, equals);
    const auto value = trimmed.substr(equals + 1);
    if (key == "Id") units.back().id = value;
    if (key == "Description") units.back().description = value;
  }
  return units;
}

}  // namespace morvantide::services::software_tool_output
