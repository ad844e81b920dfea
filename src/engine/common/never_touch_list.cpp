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

bool componentMatches(std::string_view name, const std::string& pattern) {
  return isPattern(pattern) ? ::fnmatch(pattern.c_str(), std::string(name).c_str(), 0) == 0 : name == pattern;
}

// True when the first components of `path` match all of `pattern`.
bool startsWith(const std::vector<std::string_view>& path, const std::vector<std::string>& pattern) {
  if (path.size() < pattern.size()) return false;
  for (std::size_t i = 0; i < pattern.size(); ++i) {
    if (!componentMatches(path[i], pattern[i])) return false;
  }
  return true;
}

// True when all of `path` matches the first components of `pattern`: the path may hold what the
// pattern names.
bool startsWith(const std::vector<std::string>& pattern, const std::vector<std::string_view>& path) {
  if (pattern.size() < path.size()) return false;
  for (std::size_t i = 0; i < path.size(); ++i) {
    if (!componentMatches(path[i], pattern[i])) return false;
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

bool NeverTouchList::Place::holds(const std::vector<std::string_view>& path) const {
  return startsWith(path, place) &&
         std::none_of(openings.begin(), openings.end(), [&](const Components& opening) { return startsWith(path, opening); });
}

bool NeverTouchList::protects(std::string_view path) const {
  for (const auto& part : substrings_) {
    if (path.find(part) != std::string_view::npos) return true;
  }
  return isInsidePlace(path);
}

bool NeverTouchList::isInsidePlace(std::string_view path) const {
  if (places_.empty()) return false;
  const auto parts = splitComponents(path);
  return std::any_of(places_.begin(), places_.end(), [&](const Place& place) { return place.holds(parts); });
}

bool NeverTouchList::holdsPlace(std::string_view path) const {
  if (places_.empty()) return false;
  const auto parts = splitComponents(path);
  return std::any_of(places_.begin(), places_.end(), [&](const Place& place) {
    return parts.size() < place.place.size() && startsWith(place.place, parts);
  });
}

}  // namespace morvantide::engine
