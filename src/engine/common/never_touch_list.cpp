#include "engine/common/never_touch_list.h"

#include <fnmatch.h>

#include <algorithm>

#include "platform/paths.h"

namespace morvantide::engine {
namespace {

namespace fs = std::filesystem;

// The names between the separators of an absolute path, viewed in place.
std::vector<std::string_view> splitComponents(std::string_view path) {
  std::vector<std::string_view> parts;
  std::size_t at = 0;
  while (at < path.size()) {
    const auto end = std::min(path.find('/', at), path.size());
    if (end > at) parts.push_back(path.substr(at, end - at));
    at = end + 1;
  }
  return parts;
}

std::vector<std::string> componentsOf(const fs::path& path) {
  const auto parts = splitComponents(path.native());
  return {parts.begin(), parts.end()};
}

// The pattern with the links in its folders before the first pattern component resolved.
fs::path resolvedPattern(const platform::FileSystem& fs, const fs::path& pattern) {
  fs::path literal;
  fs::path rest;
  bool inPattern = false;
  for (const auto& part : pattern) {
    inPattern = inPattern || isPattern(part.string());
    (inPattern ? rest : literal) /= part;
  }
  const auto resolved = platform::resolvedPath(fs, literal);
  return rest.empty() ? resolved : resolved / rest;
}

bool startsWith(const std::vector<std::string_view>& path, const std::vector<std::string>& pattern) {
  if (path.size() < pattern.size()) return false;
  for (std::size_t i = 0; i < pattern.size(); ++i) {
    const auto& part = pattern[i];
    if (isPattern(part) ? ::fnmatch(part.c_str(), std::string(path[i]).c_str(), 0) != 0 : path[i] != part) {
      return false;
    }
  }
  return true;
}

}  // namespace

NeverTouchList::NeverTouchList(const LocationProfile& profile, const BaseFolders& bases,
                               const platform::FileSystem& fs)
    : substrings_(profile.neverTouchSubstrings) {
  for (const auto& entry : profile.neverTouch) {
    const auto place = locate(bases, entry.location);
    if (!place) continue;
    std::vector<Components> openings;
    for (const auto& opening : entry.openings) {
      if (const auto located = locate(bases, opening)) {
        openings.push_back(componentsOf(platform::standardPath(*located)));
        openings.push_back(componentsOf(resolvedPattern(fs, platform::standardPath(*located))));
      }
    }
    const auto written = componentsOf(platform::standardPath(*place));
    const auto resolved = componentsOf(resolvedPattern(fs, platform::standardPath(*place)));
    places_.push_back({written, openings});
    if (resolved != written) places_.push_back({resolved, openings});
  }
}

const NeverTouchList& NeverTouchList::macOS() {
  static const NeverTouchList list(macOSLayout(), BaseFolders::inHome("/"), platform::systemFileSystem());
  return list;
}

bool NeverTouchList::protects(std::string_view path) const {
  for (const auto& part : substrings_) {
    if (path.find(part) != std::string_view::npos) return true;
  }
  if (places_.empty()) return false;
  const auto parts = splitComponents(path);
  for (const auto& place : places_) {
    if (!startsWith(parts, place.place)) continue;
    const bool opened = std::any_of(place.openings.begin(), place.openings.end(),
                                    [&](const Components& opening) { return startsWith(parts, opening); });
    if (!opened) return true;
  }
  return false;
}

}  // namespace morvantide::engine
