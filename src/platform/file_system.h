#pragma once

#include <cerrno>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <ctime>
#include <filesystem>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/result.h"

namespace morvantide::platform {

using SystemTime = std::chrono::system_clock::time_point;

enum class FileType { regular, directory, symlink, other };

// What lstat (or stat, when links are followed) says about one entry.
struct FileStatus {
  FileType type = FileType::other;
  std::int64_t size = 0;            // logical length in bytes
  std::int64_t allocatedSize = 0;   // space taken on disk: st_blocks * 512
  SystemTime modified{};
  SystemTime accessed{};            // last read of the contents (st_atim)
  SystemTime changed{};             // last change of the entry itself: contents, name, dates set (st_ctim)
  std::uint64_t device = 0;
  std::uint64_t inode = 0;
  std::uint32_t owner = 0;
  std::uint32_t mode = 0;           // permission bits only
  std::uint64_t linkCount = 0;
  // The root of a mounted file system: a mount point, a bind mount of a folder of the same disk
  // included (its device number is its neighbours'). Known for status and statusIn.
  bool mountRoot = false;
  // The mount the entry is reached through, as the kernel numbers mounts (statx's mount id); none
  // where the kernel does not say. Two mounts of one disk share the device number, yet nothing
  // is renamed from one to the other.
  std::optional<std::uint64_t> mountId;
};

// True when `entry` lies on the disk of `home` but is reached through another mount of it (a
// folder of that disk bound elsewhere, or the disk mounted twice): a rename between the two fails
// (EXDEV) though the device numbers match. False where either mount is not known.
bool isOnSecondMount(const FileStatus& entry, const FileStatus& home);

// What makes an entry the very one a user was shown: the same object (device and inode), of the
// same kind, not modified since. A name that now leads to another entry, or to this one changed,
// fails the comparison; so does one re-created under the same name, even where it got the old
// inode back. Any program may set a modification date back after an edit; the change time is set
// by the kernel alone, at every edit, rename, new link or date set, so it is compared too. A move
// of the entry itself changes it: an identity is taken again after every move of our own.
struct EntryIdentity {
  std::uint64_t device = 0;
  std::uint64_t inode = 0;
  FileType type = FileType::other;
  SystemTime modified{};
  SystemTime changed{};

  static EntryIdentity of(const FileStatus& status) {
    return {status.device, status.inode, status.type, status.modified, status.changed};
  }
  // True when `status` describes this entry, unchanged.
  bool matches(const FileStatus& status) const { return *this == of(status); }

  bool operator==(const EntryIdentity&) const = default;
};

// A mount as a walk met it: the mount the kernel numbers (statx's mount id), or where the kernel
// gives no number, the disk; and the folder it showed at its root. The kernel gives a number to a
// new mount again once its mount is gone, so a mount made later over the same folder may carry
// the old one's number: the folder at its root tells them apart.
struct MountIdentity {
  std::uint64_t device = 0;
  std::optional<std::uint64_t> mountId;
  std::uint64_t rootInode = 0;

  // The mount `status` lies on, `status` being its root folder's where that counts.
  static MountIdentity of(const FileStatus& status) { return {status.device, status.mountId, status.inode}; }
  // True when the entry looked at as `status` lies on this mount.
  bool holds(const FileStatus& status) const {
    return status.device == device && (!mountId || !status.mountId || *mountId == *status.mountId);
  }
  // True when the folder looked at as `status` is still this mount's root: a mount's root, on this
  // mount, the very folder.
  bool isRoot(const FileStatus& status) const { return status.mountRoot && holds(status) && status.inode == rootInode; }

  bool operator==(const MountIdentity&) const = default;
};

// An entry as a user was shown it: `relative` (names only, never empty) below the folder `base`
// (a standard absolute path without a link in it), and what it was then. Whatever acts on it
// opens `base`, goes down to the entry without following a link or entering a mount, and acts
// only while the entry there is still `identity` (see reachShownEntry). An entry a walk found on a
// file system mounted below the folder it walked has the mount's root as its `base`, and the
// mount as `baseMount`: it is reached only while that very mount is still mounted there.
struct ShownEntry {
  std::filesystem::path base;
  std::filesystem::path relative;
  EntryIdentity identity;
  std::optional<MountIdentity> baseMount = std::nullopt;

