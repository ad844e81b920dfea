#include "platform/freedesktop/trash_folders.h"

#include <set>
#include <string>
#include <utility>

#include "platform/paths.h"

namespace morvantide::platform {
namespace {

constexpr std::uint32_t kStickyBit = 01000;
// Write permission for the group or for others.
constexpr std::uint32_t kWritableByOthers = 0022;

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
  if (const auto top = fs_.openFolder(topdir); top && openSharedTrashIn(*top)) {
    candidates.push_back(topdir / ".Trash" / uid);
  }
  candidates.push_back(topdir / (".Trash-" + uid));
  return candidates;
}

std::optional<FileStatus> TrashFolders::ownFolder(const std::filesystem::path& folder) const {
  auto status = fs_.status(folder, FollowLinks::no);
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

Result<FolderHandle> TrashFolders::ownFolderIn(const FolderHandle& parent, const std::string& name, bool make) const {
  auto folder = fs_.openFolderIn(parent, name);
  if (!folder && folder.error().code == ENOENT && make) {
    // Another mover may make it meanwhile; whatever is there then is judged as it is.
    if (auto made = fs_.createFolderIn(parent, name); !made && made.error().code != EEXIST) return made.error();
    folder = fs_.openFolderIn(parent, name);
  }
  // A link fails the opening itself.
  if (!folder) return folder.error();
  // Judged as opened: whatever takes its name later, what goes through the handle lands here.
  const auto status = fs_.statusOf(*folder);
  if (!status) return status.error();
  if (status->owner != env_.userId()) {
    return systemError(EPERM, folder->path().string() + " belongs to user " + std::to_string(status->owner));
  }
  // Where others may write, they could rename or remove what the Trash holds, or put a folder of
  // theirs in the place of files/ or info/.
  if ((status->mode & kWritableByOthers) != 0) {
    if (auto narrowed = fs_.setModeOf(*folder, 0700); !narrowed) return narrowed.error();
  }
  return folder;
}

Result<OpenTrash> TrashFolders::openTrashIn(const FolderHandle& parent, const std::string& name,
                                            TrashFolder folder, bool make) const {
  // The Trash's own folder is narrowed before files/ and info/ are opened in it, so that no one
  // else can put a folder of theirs in their place from then on.
  const auto root = ownFolderIn(parent, name, make);
  if (!root) return root.error();
  // Both are judged before either is made: a Trash that may not be used gets nothing made in it.
  auto files = ownFolderIn(*root, "files", false);
  auto info = ownFolderIn(*root, "info", false);
  const auto missing = [](const Result<FolderHandle>& opened) { return !opened && opened.error().code == ENOENT; };
  if (!files && !missing(files)) return files.error();
  if (!info && !missing(info)) return info.error();
  // A Trash that is there gets no more made in it than a files/ its info files lack, as a move
  // into it would make one.
  if (!make && missing(info)) return info.error();
  if (missing(files)) files = ownFolderIn(*root, "files", true);
  if (!files) return files.error();
  if (missing(info)) info = ownFolderIn(*root, "info", true);
  if (!info) return info.error();
  auto place = root->path();
  return OpenTrash{std::move(folder), std::move(place), std::move(*files), std::move(*info)};
}

Result<FolderHandle> TrashFolders::openSharedTrashIn(const FolderHandle& top) const {
  auto shared = fs_.openFolderIn(top, ".Trash");
  if (!shared) return shared.error();
  const auto status = fs_.statusOf(*shared);
  if (!status) return status.error();
  if ((status->mode & kStickyBit) == 0 || status->owner != 0) {
    return systemError(EPERM, shared->path().string() + " is no Trash the administrator shares");
  }
  return shared;
}

Result<OpenTrash> TrashFolders::openTopTrash(const std::filesystem::path& path, std::uint64_t device) const {
  const auto none = [&](const std::string& why) {
    return systemError(EXDEV, "no Trash on the file system of " + path.string() + why);
  };
  const auto topdir = mountPointHolding(path, readMounts(fs_, mountInfo_));
  if (!topdir) return none("");
  const auto top = fs_.openFolder(*topdir);
  if (!top) return none(" (" + top.error().message + ")");
  // A file system inside another without a mount of its own (a btrfs subvolume) has no top folder.
  const auto topStatus = fs_.statusOf(*top);
  if (!topStatus || topStatus->device != device) return none("");
  const std::string uid = std::to_string(env_.userId());
  // The administrator's shared Trash as freedesktop.org asks for it: a folder, no link, with the
  // sticky bit. Owned by anyone else, its owner could swap the user's folder in it for one of
  // theirs. The user's folder in it that may not be used leaves the user's own Trash.
  if (const auto shared = openSharedTrashIn(*top)) {
    if (auto opened = openTrashIn(*shared, uid, {*topdir / ".Trash" / uid, *topdir}, true)) return opened;
  }
  auto opened = openTrashIn(*top, ".Trash-" + uid, {*topdir / (".Trash-" + uid), *topdir}, true);
  // A disk too full to make the Trash in says so: its Trash may well be usable once there is room.
  if (!opened && (opened.error().code == ENOSPC || opened.error().code == EDQUOT)) return opened.error();
  if (!opened) return none(" that may be used: " + opened.error().message);
  return opened;
}

Result<OpenTrash> TrashFolders::open(const std::filesystem::path& path, const FileStatus& entry) const {
  const auto home = this->home();
  const auto homeStatus = nearestExistingStatus(fs_, home.root);
  if (!homeStatus || entry.device != homeStatus->device || isOnSecondMount(entry, *homeStatus)) {
    return openTopTrash(path, entry.device);
  }
  return openHomeTrash(true);
}

Result<OpenTrash> TrashFolders::openHomeTrash(bool make) const {
  const auto home = this->home();
  if (make) {
    if (auto made = fs_.createDirectories(home.root); !made) return made.error();
  }
  // The home Trash may lie behind a link of the user's; its files/ and info/ may not.
  const auto place = resolvedPath(fs_, home.root);
  const auto parent = fs_.openFolder(place.parent_path());
  if (!parent) return parent.error();
  return openTrashIn(*parent, lastComponent(place), home, make);
}

Result<OpenTrash> TrashFolders::openExisting(const TrashFolder& folder) const {
  const std::string uid = std::to_string(env_.userId());
  const auto none = systemError(EINVAL, folder.root.string() + " is no Trash of user " + uid);
  if (!folder.topdir) return folder == home() ? openHomeTrash(false) : none;
  const auto top = fs_.openFolder(*folder.topdir);
  if (!top) return top.error();
  if (folder.root == *folder.topdir / (".Trash-" + uid)) return openTrashIn(*top, ".Trash-" + uid, folder, false);
  if (folder.root != *folder.topdir / ".Trash" / uid) return none;
  const auto shared = openSharedTrashIn(*top);
  if (!shared) return shared.error();
  return openTrashIn(*shared, uid, folder, false);
}

std::vector<TrashFolder> TrashFolders::all() const { return trashes(true); }

std::vector<TrashFolder> TrashFolders::allAtEveryMount() const { return trashes(false); }

std::vector<TrashFolder> TrashFolders::trashes(bool eachOnce) const {
  std::vector<TrashFolder> trashes{home()};
  std::set<std::pair<std::uint64_t, std::uint64_t>> seen;
  if (auto status = fs_.status(trashes.front().root, FollowLinks::yes)) seen.insert({status->device, status->inode});
  for (const auto& mount : readMounts(fs_, mountInfo_)) {
    if (isPseudoFileSystem(mount.type)) continue;
    for (const auto& candidate : candidatesAt(mount.mountPoint)) {
      const auto status = ownFolder(candidate);
      // The same file system mounted twice shows one Trash twice.
      if (!status || !holdsOwnFolders(candidate) || (!seen.insert({status->device, status->inode}).second && eachOnce)) {
        continue;
      }
      trashes.push_back({candidate, mount.mountPoint});
    }
  }
  return trashes;
}

}  // namespace morvantide::platform
