#include "platform/freedesktop/trash_folders.h"

#include <set>
#include <string>
#include <utility>

#include "platform/paths.h"

namespace morvantide::platform {
namespace {

constexpr std::uint32_t kStickyBit = 01000;

// The device of the file system a path lies on, or would lie on once made: that of its nearest
// folder that exists.
std::optional<std::uint64_t> deviceOf(const FileSystem& fs, std::filesystem::path path) {
  for (;;) {
    if (auto status = fs.status(path, FollowLinks::yes)) return status->device;
    if (path == path.parent_path()) return std::nullopt;
    path = path.parent_path();
  }
}

// "$topdir/.Trash" when the administrator made it for all users as freedesktop.org asks: a
// folder, no link, with the sticky bit. Owned by anyone else, its owner could swap a user's own
// folder in it for a link to a folder of theirs between our look and our move.
std::optional<std::filesystem::path> sharedTrash(const FileSystem& fs, const std::filesystem::path& topdir) {
  auto shared = topdir / ".Trash";
  const auto status = fs.status(shared, FollowLinks::no);
  if (!status || status->type != FileType::directory || (status->mode & kStickyBit) == 0 || status->owner != 0) {
    return std::nullopt;
  }
  return shared;
}

}  // namespace

std::filesystem::path TrashFolder::infoFile(std::string_view name) const {
  return info() / (std::string(name) + ".trashinfo");
}

TrashFolders::TrashFolders(const FileSystem& fs, const Environment& env, std::filesystem::path mountInfo)
    : fs_(fs), env_(env), mountInfo_(std::move(mountInfo)) {}

TrashFolder TrashFolders::home() const { return {standardPath(env_.dataHome() / "Trash"), std::nullopt}; }

std::vector<std::filesystem::path> TrashFolders::candidatesAt(const std::filesystem::path& topdir) const {
  const std::string uid = std::to_string(env_.userId());
  std::vector<std::filesystem::path> candidates;
  if (auto shared = sharedTrash(fs_, topdir)) candidates.push_back(*shared / uid);
  candidates.push_back(topdir / (".Trash-" + uid));
  return candidates;
}

std::optional<FileStatus> TrashFolders::ownFolder(const std::filesystem::path& folder, bool make) const {
  auto status = fs_.status(folder, FollowLinks::no);
  if (!status && make && status.error().code == ENOENT) {
    // Made 0700; then looked at again, so that whatever took the name meanwhile is judged as it is.
    (void)fs_.createDirectories(folder);
    status = fs_.status(folder, FollowLinks::no);
  }
  if (!status || status->type != FileType::directory || status->owner != env_.userId()) return std::nullopt;
  return *status;
}

bool TrashFolders::holdsOwnFolders(const std::filesystem::path& trash) const {
  for (const char* part : {"files", "info"}) {
    const auto status = fs_.status(trash / part, FollowLinks::no);
    if (!status && status.error().code == ENOENT) continue;
    if (!status || status->type != FileType::directory || status->owner != env_.userId()) return false;
  }
  return true;
}

std::optional<TrashFolder> TrashFolders::topTrashFor(const std::filesystem::path& path, std::uint64_t device) const {
  // The mount the entry's folder lies in: the deepest mount point that holds it.
  const auto folder = physicalPath(fs_, path).parent_path();
  std::optional<std::filesystem::path> topdir;
  for (const auto& mount : readMounts(fs_, mountInfo_)) {
    if (isSameOrInside(folder, mount.mountPoint) && (!topdir || isSameOrInside(mount.mountPoint, *topdir))) {
      topdir = mount.mountPoint;
    }
  }
  if (!topdir) return std::nullopt;
  // A file system inside another without a mount of its own (a btrfs subvolume) has no top folder.
  const auto top = fs_.status(*topdir, FollowLinks::yes);
  if (!top || top->device != device) return std::nullopt;
  for (const auto& candidate : candidatesAt(*topdir)) {
    if (ownFolder(candidate, true) && holdsOwnFolders(candidate)) return TrashFolder{candidate, *topdir};
  }
  return std::nullopt;
}

Result<TrashFolder> TrashFolders::forEntry(const std::filesystem::path& path) const {
  const auto entry = fs_.status(path, FollowLinks::no);
  if (!entry) return entry.error();
  const auto trash =
      entry->device == deviceOf(fs_, home().root) ? std::optional(home()) : topTrashFor(path, entry->device);
  if (!trash) return systemError(EXDEV, "no Trash on the file system of " + path.string());
  if (auto made = fs_.createDirectories(trash->files()); !made) return made.error();
  if (auto made = fs_.createDirectories(trash->info()); !made) return made.error();
  return *trash;
}

std::vector<TrashFolder> TrashFolders::all() const {
  std::vector<TrashFolder> trashes{home()};
  std::set<std::pair<std::uint64_t, std::uint64_t>> seen;
  if (auto status = fs_.status(trashes.front().root, FollowLinks::yes)) seen.insert({status->device, status->inode});
  for (const auto& mount : readMounts(fs_, mountInfo_)) {
    if (isPseudoFileSystem(mount.type)) continue;
    for (const auto& candidate : candidatesAt(mount.mountPoint)) {
      const auto status = ownFolder(candidate, false);
      // The same file system mounted twice shows one Trash twice.
      if (!status || !holdsOwnFolders(candidate) || !seen.insert({status->device, status->inode}).second) continue;
      trashes.push_back({candidate, mount.mountPoint});
    }
  }
  return trashes;
}

}  // namespace morvantide::platform
