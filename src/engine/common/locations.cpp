#include "engine/common/locations.h"

#include <fnmatch.h>
#include <sys/stat.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <iterator>
#include <string>

#include "engine/common/kept_files.h"
#include "engine/common/never_touch_list.h"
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
    // A home reached through a link is not the application's: it lies wherever the link points.
    const auto settingsBase = bases.folder(home.settings.base);
    const auto cacheBase = bases.folder(home.cache.base);
    for (const auto& settings : expand(fs, bases, home.settings)) {
      if (!settingsBase || reachedThroughLink(fs, *settingsBase, settings)) continue;
      const auto keep = [&](const fs::path& folder) {
        found.push_back(folder);
        if (!cachePattern || !cacheBase) return;
        const auto cache = cacheCounterpart(settings, *cachePattern) / folder.lexically_relative(settings);
        if (isRealFolder(fs, cache) && !reachedThroughLink(fs, *cacheBase, cache)) found.push_back(cache);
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

constexpr BaseFolder kUserFolders[] = {BaseFolder::desktop,  BaseFolder::documents, BaseFolder::downloads,
                                       BaseFolder::pictures, BaseFolder::videos,    BaseFolder::music};

// The field of a user folder.
fs::path platform::UserFolders::*fieldOf(BaseFolder base) {
  switch (base) {
    case BaseFolder::desktop: return &platform::UserFolders::desktop;
    case BaseFolder::documents: return &platform::UserFolders::documents;
    case BaseFolder::downloads: return &platform::UserFolders::downloads;
    case BaseFolder::pictures: return &platform::UserFolders::pictures;
    case BaseFolder::videos: return &platform::UserFolders::videos;
    default: return &platform::UserFolders::music;
  }
}

// Every folder the environment names inside the home: the base and the user folders, used or not.
std::vector<fs::path> namedFolders(const BaseFolders& bases) {
  std::vector<fs::path> named;
  const auto name = [&](const fs::path& folder) {
    auto standard = platform::standardPath(folder);
    if (platform::isStrictlyInside(standard, bases.home)) named.push_back(std::move(standard));
  };
  for (const auto base : {BaseFolder::cache, BaseFolder::config, BaseFolder::data, BaseFolder::state,
                          BaseFolder::runtime, BaseFolder::temporary}) {
    if (const auto folder = bases.folder(base)) name(*folder);
  }
  for (const auto base : kUserFolders) {
    if (const auto folder = bases.folder(base)) name(*folder);
  }
  for (const auto& unused : bases.unused) name(unused.path);
  return named;
}

// The folders with a cache's name in the application's folder `folder`, in name order, where it
// holds a file of its own (its settings, its data) beside them: a folder holding nothing but
// folders may keep all its data in the one named as a cache. None in a browser's profile, nor
// beside anything a user keeps (a key store, a database, a document, a working tree's folder, a
// Maildir), nor in a Maildir: there the folder is the user's as much as the application's.
std::vector<fs::path> cachesBesideOwnFiles(const platform::FileSystem& fs, const fs::path& folder,
                                           const CacheShape& shape, const std::vector<std::string>& profileMarkers) {
  auto entries = fs.list(folder);
  if (!entries) return {};
  std::sort(entries->begin(), entries->end(), [](const auto& a, const auto& b) { return a.name < b.name; });
  const auto among = [](const std::vector<std::string>& names, const std::string& name) {
    return std::find(names.begin(), names.end(), name) != names.end();
  };
  bool ownFile = false;
  std::vector<fs::path> caches;
  std::vector<fs::path> others;
  MaildirSpotter maildir;
  for (const auto& entry : *entries) {
    if (among(profileMarkers, entry.name)) return {};
    if (const auto kind = keptKind(entry.name); kind && kNoCacheHolds.contains(*kind)) return {};
    auto type = entry.type;
    if (!type) {
      if (const auto status = fs.status(folder / entry.name, platform::FollowLinks::no)) type = status->type;
    }
    if (type == platform::FileType::directory && maildir.meets(folder / entry.name)) return {};
    if (!among(shape.names, entry.name)) {
      ownFile = ownFile || type == platform::FileType::regular;
      if (type == platform::FileType::directory) others.push_back(folder / entry.name);
    } else if (type == platform::FileType::directory) {
      caches.push_back(folder / entry.name);
    }
  }
  // The folders beside are looked into only for a folder that has caches to give.
  if (!ownFile || caches.empty()) return {};
  const auto isMaildir = [&](const fs::path& other) { return MaildirSpotter::isMaildir(fs, other); };
  if (std::any_of(others.begin(), others.end(), isMaildir)) return {};
  return caches;
}

// The caches of the applications' folders: those of each real folder a location of the shape
// names. A folder the environment names is no application's, and neither is one that holds or
// lies in one, but for the folder it is looked for in, nor one in a working tree. A cache another
// row names is that row's.
std::vector<fs::path> applicationCachesIn(const platform::FileSystem& fs, const BaseFolders& bases,
                                          const LocationProfile& profile) {
  const auto& shape = *profile.applicationCaches;
  const auto named = namedFolders(bases);
  std::vector<fs::path> claimed;
  for (const auto& row : profile.junk) {
    if (row.location.base == BaseFolder::applicationCaches) continue;
    for (const auto& located : locateAll(bases, row.location)) claimed.push_back(platform::standardPath(located));
  }
  std::vector<fs::path> found;
  for (const auto& place : shape.applications) {
    const auto base = bases.folder(place.base);
    if (!base) continue;
    const auto searched = platform::standardPath(*base);
    for (const auto& match : expand(fs, bases, place)) {
      const auto folder = platform::standardPath(match);
      const bool overlaps = std::any_of(named.begin(), named.end(), [&](const fs::path& other) {
        return other != searched && (platform::isSameOrInside(folder, other) || platform::isSameOrInside(other, folder));
      });
      if (overlaps || reachedThroughLink(fs, searched, folder)) continue;
      auto caches = cachesBesideOwnFiles(fs, folder, shape, profile.browserProfileMarkers);
      // In a working tree the cache may be tracked, and the application's folder the user's project.
      if (caches.empty() || liesInWorkingTree(fs, folder, bases.home)) continue;
      for (auto& cache : caches) {
        const bool isClaimed = std::any_of(claimed.begin(), claimed.end(),
                                           [&](const fs::path& claim) { return isSameOrInsidePattern(cache, claim); });
        if (!isClaimed) found.push_back(std::move(cache));
      }
    }
  }
  return found;
}

// The folders of `bases` that the profile finds by their shape.
void findShapedFolders(const platform::FileSystem& fs, const LocationProfile& profile, BaseFolders& bases) {
  if (profile.chromiumFamily) bases.chromiumFamily = shapedFolders(fs, bases, *profile.chromiumFamily);
  if (profile.applicationCaches) bases.applicationCaches = applicationCachesIn(fs, bases, profile);
}

// Why the cache folder `folder`, which lies outside the home folder, is not one, or none: most of
// its entries must be recognisably cache, named by a row of the layout or found in it by a shape
// (a Chromium-family browser's counterpart), or marked as caches (see isMarkedCache). The disk's
// own entries (its Trash, lost+found) and our own folder are not counted.
std::optional<std::string> whyNotMostlyCache(const platform::FileSystem& fs, const LocationProfile& profile,
                                             const BaseFolders& bases, const ElsewhereFolder& folder,
                                             std::uint32_t userId) {
  auto entries = fs.list(folder.located);
  if (!entries) return "it lies outside the home folder and cannot be listed";
  std::vector<std::string> named;
  const auto firstComponent = [](const fs::path& path) { return path.begin()->string(); };
  for (const auto& row : profile.junk) {
    if (row.location.base == BaseFolder::cache && !row.location.path.empty()) {
      named.push_back(firstComponent(row.location.path));
    }
  }
  for (const auto& shaped : bases.chromiumFamily) {
    if (platform::isStrictlyInside(shaped, folder.path)) named.push_back(firstComponent(shaped.lexically_relative(folder.path)));
  }
  std::vector<std::string> disregarded{"lost+found", ".Trash", ".Trash-" + std::to_string(userId)};
  for (const auto& own : profile.ownFolders) {
    if (own.base == BaseFolder::cache) disregarded.push_back(firstComponent(own.path));
  }
  const auto among = [](const std::vector<std::string>& patterns, const std::string& name) {
    return std::any_of(patterns.begin(), patterns.end(),
                       [&](const std::string& pattern) { return componentMatches(name, pattern); });
  };
  std::size_t counted = 0;
  std::size_t recognised = 0;
  for (const auto& entry : *entries) {
    if (among(disregarded, entry.name)) continue;
    ++counted;
    if (among(named, entry.name) || isMarkedCache(fs, folder.located / entry.name)) ++recognised;
  }
  if (recognised * 2 < counted) {
    return "it lies outside the home folder and most of what it holds is not recognisably cache";
  }
  return std::nullopt;
}

// Where `path` really lies: the links of its longest existing part resolved, the rest appended.
fs::path whereItLies(const platform::FileSystem& fs, const fs::path& path) {
  const auto standard = platform::standardPath(path);
  fs::path missing;
  for (auto at = standard; !at.empty(); at = at.parent_path()) {
    if (auto resolved = fs.resolve(at)) return platform::standardPath(*resolved / missing);
    missing = missing.empty() ? at.filename() : at.filename() / missing;
    if (at == at.root_path()) break;
  }
  return standard;
}

// Why a cache or state folder overlaps one of `others` (each the folder's base and where it really
// lies), or none.
std::optional<std::string> whyOverlapping(const fs::path& resolved,
                                          const std::vector<std::pair<BaseFolder, fs::path>>& others) {
  for (const auto& [base, other] : others) {
    if (resolved == other) return "it is the " + baseFolderName(base);
    if (platform::isStrictlyInside(resolved, other)) return "it lies inside the " + baseFolderName(base);
    if (platform::isStrictlyInside(other, resolved)) return "it holds the " + baseFolderName(base);
  }
  return std::nullopt;
}

// The system's own folders: a cache folder set in one, or on one of the folders directly below
// "/", is no cache of the user's. The shared temporary folders are where a RAM disk cache lies.
constexpr std::array<std::string_view, 13> kSystemFolders{
    "/bin", "/boot", "/dev", "/etc", "/lib", "/lib32", "/lib64", "/libx32", "/proc", "/run", "/sbin", "/sys", "/usr"};
constexpr std::array<std::string_view, 3> kSharedTemporaryFolders{"/tmp", "/var/tmp", "/dev/shm"};

bool isSystemFolder(const fs::path& resolved) {
  if (resolved.parent_path() == resolved.root_path()) return true;  // "/" or a folder right below it
  if (std::any_of(kSharedTemporaryFolders.begin(), kSharedTemporaryFolders.end(),
                  [&](std::string_view shared) { return platform::isStrictlyInside(resolved, fs::path(shared)); })) {
    return false;
  }
  return platform::isSameOrInside(resolved, "/var") ||
         std::any_of(kSystemFolders.begin(), kSystemFolders.end(),
                     [&](std::string_view system) { return platform::isSameOrInside(resolved, fs::path(system)); });
}

}  // namespace

std::vector<fs::path> BaseFolders::elsewherePlaces() const {
  std::vector<fs::path> places;
  for (const auto& folder : elsewhere) {
    places.push_back(folder.path);
    places.push_back(folder.located);
  }
  return places;
}

std::optional<std::string> whyUnusableElsewhere(const platform::FileSystem& fs, const fs::path& path,
                                                const fs::path& home, std::uint32_t userId,
                                                const NeverTouchList& neverTouch) {
  const auto written = platform::standardPath(path);
  const auto resolved = whereItLies(fs, written);
  const auto status = fs.status(resolved, platform::FollowLinks::no);
  if (!status || status->type != platform::FileType::directory) return "it lies outside the home folder and is no folder";
  if (status->owner != userId) return "it lies outside the home folder and is not yours";
  // Others who may write in it could put their files, or links, where Morvantide cleans.
  if ((status->mode & (S_IWGRP | S_IWOTH)) != 0) return "it lies outside the home folder and others may write in it";
  if (isSystemFolder(resolved)) return "it is a folder of the system";
  const auto resolvedHome = whereItLies(fs, home);
  if (platform::isSameOrInside(resolvedHome, resolved)) return "it holds the home folder";
  if (neverTouch.protects(written.native()) || neverTouch.protects(resolved.native())) return "it is a protected place";
  if (neverTouch.holdsPlace(written.native()) || neverTouch.holdsPlace(resolved.native())) {
    return "it holds a protected place";
  }
  return std::nullopt;
}

std::string baseFolderName(BaseFolder base) {
  switch (base) {
    case BaseFolder::root: return "root folder";
    case BaseFolder::home: return "home folder";
    case BaseFolder::cache: return "cache folder";
    case BaseFolder::config: return "settings folder";
    case BaseFolder::data: return "data folder";
    case BaseFolder::state: return "state folder";
    case BaseFolder::runtime: return "runtime folder";
    case BaseFolder::temporary: return "temporary folder";
    case BaseFolder::chromiumFamily: return "Chromium-family folders";
    case BaseFolder::applicationCaches: return "applications' cache folders";
    case BaseFolder::desktop: return "Desktop folder";
    case BaseFolder::documents: return "Documents folder";
    case BaseFolder::downloads: return "Downloads folder";
    case BaseFolder::pictures: return "Pictures folder";
    case BaseFolder::videos: return "Videos folder";
    case BaseFolder::music: return "Music folder";
  }
  return "folder";
}

std::optional<std::string> whyUnusable(const platform::FileSystem& fs, const fs::path& path, const fs::path& home,
                                       const NeverTouchList& neverTouch) {
  const auto written = platform::standardPath(path);
  const auto resolved = whereItLies(fs, written);
  if (!platform::isStrictlyInside(resolved, whereItLies(fs, home))) return "it lies outside the home folder";
  if (const auto status = fs.status(written, platform::FollowLinks::yes);
      status && status->type != platform::FileType::directory) {
    return "it is not a folder";
  }
  if (neverTouch.protects(written.native()) || neverTouch.protects(resolved.native())) return "it is a protected place";
  if (neverTouch.holdsPlace(written.native()) || neverTouch.holdsPlace(resolved.native())) {
    return "it holds a protected place";
  }
  return std::nullopt;
}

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
  // A layout without user folders builds everything from home: nothing to check.
  if (!usesUserFolders(profile)) {
    bases.user = platform::defaultUserFolders(bases.home);
    findShapedFolders(fs, profile, bases);
    return bases;
  }
  bases.user = platform::readUserFolders(fs, env.configHome(), bases.home);

  // The protected places as the settings and data folders put them, without those of the cache
  // and state folders themselves (our own folders there).
  BaseFolders placed = bases;
  placed.cache.reset();
  placed.state.reset();
  const NeverTouchList neverTouch(profile, placed, fs);
  const auto refuse = [&](BaseFolder base, const fs::path& path, std::string reason) {
    bases.unused.push_back({base, path, std::move(reason)});
  };

  // Each folder as it was named, where it really lies.
  std::vector<std::pair<BaseFolder, fs::path>> named;
  for (const auto base : {BaseFolder::cache, BaseFolder::config, BaseFolder::data, BaseFolder::state}) {
    if (const auto folder = bases.folder(base)) named.emplace_back(base, whereItLies(fs, *folder));
  }
  for (const auto base : kUserFolders) {
    auto& folder = bases.user.*fieldOf(base);
    if (folder == bases.home) continue;  // switched off
    if (auto reason = whyUnusable(fs, folder, bases.home, neverTouch)) {
      refuse(base, folder, std::move(*reason));
      folder = bases.home;
    } else {
      named.emplace_back(base, whereItLies(fs, folder));
    }
  }
  for (auto* folder : {&bases.cache, &bases.state}) {
    if (!*folder) continue;
    const auto base = folder == &bases.cache ? BaseFolder::cache : BaseFolder::state;
    std::vector<std::pair<BaseFolder, fs::path>> others;
    std::copy_if(named.begin(), named.end(), std::back_inserter(others),
                 [&](const auto& other) { return other.first != base; });
    const auto located = whereItLies(fs, **folder);
    auto reason = whyOverlapping(located, others);
    // The cache folder alone may be one the user keeps on another disk or a RAM disk.
    const bool liesElsewhere = base == BaseFolder::cache && !platform::isStrictlyInside(located, whereItLies(fs, bases.home));
    if (!reason) {
      reason = liesElsewhere ? whyUnusableElsewhere(fs, **folder, bases.home, env.userId(), neverTouch)
                             : whyUnusable(fs, **folder, bases.home, neverTouch);
    }
    if (reason) {
      refuse(base, **folder, std::move(*reason));
      folder->reset();
    } else if (liesElsewhere) {
      bases.elsewhere.push_back({base, **folder, located});
    }
  }
  findShapedFolders(fs, profile, bases);
  // Outside the home a folder is only what the user said it is: a mistaken setting (a data disk
  // named as the cache folder) must never cost them their files.
  for (auto at = bases.elsewhere.begin(); at != bases.elsewhere.end();) {
    auto reason = whyNotMostlyCache(fs, profile, bases, *at, env.userId());
    if (!reason) {
      ++at;
      continue;
    }
    refuse(at->base, at->path, std::move(*reason));
    std::erase_if(bases.chromiumFamily, [&](const fs::path& shaped) {
      return platform::isStrictlyInside(shaped, at->path) || platform::isStrictlyInside(shaped, at->located);
    });
    bases.cache.reset();
    at = bases.elsewhere.erase(at);
  }
  std::stable_sort(bases.unused.begin(), bases.unused.end(),
                   [](const UnusedFolder& a, const UnusedFolder& b) { return a.base < b.base; });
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
    case BaseFolder::chromiumFamily:
    case BaseFolder::applicationCaches: return std::nullopt;
    case BaseFolder::desktop:
    case BaseFolder::documents:
    case BaseFolder::downloads:
    case BaseFolder::pictures:
    case BaseFolder::videos:
    case BaseFolder::music: {
      const auto& folder = user.*fieldOf(base);
      if (platform::standardPath(folder) == home) return std::nullopt;
      return folder;
    }
  }
  return std::nullopt;
}

