#include "engine/common/never_touch_list.h"

#include <fnmatch.h>

#include <algorithm>
#include <utility>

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

// The components as a standard path.
template <typename Part>
std::string joined(const std::vector<Part>& parts) {
  if (parts.empty()) return "/";
  std::string text;
  for (const auto& part : parts) {
    text += '/';
    text += part;
  }
  return text;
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

// True when what `inner` names may lie in what `outer` names, either of them holding patterns.
bool mayLieIn(const std::vector<std::string>& inner, const std::vector<std::string>& outer) {
  if (inner.size() < outer.size()) return false;
  for (std::size_t i = 0; i < outer.size(); ++i) {
    if (!componentMatches(inner[i], outer[i]) && !componentMatches(outer[i], inner[i])) return false;
  }
  return true;
}

}  // namespace

NeverTouchList::NeverTouchList(const LocationProfile& profile, const BaseFolders& bases,
                               const platform::FileSystem& fs, Protection scope)
    : substrings_(profile.neverTouchSubstrings) {
  for (const auto& entry : profile.neverTouch) {
    if (scope == Protection::always && entry.protection != Protection::always) continue;
    for (const auto& place : locateAll(bases, entry.location)) {
      const auto written = componentsOf(platform::standardPath(place));
      // Only an opening that may lie in the place opens it: one base of several folders gives
      // openings all over the home.
      std::vector<Components> openings;
      for (const auto& opening : entry.openings) {
        for (const auto& located : locateAll(bases, opening)) {
          auto components = componentsOf(platform::standardPath(located));
          if (!mayLieIn(components, written)) continue;
          openings.push_back(componentsOf(resolvedPattern(fs, platform::standardPath(located))));
          openings.push_back(std::move(components));
        }
      }
      const auto resolved = componentsOf(resolvedPattern(fs, platform::standardPath(place)));
      places_.push_back({written, openings});
      if (resolved != written) places_.push_back({resolved, openings});
    }
  }
}

const NeverTouchList& NeverTouchList::macOS() {
  static const NeverTouchList list(macOSLayout(), BaseFolders::inHome("/"), platform::systemFileSystem());
  return list;
}

NeverTouchList::Place::Place(Components components, std::vector<Components> openings)
    : place(std::move(components)),
      openings(std::move(openings)),
      literal(joined(Components(place.begin(), std::find_if(place.begin(), place.end(), [](const std::string& part) {
                                  return isPattern(part);
                                })))) {}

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
  const auto text = joined(parts);
  return std::any_of(places_.begin(), places_.end(), [&](const Place& place) {
    return platform::isSameOrInsideText(text, place.literal) && place.holds(parts);
  });
}

bool NeverTouchList::holdsPlace(std::string_view path) const {
  if (places_.empty()) return false;
  const auto parts = splitComponents(path);
  const auto text = joined(parts);
  return std::any_of(places_.begin(), places_.end(), [&](const Place& place) {
    // A place below the path lies in it up to its first pattern, or the path in that start.
    return (platform::isSameOrInsideText(place.literal, text) || platform::isSameOrInsideText(text, place.literal)) &&
           parts.size() < place.place.size() && startsWith(place.place, parts);
  });
}

bool NeverTouchList::protectsThroughMounts(const std::filesystem::path& path, const platform::FileStatus& status,
                                           std::span<const platform::Mount> mounts) const {
  if (!status.mountId) return protects(path.native());
  const auto paths = platform::pathsThroughEveryMount(path, *status.mountId, mounts);
  return !paths || std::any_of(paths->begin(), paths->end(),
                               [this](const std::filesystem::path& shown) { return protects(shown.native()); });
}

namespace {

// How many folder levels below a moved folder a profile is looked for: a profile lies in
// NAME/PROFILE, NAME/profiles/PROFILE or a Flatpak's .NAME/PROFILE.
constexpr int kProfileDepth = 3;

bool holdsBrowserProfile(const platform::FileSystem& fs, const fs::path& folder,
                         const std::vector<std::string>& markers, int depth) {
  const auto entries = fs.list(folder);
  if (!entries) return false;
  for (const auto& entry : *entries) {
    if (std::find(markers.begin(), markers.end(), entry.name) != markers.end()) return true;
  }
  if (depth == 0) return false;
  return std::any_of(entries->begin(), entries->end(), [&](const platform::DirectoryEntry& entry) {
    const auto path = folder / entry.name;
    // A file system that does not say the kind in its listing is asked entry by entry.
    auto type = entry.type;
    if (!type) {
      if (const auto status = fs.status(path, platform::FollowLinks::no)) type = status->type;
    }
    return type == platform::FileType::directory && holdsBrowserProfile(fs, path, markers, depth - 1);
  });
}

}  // namespace

bool holdsBrowserProfile(const platform::FileSystem& fs, const fs::path& path, const std::vector<std::string>& markers) {
  if (markers.empty()) return false;
  const auto status = fs.status(path, platform::FollowLinks::no);
  return status && status->type == platform::FileType::directory && folderHoldsBrowserProfile(fs, path, markers);
}

bool folderHoldsBrowserProfile(const platform::FileSystem& fs, const fs::path& folder,
                               const std::vector<std::string>& markers) {
  return !markers.empty() && holdsBrowserProfile(fs, folder, markers, kProfileDepth);
}

}  // namespace morvantide::engine
