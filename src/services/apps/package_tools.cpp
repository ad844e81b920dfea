#include "services/apps/package_tools.h"

#include <algorithm>
#include <optional>

namespace morvantide::services {
namespace {

namespace fs = std::filesystem;

bool isLowerAlnum(char c) { return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'); }

// dpkg-query -S reads each argument as a shell pattern: a path holding "*", "?", "[" or "\" would
// otherwise name other files than itself.
std::string literalPattern(const std::string& path) {
  std::string pattern;
  for (const char c : path) {
    if (c == '*' || c == '?' || c == '[' || c == '\\') pattern.push_back('\\');
    pattern.push_back(c);
  }
  return pattern;
}

// The folders a merged /usr makes links to their /usr namesakes. dpkg records each file by the
// path its package ships it at, so /usr/bin/bash is known to it as /bin/bash.
constexpr std::string_view kMergedFolders[] = {"bin", "sbin", "lib", "lib32", "lib64", "libx32"};

// The other name of a file in one of the merged folders (/bin/x for /usr/bin/x and back); none
// for a file elsewhere.
std::optional<fs::path> mergedUsrAlias(const fs::path& path) {
  const auto text = path.string();
  for (const auto folder : kMergedFolders) {
    const std::string top = "/" + std::string(folder) + "/";
    if (text.starts_with("/usr" + top)) return text.substr(4);
    if (text.starts_with(top)) return "/usr" + text;
  }
  return std::nullopt;
}

}  // namespace

bool PackageTools::isPackageName(std::string_view name) {
  const auto colon = name.find(':');
  const auto package = name.substr(0, colon);
  if (package.size() < 2 || !isLowerAlnum(package.front())) return false;
  const bool packageOk = std::all_of(package.begin(), package.end(),
                                     [](char c) { return isLowerAlnum(c) || c == '+' || c == '-' || c == '.'; });
  if (!packageOk) return false;
  if (colon == std::string_view::npos) return true;
  const auto architecture = name.substr(colon + 1);
  return !architecture.empty() && std::all_of(architecture.begin(), architecture.end(),
                                              [](char c) { return isLowerAlnum(c) || c == '-'; });
}

bool PackageTools::isFlatpakId(std::string_view id) {
  if (id.empty() || id.front() == '-' || id.front() == '.' || id.back() == '.') return false;
  if (id.find('.') == std::string_view::npos || id.find("..") != std::string_view::npos) return false;
  return std::all_of(id.begin(), id.end(), [](char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' || c == '_' ||
           c == '-';
  });
}

std::map<fs::path, std::string> PackageTools::owners(const std::vector<fs::path>& paths) const {
  std::vector<std::string> arguments{"-S"};
  // Each path asked under its other name too, and the path it stands for.
  std::map<fs::path, fs::path> aliases;
  for (const auto& path : paths) {
    // Only absolute paths: anything else would be a substring search.
    if (!path.is_absolute()) continue;
    arguments.push_back(literalPattern(path.string()));
    if (auto alias = mergedUsrAlias(path)) {
      arguments.push_back(literalPattern(alias->string()));
      aliases.emplace(std::move(*alias), path);
    }
  }
  if (arguments.size() == 1) return {};
  const auto output = runner_.run({locations_.dpkgQuery, std::move(arguments)});
  if (!output) return {};
  std::map<fs::path, std::string> owners;
  for (auto& [path, package] : software_tool_output::parseDpkgOwners(*output)) {
    if (!isPackageName(package)) continue;
    if (const auto alias = aliases.find(path); alias != aliases.end()) owners.emplace(alias->second, package);
    owners.emplace(path, package);
  }
  return owners;
}

std::map<std::string, software_tool_output::DpkgPackage, std::less<>> PackageTools::packages(
    const std::vector<std::string>& packages) const {
  std::vector<std::string> arguments{"-W", "-f", "${binary:Package}\\t${Installed-Size}\\t${Architecture}\\n"};
  for (const auto& package : packages) {
    if (isPackageName(package)) arguments.push_back(package);
  }
  if (arguments.size() == 3) return {};
  const auto output = runner_.run({locations_.dpkgQuery, std::move(arguments)});
  if (!output) return {};
  return software_tool_output::parseDpkgPackages(*output);
}

std::optional<software_tool_output::FlatpakDeploy> PackageTools::flatpak(const std::string& id,
                                                                         bool userInstallation) const {
  if (!isFlatpakId(id)) return std::nullopt;
  const auto output = runner_.run({locations_.flatpak,
                                   {"info", userInstallation ? "--user" : "--system", "--show-ref", "--show-size",
                                    "--show-location", id}});
  if (!output) return std::nullopt;
  return software_tool_output::parseFlatpakInfo(*output);
}

}  // namespace morvantide::services