  // Where it lies: `relative` below `base`.
  std::filesystem::path path() const { return base / relative; }

  bool operator==(const ShownEntry&) const = default;
};

// One name in a folder listing; `type` is the listing's own hint and absent when it has none.
struct DirectoryEntry {
  std::string name;
  std::optional<FileType> type;

  bool operator==(const DirectoryEntry&) const = default;
};

enum class FollowLinks { no, yes };

// Where a new file's contents must be before its creation counts as done: on the storage device
// (fsync; it survives a power cut), or in the page cache (it survives the process, not a power cut).
enum class Durability { onDisk, pageCache };

// Shared locks of one file or folder coexist; an exclusive one excludes every other lock.
enum class LockKind { shared, exclusive };
// Whether taking a lock waits for a conflicting one to go, or fails at once (EWOULDBLOCK).
enum class LockWait { untilFree, never };

// An advisory lock (flock) on a file or folder, held until the object goes; the system lets go
// of it when the process ends, however it ends. An empty lock holds nothing.
class FileLock {
 public:
  FileLock() = default;
  explicit FileLock(int descriptor) : fd_(descriptor) {}
  FileLock(FileLock&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
  FileLock& operator=(FileLock&& other) noexcept;
  FileLock(const FileLock&) = delete;
  FileLock& operator=(const FileLock&) = delete;
  ~FileLock();

 private:
  int fd_ = -1;
};

// An open regular file, read-only; closes itself.
class ReadableFile {
 public:
  ReadableFile(int descriptor, FileStatus status) : fd_(descriptor), status_(status) {}
  ReadableFile(ReadableFile&& other) noexcept;
  ReadableFile& operator=(ReadableFile&& other) noexcept;
  ReadableFile(const ReadableFile&) = delete;
  ReadableFile& operator=(const ReadableFile&) = delete;
  ~ReadableFile();

  // Reads up to buffer.size() bytes from the current position; 0 at the end.
  Result<std::size_t> read(std::span<std::byte> buffer);
  // Reads up to buffer.size() bytes at `offset` without moving the position.
  Result<std::size_t> readAt(std::int64_t offset, std::span<std::byte> buffer);
  // Asks the system to drop the file's cached pages (posix_fadvise DONTNEED), so that reading it
  // next comes from the storage device. Only pages already on the device can go; advice that is
  // not taken leaves the file as it was.
  void dropCachedPages();
  // The status of the open file (fstat at open time).
  const FileStatus& status() const { return status_; }
  int descriptor() const { return fd_; }

 private:
  int fd_ = -1;
  FileStatus status_;
};

// A folder opened as a place to name entries in, reached without following any link; names
// looked up, opened or removed in it stay in that very folder whatever later happens to the path
// it was opened by. Closes itself.
class FolderHandle {
 public:
  FolderHandle(int descriptor, std::filesystem::path path) : fd_(descriptor), path_(std::move(path)) {}
  FolderHandle(FolderHandle&& other) noexcept : fd_(std::exchange(other.fd_, -1)), path_(std::move(other.path_)) {}
  FolderHandle& operator=(FolderHandle&& other) noexcept;
  FolderHandle(const FolderHandle&) = delete;
  FolderHandle& operator=(const FolderHandle&) = delete;
  ~FolderHandle();

  // The path it was opened by; by now it may lead elsewhere or nowhere.
  const std::filesystem::path& path() const { return path_; }
  int descriptor() const { return fd_; }

 private:
  int fd_ = -1;
  std::filesystem::path path_;
};

// An open regular file whose bytes are written over in place; closes itself.
class WritableFile {
 public:
  virtual ~WritableFile() = default;

