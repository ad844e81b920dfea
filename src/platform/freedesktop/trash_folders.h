#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/result.h"
#include "platform/environment.h"
#include "platform/file_system.h"
#include "platform/freedesktop/mount_table.h"

namespace morvantide::platform {

// One Trash in the freedesktop.org layout: `files/` holds the entries, `info/` one
// NAME.trashinfo for each.
struct TrashFolder {
  std::filesystem::path root;
  // The top folder of the file system the Trash lies on, where relative Path values of its info
  // files start; none for the home Trash, whose Path values are absolute.
  std::optional<std::filesystem::path> topdir;

  std::filesystem::path files() const { return root / "files"; }
  std::filesystem::path info() const { return root / "info"; }
  // The info file of the entry called `name`.
  std::filesystem::path infoFile(std::string_view name) const;

  bool operator==(const TrashFolder&) const = default;
};

// A Trash opened for moves into it: its files/ and info/ held open, each checked as it was opened
// to be a real folder of the user that no one else may write in. Whatever is done to their paths
// since, what goes through these handles lands in the very folders checked.
struct OpenTrash {
  TrashFolder folder;
  // Where its root really lies (no link in it): nothing that is the Trash, lies in it or holds it
  // moves into it.
  std::filesystem::path place;
  FolderHandle files;
  FolderHandle info;
};

// Where the user's Trashes lie: the home Trash ($XDG_DATA_HOME/Trash) for what lies on its file
// system, and for every other file system a Trash at its top folder ("$topdir"), by the rules of
// the freedesktop.org Trash: "$topdir/.Trash/$uid" when "$topdir/.Trash" is a
// folder (not a link) with the sticky bit that the administrator owns, else "$topdir/.Trash-$uid".
// A Trash folder that is a link, or that belongs to another user, is never used, nor one whose
// files/ or info/ is: a disk is as the machine that wrote it left it. Every call looks afresh.
class TrashFolders {
 public:
  // `mountInfo` is the kernel's table of the mounts this process sees.
  TrashFolders(const FileSystem& fs, const Environment& env,
               std::filesystem::path mountInfo = std::filesystem::path(kMountInfoFile));

  // $XDG_DATA_HOME/Trash, whether it exists or not.
  TrashFolder home() const;

  // The Trash for the entry at `path` (standard form, where it really lies) whose status is
  // `entry`, opened for moves into it: the home Trash when the entry lies on the mount that holds
  // the home Trash, else the Trash at the top of the entry's own mount, be it another disk or a
  // second mount of the home's own (a rename never crosses mounts). Its folder, files/ and
  // info/ are made where missing, and each is opened from the one above it without following a
  // link and taken only when it is a folder of the user's: one that others may write in is
  // narrowed to 0700 first, as opened. Fails, saying why, when the entry's file system has no Trash
  // this user may use or make (EXDEV for a disk's Trash).
  Result<OpenTrash> open(const std::filesystem::path& path, const FileStatus& entry) const;

  // The Trash `folder`, one that `all` gives, opened as it is now to look in and tidy: reached and
  // checked as `open` reaches and checks a Trash, with nothing made but a missing files/. ENOENT
  // when it or its info/ is missing; ELOOP or ENOTDIR through a link, EPERM where it is not the
  // user's.
  Result<OpenTrash> openExisting(const TrashFolder& folder) const;

  // Every Trash there is to look in: the home Trash first (even when missing), then each that
  // exists and may be used at the top of a mounted file system the user can reach (the kernel's
  // pseudo file systems left out), each once.
  std::vector<TrashFolder> all() const;
  // Every Trash as `all` finds them, at every place one shows: the Trash of a disk mounted at two
  // places (a folder of it bound elsewhere) once at the top of each, as a move through either
  // names it.
  std::vector<TrashFolder> allAtEveryMount() const;

  // The user whose Trashes these are.
  std::uint32_t user() const { return env_.userId(); }

  // The mounts this process sees now.
  std::vector<Mount> mounts() const { return readMounts(fs_, mountInfo_); }

 private:
  // The Trash folders that may be used at `topdir`, best first.
  std::vector<std::filesystem::path> candidatesAt(const std::filesystem::path& topdir) const;
  // `all`, with each Trash once, or at each place it shows.
  std::vector<TrashFolder> trashes(bool eachOnce) const;
  // The home Trash, opened; made first where missing when `make`.
  Result<OpenTrash> openHomeTrash(bool make) const;
  // The Trash at the top of the file system `device` that holds the entry at `path`, opened.
  Result<OpenTrash> openTopTrash(const std::filesystem::path& path, std::uint64_t device) const;
  // "$topdir/.Trash" in the open `top` when the administrator made it for all users: no link, the
  // sticky bit, owned by root (EPERM when not).
  Result<FolderHandle> openSharedTrashIn(const FolderHandle& top) const;
  // The Trash `folder`, the folder `name` of the open `parent`, opened with its files/ and info/
  // as `open` says; each made first where missing when `make`, and only files/ when not.
  Result<OpenTrash> openTrashIn(const FolderHandle& parent, const std::string& name, TrashFolder folder,
                                bool make) const;
  // The folder `name` of the open `parent` (made first when missing and `make`), opened without
  // following a link, when it is the user's own; narrowed to 0700 where others may write in it.
  Result<FolderHandle> ownFolderIn(const FolderHandle& parent, const std::string& name, bool make) const;
  // True when the files/ and info/ of the Trash folder `trash` are each missing or a real folder
  // (no link) of this user: through a link, listing, restoring and deleting would act wherever
  // it leads.
  bool holdsOwnFolders(const std::filesystem::path& trash) const;
  // The status of `folder` when it is a real folder (no link) of this user.
  std::optional<FileStatus> ownFolder(const std::filesystem::path& folder) const;

  const FileSystem& fs_;
  const Environment& env_;
  std::filesystem::path mountInfo_;
};

}  // namespace morvantide::platform
