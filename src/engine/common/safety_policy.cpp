#include "engine/common/safety_policy.h"

#include <algorithm>
#include <cctype>

#include "platform/paths.h"
#include "platform/tree_walker.h"

namespace morvantide::engine {

namespace SafetyPolicy {
namespace {

// The home rule, component-wise. A home folder of "/" (a service account's) holds every path
// and so makes none of them the user's own: nothing passes. The applications folder follows the
// same rule.
// `path` is in standard form already: compared as text, as the gate compares every path it judges.
bool isInsideFolder(std::string_view path, const std::filesystem::path& home) {
  const auto folder = platform::standardPathText(home);
  return folder != "/" && path != folder && platform::isSameOrInsideText(path, folder);
}

// Only absolute paths are judged: a relative one ("", ".", "name") would be read against the
// working folder, which can be anything, home included.
bool isAbsolute(const std::filesystem::path& path) { return path.native().starts_with('/'); }

// resolvedPath of `folder`, through `folders` where given.
std::filesystem::path resolvedFolder(const platform::FileSystem& fs, platform::ResolvedFolders* folders,
                                     const std::filesystem::path& folder) {
  return folders ? folders->folder(folder) : platform::resolvedPath(fs, folder);
}

}  // namespace

std::optional<std::filesystem::path> usableTemporaryFolder(const std::optional<std::string>& temporaryDirectory) {
  if (!temporaryDirectory || !temporaryDirectory->starts_with('/')) return std::nullopt;
  auto folder = platform::standardPath(*temporaryDirectory);
  if (folder == "/") return std::nullopt;
  return folder;
}

bool isNeverTouched(const std::filesystem::path& url) {
  return NeverTouchList::macOS().protects(platform::standardPathText(url));
}

bool isCleanablePath(const std::filesystem::path& url, const std::filesystem::path& home, bool includeSystemWide,
                     const std::optional<std::string>& temporaryDirectory) {
  return isCleanablePath(url, home, includeSystemWide, temporaryDirectory, NeverTouchList::macOS());
}

bool isCleanablePath(const std::filesystem::path& url, const std::filesystem::path& home, bool includeSystemWide,
                     const std::optional<std::string>& temporaryDirectory, const NeverTouchList& neverTouch) {
  if (!isAbsolute(url)) return false;
  const std::string path = platform::standardPathText(url);
  if (neverTouch.protects(path)) return false;
  // Component-wise: a plain prefix test would let /Users/bob2 pass for /Users/bob.
  if (isInsideFolder(path, home)) return true;
  // The temporary folder itself and what lies below it, component-wise.
  if (const auto folder = usableTemporaryFolder(temporaryDirectory)) {
    if (platform::isSameOrInside(path, *folder)) return true;
  }
  if (includeSystemWide) {
    // Component-wise like the home rule: /Library/CachesX is not below /Library/Caches. The root
    // itself passes, so that the scanner may list it.
    for (const auto root : systemWideCleanRoots) {
      if (platform::isSameOrInside(path, std::filesystem::path(root))) return true;
    }
  }
  return false;
}

bool isUninstallTarget(const std::filesystem::path& url, const std::filesystem::path& home,
                       const std::filesystem::path& applications) {
  if (!isAbsolute(url) || isNeverTouched(url)) return false;
  const auto path = platform::standardPath(url);
  return isInsideFolder(path.native(), applications) || isInsideFolder(path.native(), home);
}

bool isStorageContentPath(const std::filesystem::path& url, const std::filesystem::path& home) {
  return isAbsolute(url) && isInsideFolder(platform::standardPathText(url), home);
}

bool isCleanableLocation(const platform::FileSystem& fs, const std::filesystem::path& url,
                         const std::filesystem::path& home, bool includeSystemWide,
                         const std::optional<std::string>& temporaryDirectory) {
  return isCleanableLocation(fs, url, home, includeSystemWide, temporaryDirectory, NeverTouchList::macOS());
}

bool isCleanableLocation(const platform::FileSystem& fs, const std::filesystem::path& url,
                         const std::filesystem::path& home, bool includeSystemWide,
                         const std::optional<std::string>& temporaryDirectory, const NeverTouchList& neverTouch) {
  return CleanableArea(fs, home, includeSystemWide, temporaryDirectory, neverTouch).allows(url);
}

CleanableArea::CleanableArea(const platform::FileSystem& fs, const std::filesystem::path& home,
                             bool includeSystemWide, const std::optional<std::string>& temporaryDirectory,
                             const NeverTouchList& neverTouch, std::vector<std::filesystem::path> elsewhere,
                             platform::ResolvedFolders* folders)
    : fs_(fs),
      folders_(folders),
      home_(home),
      resolvedHome_(resolvedFolder(fs, folders, home)),
      includeSystemWide_(includeSystemWide),
      temporary_(temporaryDirectory),
      neverTouch_(neverTouch),
      elsewhere_(std::move(elsewhere)) {
  if (const auto folder = usableTemporaryFolder(temporaryDirectory)) {
    resolvedTemporary_ = resolvedFolder(fs, folders, *folder).string() + "/";
  }
  samePlaces_ = platform::standardPath(home) == resolvedHome_ &&
                usableTemporaryFolder(temporary_) == usableTemporaryFolder(resolvedTemporary_);
}

std::filesystem::path CleanableArea::physicalPath(const std::filesystem::path& url) const {
  return folders_ ? folders_->entry(url) : platform::physicalPath(fs_, url);
}

bool CleanableArea::isInArea(const std::filesystem::path& path, const std::filesystem::path& home,
                             const std::optional<std::string>& temporary) const {
  if (isCleanablePath(path, home, includeSystemWide_, temporary, neverTouch_)) return true;
  return isAbsolute(path) && !neverTouch_.protects(platform::standardPathText(path)) &&
         std::any_of(elsewhere_.begin(), elsewhere_.end(),
                     [&](const std::filesystem::path& folder) { return platform::isStrictlyInside(path, folder); });
}

bool CleanableArea::allows(const std::filesystem::path& url, const std::filesystem::path& physical) const {
  // An entry that lies where its name says, in an area that does too, is judged once.
  return isInArea(url, home_, temporary_) &&
         ((samePlaces_ && physical.native() == url.native()) || isInArea(physical, resolvedHome_, resolvedTemporary_));
}

bool CleanableArea::allows(const std::filesystem::path& url) const {
  return isAbsolute(url) && allows(url, physicalPath(url));
}

bool CleanableArea::allowsWhole(const std::filesystem::path& url) const { return wholeLocation(url).has_value(); }

bool CleanableArea::allowsListing(const std::filesystem::path& url) const {
  if (allows(url)) return true;
  const auto path = platform::standardPath(url);
  return isAbsolute(url) && std::find(elsewhere_.begin(), elsewhere_.end(), path) != elsewhere_.end();
}

std::optional<std::filesystem::path> CleanableArea::wholeLocation(const std::filesystem::path& url) const {
  if (!isAbsolute(url)) return std::nullopt;
  auto physical = physicalPath(url);
  const auto named = platform::standardPathText(url);
  if (!allows(url, physical) || neverTouch_.holdsPlace(named) ||
      (physical.native() != named && neverTouch_.holdsPlace(physical.native()))) {
    return std::nullopt;
  }
  return physical;
}

bool isStorageContentLocation(const platform::FileSystem& fs, const std::filesystem::path& url,
                              const std::filesystem::path& home) {
  return isStorageContentPath(url, home) &&
         isStorageContentPath(platform::physicalPath(fs, url), platform::resolvedPath(fs, home));
}

std::optional<std::filesystem::path> storageContentMove(platform::ResolvedFolders& folders,
                                                        const std::filesystem::path& url,
                                                        const std::filesystem::path& home,
                                                        const NeverTouchList& neverTouch) {
  if (!isAbsolute(url) || neverTouch.protects(platform::standardPathText(url))) return std::nullopt;
  auto physical = folders.entry(url);
  if (neverTouch.protects(physical.native()) || neverTouch.holdsPlace(platform::standardPathText(url)) ||
      neverTouch.holdsPlace(physical.native()) || !isStorageContentPath(url, home) ||
      !isStorageContentPath(physical, folders.folder(home))) {
    return std::nullopt;
  }
  return physical;
}

bool isUninstallLocation(const platform::FileSystem& fs, const std::filesystem::path& url,
                         const std::filesystem::path& home, const std::filesystem::path& applications) {
  return uninstallMove(fs, url, home, applications).has_value();
}

std::optional<std::filesystem::path> uninstallMove(const platform::FileSystem& fs, const std::filesystem::path& url,
                                                   const std::filesystem::path& home,
                                                   const std::filesystem::path& applications) {
  if (!isUninstallTarget(url, home, applications)) return std::nullopt;
  auto physical = platform::physicalPath(fs, url);
  if (!isUninstallTarget(physical, platform::resolvedPath(fs, home), platform::resolvedPath(fs, applications))) {
    return std::nullopt;
  }
  return physical;
}

bool isEntryDirectlyIn(const platform::FileSystem& fs, const std::filesystem::path& url,
                       const std::filesystem::path& folder, const std::filesystem::path& home) {
  if (!isAbsolute(url) || !isAbsolute(folder)) return false;
  const auto entry = platform::standardPath(url);
  const auto standardFolder = platform::standardPath(folder);
  if (entry.parent_path() != standardFolder || !isInsideFolder(standardFolder.native(), home)) return false;
  // Below the home folder as it really lies, the folder must be where its path says.
  const auto below = standardFolder.lexically_relative(platform::standardPath(home));
  return platform::physicalPath(fs, entry).parent_path() == platform::resolvedPath(fs, home) / below;
}

bool isCacheFolderName(std::string_view name) {
  std::string lower(name);
  std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
  return lower == "cache" || lower == "caches";
}

}  // namespace SafetyPolicy

namespace SafeModeFilter {

namespace {

// True when `date` lies within the window before `now`, or after it: an entry modified exactly
// one window back is still recent.
bool isRecent(platform::SystemTime date, platform::SystemTime now, std::chrono::duration<double> skipInterval) {
  return !(date + std::chrono::duration_cast<platform::SystemTime::duration>(skipInterval) < now);
}

// True when safe mode keeps back an entry so measured: something in it is recent, or a part of it
// could not be looked at. One whose date cannot be read at all is never kept back by it.
bool keepsBack(const platform::TreeMeasure& measure, platform::SystemTime now,
               std::chrono::duration<double> skipInterval) {
  return measure.newestModified && (!measure.seenWhole || isRecent(*measure.newestModified, now, skipInterval));
}

}  // namespace

std::vector<CleanableItem> apply(const platform::FileSystem& fs, std::vector<CleanableItem> items, bool enabled,
                                 platform::SystemTime now, std::chrono::duration<double> skipInterval) {
  if (!enabled) return items;
  std::erase_if(items, [&](const CleanableItem& item) {
    const auto measure = item.newestModified
                             ? platform::TreeMeasure{.seenWhole = item.seenWhole, .newestModified = item.newestModified}
                             : platform::measureTree(fs, item.url);
    return keepsBack(measure, now, skipInterval);
  });
  return items;
}

bool keepsAtClean(const platform::FileSystem& fs, const CleanableItem& item, platform::SystemTime now,
                  std::chrono::duration<double> skipInterval) {
  const auto measure = platform::measureTree(fs, item.shown ? item.shown->path() : item.url);
  return keepsBack(measure, now, skipInterval) ||
         (measure.newestModified && item.newestModified && *item.newestModified < *measure.newestModified);
}

}  // namespace SafeModeFilter

}  // namespace morvantide::engine