  // The status of the open file (fstat at open time).
  virtual const FileStatus& status() const = 0;
  // Writes all of `data` at `offset`, going on after a short write; the first error fails it.
  virtual Status writeAt(std::int64_t offset, std::span<const std::byte> data) = 0;
  // Returns once the data written so far is on the storage device (fdatasync), not only in the
  // page cache.
  virtual Status syncData() = 0;
};

// Every file-system operation the engines use. Nothing here follows a symbolic link unless
// asked to, and nothing ever replaces an existing entry except `replace`, which exists for
// atomic rewrites of our own files.
class FileSystem {
 public:
  virtual ~FileSystem() = default;

  // lstat (FollowLinks::no) or stat of the path.
  virtual Result<FileStatus> status(const std::filesystem::path& path, FollowLinks follow) const = 0;
  // The entries of a folder without "." and "..", sorted by name in byte order.
  virtual Result<std::vector<DirectoryEntry>> list(const std::filesystem::path& folder) const = 0;
  // Opens a regular file for reading with O_NOFOLLOW | O_NONBLOCK; a link, FIFO, device or
  // folder is refused (ELOOP or EINVAL) without blocking.
  virtual Result<ReadableFile> openRegularFile(const std::filesystem::path& path) const = 0;
  // Opens an existing regular file for writing in place (no truncation, no creation) with
  // O_NOFOLLOW | O_NONBLOCK; a link, FIFO, device or folder is refused without blocking.
  virtual Result<std::unique_ptr<WritableFile>> openRegularFileForWriting(const std::filesystem::path& path) const = 0;
  // The whole content of a regular file.
  virtual Result<std::string> readFile(const std::filesystem::path& path) const = 0;
  // Creates the folder and its missing parents (mode 0700 for new ones).
  virtual Status createDirectories(const std::filesystem::path& folder) const = 0;
  // Creates a new file with the contents (O_EXCL: fails with EEXIST when the name is taken),
  // flushed to the disk unless asked otherwise.
  virtual Status createFileExclusive(const std::filesystem::path& path, std::string_view contents,
                                     std::uint32_t mode = 0600, Durability durability = Durability::onDisk) const = 0;
  // Renames `from` over `to`, replacing it atomically. Only for rewriting our own files.
  virtual Status replace(const std::filesystem::path& from, const std::filesystem::path& to) const = 0;
  // Renames `from` to `to` and fails with EEXIST rather than replace anything; fails with EXDEV
  // across file systems (never copies).
  virtual Status moveNoReplace(const std::filesystem::path& from, const std::filesystem::path& to) const = 0;
  // Removes one file, link (as the link) or empty folder.
  virtual Status removeEntry(const std::filesystem::path& path) const = 0;
  // Removes a folder with everything in it, or a single entry; links are removed as links. A
  // mount is never entered, whatever it shows (another disk, or a folder of this one by a bind
  // mount): the whole entry is looked through first, and where a file system is mounted anywhere
  // in it (on the entry itself, a folder or a file) nothing is removed and it fails with EXDEV;
  // one mounted after that look is not entered either, and the removal stops there with EBUSY,
  // having removed what it met before.
  virtual Status removeTree(const std::filesystem::path& path) const = 0;
  // Copies the entry at `from` (a file with its holes kept, a link as the link, a FIFO, socket or
  // device made anew, or a folder with everything in it) to the new name `to`, on any file
  // system, never following a link; entries keep their permissions and dates. The copy is made
  // beside `to` under a hidden name and renamed into place once whole and flushed to the disk,
  // so `to` never shows a part copy; a copy that fails is removed again, and one left by a
  // process killed half-way goes with the next copy to `to`. Fails with EEXIST when `to` is taken,
  // and with EXDEV at a mount inside `from` (or on it): the files of another file system, or
  // another place's shown by a bind mount, are not the entry's to carry along.
  virtual Status copyTree(const std::filesystem::path& from, const std::filesystem::path& to) const = 0;
  // The path with every symbolic link in it resolved (realpath); fails when some part of it does
  // not exist.
  virtual Result<std::filesystem::path> resolve(const std::filesystem::path& path) const = 0;
  // Locks the existing file or folder at `path` (or what a link there leads to) as `kind` asks.
  virtual Result<FileLock> lock(const std::filesystem::path& path, LockKind kind, LockWait wait) const = 0;
  // Sets the access date of the entry at `path` itself (a link as the link), leaving its
  // modification date; fails where the user may not change the entry's dates.
  virtual Status setAccessed(const std::filesystem::path& path, SystemTime accessed) const = 0;

