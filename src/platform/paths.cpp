#include "platform/paths.h"

#include <cstdlib>
#include <memory>
#include <string_view>
#include <vector>

namespace morvantide::platform {

std::filesystem::path standardPath(const std::filesystem::path& path) {
  std::string text = path.string();
  if (text.empty() || text.front() != '/') {
    std::error_code ignored;
    text = (std::filesystem::current_path(ignored) / path).string();
  }
  std::vector<std::string_view> parts;
  std::string_view rest = text;
  while (!rest.empty()) {
    const auto slash = rest.find('/');
    const std::string_view part = rest.substr(0, slash);
    rest = slash == std::string_view::npos ? std::string_view{} : rest.substr(slash + 1);
    if (part.empty() || part == ".") continue;
    if (part == "..") {
      if (!parts.empty()) parts.pop_back();
      continue;
    }
    parts.push_back(part);
  }
  std::string out;
  for (const auto part : parts) {
    out += '/';
    out += part;
  }
  return out.empty() ? std::filesystem::path("/") : std::filesystem::path(out);
}

bool isSameOrInside(const std::filesystem::path& path, const std::filesystem::path& folder) {
  const std::string p = standardPath(path).string();
  const std::string f = standardPath(folder).string();
  if (f == "/") return true;
  return p == f || (p.size() > f.size() && p.compare(0, f.size(), f) == 0 && p[f.size()] == '/');
}

bool isStrictlyInside(const std::filesystem::path& child, const std::filesystem::path& folder) {
  return isSameOrInside(child, folder) && standardPath(child) != standardPath(folder);
}

std::filesystem::path resolvedPath(const std::filesystem::path& path) {
  const auto standard = standardPath(path);
  std::unique_ptr<char, decltype(&std::free)> resolved(::realpath(standard.c_str(), nullptr), &std::free);
  return resolved ? std::filesystem::path(resolved.get()) : standard;
}

std::filesystem::path physicalPath(const std::filesystem::path& path) {
  const auto standard = standardPath(path);
  if (standard == "/") return standard;
  return resolvedPath(standard.parent_path()) / standard.filename();
}

bool isHiddenName(std::string_view name) { return name.starts_with('.'); }

std::string lastComponent(const std::filesystem::path& path) {
  const std::string p = standardPath(path).string();
  return p == "/" ? std::string{} : p.substr(p.rfind('/') + 1);
}

}  // namespace morvantide::platform
