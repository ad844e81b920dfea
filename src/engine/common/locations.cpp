#include "engine/common/locations.h"

#include <fnmatch.h>

#include <algorithm>
#include <string>

#include "engine/common/safety_policy.h"
#include "platform/paths.h"

namespace morvantide::engine {
namespace {

namespace fs = std::filesystem;

// An XDG folder is of use only where it cannot stand for the home folder's own entries.
std::optional<fs::path> usableFolder(const fs::path& folder, const fs::path& home) {
  auto standard = platform::standardPath(folder);
  if (platform::isSameOrInside(home, standard)) return std::nullopt;
  return standard;
}

bool isUserFolder(BaseFolder base) { return base >= BaseFolder::desktop; }

bool usesUserFolders(const LocationProfile& profile) {
  std::vector<Location> locations{profile.downloads, profile.desktop};
  locations.insert(locations.end(), profile.contentFolders.begin(), profile.contentFolders.end());
  if (profile.mail) locations.push_back(*profile.mail);
  for (const auto& row : profile.junk) locations.push_back(row.location);
  for (const auto& place : profile.neverTouch) locations.push_back(place.location);
  for (const auto& folder : profile.watchedFolders) locations.push_back(folder.location);
  return std::any_of(locations.begin(), locations.end(), [](const Location& at) { return isUserFolder(at.base); });
}

bool componentMatches(const std::string& name, const std::string& pattern) {
  return isPattern(pattern) ? ::fnmatch(pattern.c_str(), name.c_str(), 0) == 0 : name == pattern;
}

// The settings folder's match with the cache folder's pattern components put in: a home inside
// the home keeps both at the same place.
fs::path cacheCounterpart(const fs::path& settingsMatch, const fs::path& cachePattern) {
  const std::vector<fs::path> matched(settingsMatch.begin(), settingsMatch.end());
  fs::path cache;
  std::size_t i = 0;
  for (const auto& part : cachePattern) {
    cache /= (isPattern(part.string()) && i < matched.size()) ? matched[i] : part;
    ++i;
  }
  return cache;
}

bool isRealFolder(const platform::FileSystem& fs, const fs::path& path) {
  const auto status = fs.status(path, platform::FollowLinks::no);
  return status && status->type == platform::FileType::directory;
}

// The real folders among the entries of `folder`, in name order; a link is never one.
std::vector<fs::path> subfolders(const platform::FileSystem& fs, const fs::path& folder) {
  std::vector<fs::path> found;
  auto entries = fs.list(folder);
  if (!entries) return found;
  std::sort(entries->begin(), entries->end(), [](const auto& a, const auto& b) { return a.name < b.name; });
  for (const auto& entry : *entries) {
    if (entry.type ? entry.type == platform::FileType::directory : isRealFolder(fs, folder / entry.name)) {
      found.push_back(folder / entry.name);
    }
  }
  return found;
}

// The shaped folders of each home's settings folder, one or two levels down (a vendor's folder
// may hold the browser's), each followed by its counterpart in the home's cache folder where
// there is one.
std::vector<fs::path> shapedFolders(const platform::FileSystem& fs, const BaseFolders& bases, const ShapedFolders& shape) {
  std::vector<fs::path> found;
  const auto holdsMarker = [&](const fs::path& folder) {
    const auto status = fs.status(folder / shape.marker, platform::FollowLinks::no);
    return status && status->type == platform::FileType::regular;
  };
  for (const auto& home : shape.homes) {
    const auto cachePattern = locate(bases, home.cache);
    for (const auto& settings : expand(fs, bases, home.settings)) {
      const auto keep = [&](const fs::path& folder) {
        found.push_back(folder);
        if (!cachePattern) return;
        const auto cache = cacheCounterpart(settings, *cachePattern) / folder.lexically_relative(settings);
        if (isRealFolder(fs, cache)) found.push_back(cache);
      };
      for (const auto& first : subfolders(fs, settings)) {
        if (holdsMarker(first)) {
          keep(first);
          continue;
        }
        for (const auto& second : subfolders(fs, first)) {
          if (holdsMarker(second)) keep(second);
        }
      }
    }
  }
  return found;
}

}  // namespace

BaseFolders BaseFolders::of(const platform::FileSystem& fs, const platform::Environment& env,
                            const LocationProfile& profile) {
  BaseFolders bases;
  bases.home = platform::standardPath(env.homeDirectory());
  bases.cache = usableFolder(env.cacheHome(), bases.home);
  bases.config = usableFolder(env.configHome(), bases.home);
  bases.data = usableFolder(env.dataHome(), bases.home);
  bases.state = usableFolder(env.stateHome(), bases.home);
  if (const auto runtime = env.runtimeDirectory()) bases.runtime = usableFolder(*runtime, bases.home);
  bases.temporary = SafetyPolicy::usableTemporaryFolder(env.temporaryDirectory());
  bases.user = usesUserFolders(profile) ? platform::readUserFolders(fs, env.configHome(), bases.home)
                                        : platform::defaultUserFolders(bases.home);
  if (profile.chromiumFamily) bases.chromiumFamily = shapedFolders(fs, bases, *profile.chromiumFamily);
  return bases;
}

BaseFolders BaseFolders::inHome(const fs::path& home) {
  BaseFolders bases;
  bases.home = platform::standardPath(home);
  bases.user = platform::defaultUserFolders(bases.home);
  return bases;
}

std::optional<fs::path> BaseFolders::folder(BaseFolder base) const {
  switch (base) {
    case BaseFolder::root: return fs::path("/");
    case BaseFolder::home: return home;
    case BaseFolder::cache: return cache;
    case BaseFolder::config: return config;
    case BaseFolder::data: return data;
    case BaseFolder::state: return state;
    case BaseFolder::runtime: return runtime;
    case BaseFolder::temporary: return temporary;
    case BaseFolder::chromiumFamily: return std::nullopt;
    case BaseFolder::desktop: return user.desktop;
    case BaseFolder::documents: return user.documents;
    case BaseFolder::downloads: return user.downloads;
    case BaseFolder::pictures: return user.pictures;
    case BaseFolder::videos: return user.videos;
    case BaseFolder::music: return user.music;
  }
  return std::nullopt;
}

std::vector<fs::path> BaseFolders::folders(BaseFolder base) const {
  if (base == BaseFolder::chromiumFamily) return chromiumFamily;
  if (auto one = folder(base)) return {std::move(*one)};
  return {};
}

bool isPattern(std::string_view component) { return component.find_first_of("*?[") != std::string_view::npos; }

std::optional<fs::path> locate(const BaseFolders& bases, const Location& location) {
  auto folder = bases.folder(location.base);
  if (!folder) return std::nullopt;
  return location.path.empty() ? *folder : *folder / location.path;
}

std::vector<fs::path> locateAll(const BaseFolders& bases, const Location& location) {
  auto folders = bases.folders(location.base);
  if (!location.path.empty()) {
    for (auto& folder : folders) folder /= location.path;
  }
  return folders;
}

std::vector<fs::path> expand(const platform::FileSystem& fs, const BaseFolders& bases, const Location& location) {
  std::vector<fs::path> paths = bases.folders(location.base);
  for (const auto& part : fs::path(location.path)) {
    const std::string component = part.string();
    if (component.empty()) continue;
    std::vector<fs::path> next;
    for (const auto& path : paths) {
      if (!isPattern(component)) {
        next.push_back(path / component);
        continue;
      }
      auto entries = fs.list(path);
      if (!entries) continue;
      for (const auto& entry : *entries) {
        if (componentMatches(entry.name, component)) next.push_back(path / entry.name);
      }
    }
    paths = std::move(next);
  }
  return paths;
}

bool isSameOrInsidePattern(const fs::path& path, const fs::path& pattern) {
  const auto candidate = platform::standardPath(path);
  const auto standardPattern = platform::standardPath(pattern);
  auto at = candidate.begin();
  for (const auto& part : standardPattern) {
    if (at == candidate.end() || !componentMatches(at->string(), part.string())) return false;
    ++at;
  }
  return true;
}

std::vector<fs::path> contentFolders(const LocationProfile& profile, const BaseFolders& bases) {
  std::vector<fs::path> folders;
  for (const auto& location : profile.contentFolders) {
    auto folder = locate(bases, location);
    if (folder && platform::standardPath(*folder) != bases.home) folders.push_back(platform::standardPath(*folder));
  }
  return folders;
}

}  // namespace morvantide::engine