  // Opens the folder at the standard absolute `path` without following a link at any of its
  // components, the last included: a path through a link fails (ELOOP or ENOTDIR), and so does
  // one that is not standard (EINVAL).
  virtual Result<FolderHandle> openFolder(const std::filesystem::path& path) const = 0;
  // Opens the folder `relative` below the open `base` (names only: no "." or "..", not absolute;
  // empty for `base` itself) without following a link at any component and without entering
  // another mounted file system on the way, a bind mount of the same disk included: ELOOP or
  // ENOTDIR through a link, EXDEV at a mount point, EINVAL for a path that is not names only.
  // What lies below a folder the scan judged is reached this way, never by a path from "/".
  virtual Result<FolderHandle> openFolderIn(const FolderHandle& base, const std::filesystem::path& relative) const = 0;
  // What lstat says of the entry `name` in `folder`. A name is one component: never empty, ".",
  // ".." or holding a "/" (EINVAL), in this and the calls below.
  virtual Result<FileStatus> statusIn(const FolderHandle& folder, const std::string& name) const = 0;
  // openRegularFileForWriting for the entry `name` in `folder`.
  virtual Result<std::unique_ptr<WritableFile>> openRegularFileForWritingIn(const FolderHandle& folder,
                                                                          const std::string& name) const = 0;
  // Removes the entry `name` in `folder` (never a folder) when it is still the file `expected`
  // (same device and inode); when the name has been given to another entry meanwhile, removes
  // nothing and fails with ESTALE.
  virtual Status removeFileIn(const FolderHandle& folder, const std::string& name,
                              const FileStatus& expected) const = 0;
  // createFileExclusive for the new entry `name` in `folder`, whose permission bits are then
  // exactly `mode`, whatever the process's umask.
  virtual Status createFileExclusiveIn(const FolderHandle& folder, const std::string& name, std::string_view contents,
                                       std::uint32_t mode, Durability durability = Durability::onDisk) const = 0;
  // createFileExclusiveIn, but the file is written without a name and linked in as `name` only
  // once whole: a process killed on the way leaves nothing in the folder. EEXIST when the name is
  // taken; EOPNOTSUPP, having made nothing, where the folder's file system cannot make a file
  // without a name.
  virtual Status createLinkedFileIn(const FolderHandle& folder, const std::string& name, std::string_view contents,
                                    std::uint32_t mode, Durability durability = Durability::onDisk) const = 0;
  // What fstat says of the open folder itself: the very folder the handle holds, wherever its path
  // leads by now.
  virtual Result<FileStatus> statusOf(const FolderHandle& folder) const = 0;
  // Makes the new folder `name` in `folder`, mode 0700 (EEXIST when the name is taken).
  virtual Status createFolderIn(const FolderHandle& folder, const std::string& name) const = 0;
  // Sets the permission bits of the open folder itself to exactly `mode`.
  virtual Status setModeOf(const FolderHandle& folder, std::uint32_t mode) const = 0;
  // Returns once everything written to the file system that holds `folder` is on the storage
  // device (syncfs): one flush for many new files, where a flush of each would wait for the
  // device once per file.
  virtual Status flushFileSystemOf(const FolderHandle& folder) const = 0;
  // Returns once the names in `folder` (entries made, moved in or out, removed) are on the
  // storage device (fsync of the folder).
  virtual Status flushFolder(const FolderHandle& folder) const = 0;
  // removeTree for the entry `name` in `folder` when it is still the entry `expected`: when the
  // name has been given to another entry meanwhile, or this one changed, removes nothing and
  // fails with ESTALE.
  virtual Status removeTreeIn(const FolderHandle& folder, const std::string& name,
                              const EntryIdentity& expected) const = 0;
  // copyTree for the entry `name` of `from` to the new name `newName` in `to`, when it is still the
  // entry `expected` (ESTALE, copying nothing, when not).
  virtual Status copyTreeIn(const FolderHandle& from, const std::string& name, const EntryIdentity& expected,
                            const FolderHandle& to, const std::string& newName) const = 0;
  // Where a file system is mounted in the entry `name` of `folder` (the entry itself included),
  // as its path below `folder` ("olddir/share"): the first mount that removeTreeIn or copyTreeIn
  // would refuse. None where there is no mount; fails where a folder of the entry cannot be read.
  virtual Result<std::optional<std::filesystem::path>> findMountIn(const FolderHandle& folder,
                                                                   const std::string& name) const = 0;
  // Renames the entry `from` in `folder` over its entry `to`, replacing it atomically. Only for
  // rewriting a file whose new contents were just written under `from`.
  virtual Status replaceIn(const FolderHandle& folder, const std::string& from, const std::string& to) const = 0;
  // Moves the entry `name` of `from` (a file, a link as the link, or a folder) to the new name
  // `newName` in `to` when it is still the entry `expected`, unchanged (EntryIdentity): ESTALE
  // when the name has been given to another entry meanwhile or the entry changed, EEXIST rather
  // than replace anything, EXDEV across file systems (never copies).
  virtual Status moveNoReplaceIn(const FolderHandle& from, const std::string& name, const FileStatus& expected,
                                 const FolderHandle& to, const std::string& newName) const = 0;
};

// A shown entry reached again: the folder that holds it, its name there, and what it is now.
struct ReachedEntry {
  FolderHandle folder;
  std::string name;
  FileStatus status;
};

// Reaches the entry `shown` names as ShownEntry says: `base` opened without a link on its path
// and, where the entry lies on a mount the walk entered, still the root of that mount (ESTALE when
// another is mounted there now, or none), the folders below it without following a link or
// entering a mount (ELOOP, ENOTDIR or EXDEV), and the entry itself still the one shown (ESTALE
// when the name leads to another entry or to it changed; ENOENT when it is gone).
Result<ReachedEntry> reachShownEntry(const FileSystem& fs, const ShownEntry& shown);

// What the entry `shown` is now, in the open `folder` that holds it (reached for another entry of
// that folder): fails as reachShownEntry does when the name leads to another entry or to it changed.
Result<FileStatus> shownEntryStatusIn(const FileSystem& fs, const FolderHandle& folder, const ShownEntry& shown);

// True when reaching or moving a shown entry failed because it is no longer the entry shown:
// replaced, modified or gone since (ESTALE or ENOENT). Such an entry is skipped, never retried.
inline bool isChangedSinceShown(const Error& error) { return error.code == ESTALE || error.code == ENOENT; }

// The entry at the standard absolute `path` as it is at this moment, below the folder that holds
// it: for moves of what a user picked just now, whose identity is taken now. Fails as
// reachShownEntry does, and when `path` is "/" (EINVAL).
Result<ShownEntry> entryAsItIsNow(const FileSystem& fs, const std::filesystem::path& path);

// What a listing shows of the entry it found at the absolute `path`: the entry as it is now, in
// the folder that holds it where that really lies (see physicalPath). None when it cannot be
// looked at; whatever was listed without one never moves.
std::optional<ShownEntry> listedEntry(const FileSystem& fs, const std::filesystem::path& path);

// The real file system of this machine.
const FileSystem& systemFileSystem();

// What stat says of the nearest folder of `path` that exists, `path` itself included: the disk
// and the mount an entry made at `path` would lie on. None when not even "/" can be looked at.
std::optional<FileStatus> nearestExistingStatus(const FileSystem& fs, std::filesystem::path path);

// True when something exists at the path, following links (a dangling link does not exist).
bool exists(const FileSystem& fs, const std::filesystem::path& path);
// True when the path is a folder or a link to one.
bool isDirectory(const FileSystem& fs, const std::filesystem::path& path);

// The standard path with every symbolic link in it resolved; the standard path itself when it
// cannot be resolved (it does not exist).
std::filesystem::path resolvedPath(const FileSystem& fs, const std::filesystem::path& path);

// Where an entry really lies: the links in its folders resolved, its last component kept as it
// is (a link is the link). /home/bob/Caches/x with Caches a link to /srv is /srv/x.
std::filesystem::path physicalPath(const FileSystem& fs, const std::filesystem::path& path);

// The whole content of the regular file at `path` (opened as openRegularFile does), at most
// `maxBytes` long; none when it cannot be read or is longer, even if it grows while it is read.
// For files of outside origin that are small when they are what they claim to be.
std::optional<std::string> readSmallFile(const FileSystem& fs, const std::filesystem::path& path,
                                         std::int64_t maxBytes);
// readSmallFile of the regular file `file`, opened and not yet read.
std::optional<std::string> readSmallFile(ReadableFile& file, std::int64_t maxBytes);

// Writes the file so that readers see the old or the new contents, never a mix: a new file
// beside it, flushed, then renamed over it. On failure the old file is untouched and the new
// one removed. While it writes, it holds a shared lock on the folder, so that
// removeLeftoversOfAtomicWrites leaves its new file alone.
Status writeFileAtomically(const FileSystem& fs, const std::filesystem::path& path, std::string_view contents);

// writeFileAtomically for the entry `name` in `folder`, the new file's permission bits exactly
// `mode`: everything happens in that very folder, whatever its path has come to lead to since it
// was opened. The new file is written without a name (createLinkedFileIn) where the file system
// allows, and gets its hidden name only for the rename: a kill while it is written leaves nothing,
// and one in the instant before the rename leaves what removeLeftoversOfAtomicWritesIn takes
// away. While it writes, it holds a shared lock on the folder, as writeFileAtomically does.
Status writeFileAtomicallyIn(const FileSystem& fs, const FolderHandle& folder, const std::string& name,
                             std::string_view contents, std::uint32_t mode);

// Makes the new file `name` in `folder` (permission bits exactly `mode`) so that it shows whole or
// not at all, and never replaces anything (EEXIST when the name is taken by then): written without
// a name and linked in as `name` (createLinkedFileIn), so that a kill leaves nothing; where the
// file system cannot do that, written (and flushed, when `durability` asks) under a hidden name
// beside it, then moved to `name` (the hidden file is removed again when that fails).
Status createFileAtomicallyIn(const FileSystem& fs, const FolderHandle& folder, const std::string& name,
                              std::string_view contents, std::uint32_t mode,
                              Durability durability = Durability::onDisk);

// Moves the entry at `path` aside to "<path>.broken-<local date of today>" ("-2", "-3", ... after
// the date when that name is taken, up to 100 a day), never over anything, and returns where it
// went: a file of ours that cannot be read is kept for the user, not deleted or overwritten.
Result<std::filesystem::path> moveAside(const FileSystem& fs, const std::filesystem::path& path, const std::tm& today);

// Removes the new files that atomic writes into `folder` (of any file: writeFileAtomically and
// writeFileAtomicallyIn, of this version or an earlier one) left when their process died before
// the rename: regular files named ".NAME.tmp-" and digits. Only when no writer in any process is at
// work in the folder (an exclusive lock on it is free); otherwise, or when the folder cannot be
// read, it leaves everything as it is. Returns how many it removed.
int removeLeftoversOfAtomicWritesIn(const FileSystem& fs, const std::filesystem::path& folder);

// Removes the new files that writes of `path` left beside it when their process died before the
// rename. Only when no writer in any process is at work in the folder (an exclusive lock on it
// is free); otherwise, or when the folder cannot be read, it leaves everything as it is.
void removeLeftoversOfAtomicWrites(const FileSystem& fs, const std::filesystem::path& path);

}  // namespace morvantide::platform
