#include "platform/paths.h"

#include <algorithm>
#include <string_view>
#include <vector>

namespace morvantide::platform {

namespace {

// True for an absolute path with no empty, "." or ".." component and no trailing separator: the
// walks hand out such paths by the thousand, and they are their own standard form.
bool isAlreadyStandard(std::string_view text) {
  if (text.empty() || text.front() != '/') return false;
  if (text.size() == 1) return true;
  if (text.back() == '/') return false;
  for (std::size_t start = 1; start <= text.size();) {
    const auto slash = std::min(text.find('/', start), text.size());
    const std::string_view part = text.substr(start, slash - start);
    if (part.empty() || part == "." || part == "..") return false;
    start = slash + 1;
  }
  return true;
}

std::string standardText(const std::filesystem::path& path) {
  if (isAlreadyStandard(path.native())) return path.native();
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
  return out.empty() ? std::string("/") : out;
}

bool isInsideText(std::string_view p, std::string_view f) {
  if (f == "/") return true;
  return p == f || (p.size() > f.size() && p.starts_with(f) && p[f.size()] == '/');
}

// The standard form of a path as text: a view of the path itself when it is standard already (the
// common case, for which nothing is copied), else of `storage`, which then holds it.
std::string_view standardView(const std::filesystem::path& path, std::string& storage) {
  if (isAlreadyStandard(path.native())) return path.native();
  storage = standardText(path);
  return storage;
}

}  // namespace

std::filesystem::path standardPath(const std::filesystem::path& path) {
  if (isAlreadyStandard(path.native())) return path;
  return standardText(path);
}

std::string standardPathText(const std::filesystem::path& path) { return standardText(path); }

bool isSameOrInside(const std::filesystem::path& path, const std::filesystem::path& folder) {
  std::string pathStorage;
  std::string folderStorage;
  return isInsideText(standardView(path, pathStorage), standardView(folder, folderStorage));
}

bool isSameOrInsideText(std::string_view path, std::string_view folder) { return isInsideText(path, folder); }

bool isStrictlyInside(const std::filesystem::path& child, const std::filesystem::path& folder) {
  std::string childStorage;
  std::string folderStorage;
  const std::string_view c = standardView(child, childStorage);
  const std::string_view f = standardView(folder, folderStorage);
  return c != f && isInsideText(c, f);
}

bool isHiddenName(std::string_view name) { return name.starts_with('.'); }

std::string lastComponent(const std::filesystem::path& path) {
  const std::string p = standardPath(path).string();
  return p == "/" ? std::string{} : p.substr(p.rfind('/') + 1);
}

}  // namespace morvantide::platform
