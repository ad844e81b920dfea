#include "engine/cleaning/trash_browser.h"

#include <algorithm>

#include "core/saturating_sum.h"
#include "core/text_order.h"
#include "platform/paths.h"
#include "platform/freedesktop/trash_info.h"
#include "platform/tree_walker.h"

namespace morvantide::engine {
namespace {

// Info files are a few lines; anything far larger is not one to parse.
constexpr std::int64_t kMaxInfoFileBytes = 64 * 1024;

// What the info file of the entry `name` in `trash` says; nothing when it is missing, no regular
// file or far too large.
platform::TrashInfo readInfo(const platform::FileSystem& fs, const platform::TrashFolder& trash,
                             const std::string& name) {
  const auto contents = platform::readSmallFile(fs, trash.infoFile(name), kMaxInfoFileBytes);
  return contents ? platform::parseTrashInfo(*contents) : platform::TrashInfo{};
}

// Where an entry of `trash` came from: an absolute Path as it is, a relative one from the folder
// the Trash lies in (the top folder of its file system; $XDG_DATA_HOME for the home Trash). None
// for a relative Path that climbs out with "..", or one that names no entry ("/", "").
std::optional<std::filesystem::path> originalPathOf(const platform::TrashInfo& info,
                                                    const platform::TrashFolder& trash,
                                                    const platform::Environment& env) {
  if (!info.path) return std::nullopt;
  std::filesystem::path path(*info.path);
  if (path.is_relative()) {
    for (const auto& part : path) {
      if (part == "..") return std::nullopt;
    }
    path = trash.topdir.value_or(env.dataHome()) / path;
  }
  path = platform::standardPath(path);
  const std::string name = platform::lastComponent(path);
  if (name.empty() || name == "." || name == "..") return std::nullopt;
  return path;
}

}  // namespace

std::string TrashBrowser::TrashedItem::name() const { return platform::lastComponent(url); }

std::string TrashBrowser::TrashedItem::originalName() const {
  return originalPath ? platform::lastComponent(*originalPath) : name();
}

TrashBrowser::TrashBrowser(const platform::FileSystem& fs, const platform::Environment& env,
                           std::filesystem::path mountInfo)
    : fs_(fs), env_(env), folders_(fs, env, std::move(mountInfo)) {}

std::vector<TrashBrowser::TrashedItem> TrashBrowser::listLocked() const {
  std::vector<TrashedItem> items;
  for (const auto& trash : folders_.all()) {
    const auto files = platform::standardPath(trash.files());
    auto children = fs_.list(files);
    if (!children) continue;
    for (const auto& child : *children) {
      if (platform::isHiddenName(child.name)) continue;
      const auto path = files / child.name;
      std::int64_t size = 0;
      platform::EntryIdentity identity;
      if (auto status = fs_.status(path, platform::FollowLinks::no)) {
        size = status->type == platform::FileType::directory ? platform::allocatedTreeSize(fs_, path).bytes
                                                             : status->size;
        identity = platform::EntryIdentity::of(*status);
      }
      const auto info = readInfo(fs_, trash, child.name);
      std::optional<platform::SystemTime> deleted;
      if (info.deletionDate) deleted = env_.fromLocalTime(*info.deletionDate);
      items.emplace_back(path, size, deleted, originalPathOf(info, trash, env_), identity);
    }
  }
  std::stable_sort(items.begin(), items.end(), [order = NameOrder(env_.collationLocale())](
                                                   const TrashedItem& a, const TrashedItem& b) {
    return order(a.originalName(), b.originalName());
  });
  return items;
}

std::vector<TrashBrowser::TrashedItem> TrashBrowser::items() {
  std::lock_guard lock(mutex_);
  return listLocked();
}

TrashBrowser::AgingSummary TrashBrowser::agingSummary(int olderThanDays) {
  std::lock_guard lock(mutex_);
  // Calendar days back in local time, so a change to or from summer time moves nothing.
  std::tm local = env_.toLocalTime(env_.now());
  local.tm_mday -= olderThanDays;
  const auto cutoff = env_.fromLocalTime(local);
  AgingSummary summary;
  for (const auto& item : listLocked()) {
    if (!item.dateTrashed || !(*item.dateTrashed < cutoff)) continue;
    ++summary.count;
    summary.totalBytes = saturatingAdd(summary.totalBytes, item.sizeBytes);
  }
  return summary;
}

std::optional<TrashBrowser::Entry> TrashBrowser::topLevelEntry(const TrashedItem& item) const {
  const auto path = platform::standardPath(item.url);
  // Only an entry directly in files/: a deeper path could lead through a link in the Trash to
  // anywhere, and files/ itself would be the whole Trash.
  for (const auto& trash : folders_.all()) {
    const auto files = platform::standardPath(trash.files());
    if (platform::isStrictlyInside(path, files) && path.parent_path() == files) return Entry{path, trash};
  }
  return std::nullopt;
}

Result<platform::FolderHandle> TrashBrowser::openTrashFolder(const platform::TrashFolder& trash,
                                                             const char* name) const {
  // The Trash's own folder may lie behind a link (a home reached through one); files/ and info/
  // never do.
  return fs_.openFolder(platform::resolvedPath(fs_, trash.root) / name);
}

TrashBrowser::Outcome TrashBrowser::refusal(const Error& error, const platform::FolderHandle& files,
                                            const TrashedItem& item) const {
  if (error.code == ESTALE || error.code == ENOENT) return {Outcome::Kind::changed, {}};
  if (error.code == EXDEV || error.code == EBUSY) {
    // Named as the user knows the entry, by its place in the list.
    if (const auto found = fs_.findMountIn(files, item.name()); found && *found) {
      return {Outcome::Kind::holdsMount, item.url.parent_path() / **found};
    }
  }
  return {Outcome::Kind::failed, {}};
}

void TrashBrowser::forgetInfo(const platform::TrashFolder& trash, const std::string& name) const {
  const auto info = openTrashFolder(trash, "info");
  if (!info) return;
  const std::string file = name + ".trashinfo";
  if (const auto status = fs_.statusIn(*info, file)) (void)fs_.removeFileIn(*info, file, *status);
}

TrashBrowser::Outcome TrashBrowser::restoreToDesktop(const TrashedItem& item, const std::filesystem::path& desktop) {
  std::lock_guard lock(mutex_);
  const auto entry = topLevelEntry(item);
  if (!entry) return {};
  const auto files = openTrashFolder(entry->trash, "files");
  const auto target = fs_.openFolder(platform::resolvedPath(fs_, desktop));
  if (!files || !target) return {};
  const std::string name = item.name();
  const std::string newName = item.originalName();
  const auto current = fs_.statusIn(*files, name);
  if (!current || !item.identity.matches(*current)) return {Outcome::Kind::changed, {}};
  // A no-replace move: an entry of the same name on the Desktop makes the restore fail.
  const auto moved = fs_.moveNoReplaceIn(*files, name, *current, *target, newName);
  if (moved) {
    forgetInfo(entry->trash, name);
    return {Outcome::Kind::done, {}};
  }
  if (moved.error().code != EXDEV) return refusal(moved.error(), *files, item);
  // No rename reaches the Desktop from the Trash of another file system: the entry is copied, and
  // leaves the Trash only once the whole copy is in place.
  if (const auto copied = fs_.copyTreeIn(*files, name, item.identity, *target, newName); !copied) {
    return refusal(copied.error(), *files, item);
  }
  const auto removed = fs_.removeTreeIn(*files, name, item.identity);
  if (!removed && (removed.error().code == EXDEV || removed.error().code == ESTALE)) {
    // Refused before anything was removed (a mount made or the entry replaced since the copy): the
    // entry stays whole in the Trash, and the copy goes again rather than leave it restored twice.
    if (const auto copy = fs_.statusIn(*target, newName)) {
      (void)fs_.removeTreeIn(*target, newName, platform::EntryIdentity::of(*copy));
    }
    return refusal(removed.error(), *files, item);
  }
  // What a removal that failed half-way left in the Trash keeps its description; the whole copy
  // is on the Desktop.
  if (removed) forgetInfo(entry->trash, name);
  return {Outcome::Kind::done, {}};
}

TrashBrowser::Outcome TrashBrowser::deleteForever(const TrashedItem& item) {
  std::lock_guard lock(mutex_);
  const auto entry = topLevelEntry(item);
  if (!entry) return {};
  const auto files = openTrashFolder(entry->trash, "files");
  if (!files) return {};
  const std::string name = item.name();
  if (const auto removed = fs_.removeTreeIn(*files, name, item.identity); !removed) {
    return refusal(removed.error(), *files, item);
  }
  forgetInfo(entry->trash, name);
  return {Outcome::Kind::done, {}};
}

}  // namespace morvantide::engine