std::vector<fs::path> BaseFolders::folders(BaseFolder base) const {
  if (base == BaseFolder::chromiumFamily) return chromiumFamily;
  if (base == BaseFolder::applicationCaches) return applicationCaches;
  if (auto one = folder(base)) return {std::move(*one)};
  return {};
}

bool reachedThroughLink(const platform::FileSystem& fs, const fs::path& folder, const fs::path& path) {
  fs::path at = folder;
  for (const auto& part : path.lexically_relative(folder)) {
    if (part.empty() || part == ".") continue;
    at /= part;
    const auto status = fs.status(at, platform::FollowLinks::no);
    if (!status) return false;
    if (status->type == platform::FileType::symlink) return true;
  }
  return false;
}

bool isMarkedCache(const platform::FileSystem& fs, const fs::path& folder) {
  // The mark of the Cache Directory Tagging convention: a file of this name that starts so.
  constexpr std::string_view kSignature = "Signature: 8a477f597d28d172789f06886806bc55";
  const auto status = fs.status(folder, platform::FollowLinks::no);
  if (!status || status->type != platform::FileType::directory) return false;
  const auto tag = platform::readSmallFile(fs, folder / "CACHEDIR.TAG", 64 * 1024);
  return tag && tag->starts_with(kSignature);
}

bool isPattern(std::string_view component) {
  // One pass over the name: find_first_of looks each character up in the set with a call of its
  // own, and the gate asks this of every component of every path it judges.
  return std::any_of(component.begin(), component.end(), [](char c) { return c == '*' || c == '?' || c == '['; });
}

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

Result<fs::path> restoreFolder(const platform::FileSystem& fs, const LocationProfile& profile,
                               const BaseFolders& bases) {
  if (const auto desktop = locate(bases, profile.desktop); desktop && platform::standardPath(*desktop) != bases.home) {
    const auto status = fs.status(*desktop, platform::FollowLinks::yes);
    if (status && status->type == platform::FileType::directory &&
        !whyUnusable(fs, *desktop, bases.home, NeverTouchList(profile, bases, fs))) {
      return platform::standardPath(*desktop);
    }
  }
  const auto fallback = platform::defaultUserFolders(bases.home).desktop;
  const auto status = fs.status(fallback, platform::FollowLinks::no);
  if (!status) {
    if (status.error().code != ENOENT) return status.error();
    if (auto made = fs.createDirectories(fallback); !made) return made.error();
    return fallback;
  }
  if (status->type == platform::FileType::symlink) {
    return Error{ELOOP, fallback.string() + " is a link: nothing is restored through it"};
  }
  if (status->type != platform::FileType::directory) return Error{ENOTDIR, fallback.string() + " is not a folder"};
  return fallback;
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
