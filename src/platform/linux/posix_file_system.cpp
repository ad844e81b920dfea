#include "platform/linux/posix_file_system.h"

#include <dirent.h>
#include <fcntl.h>
#include <linux/openat2.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstdio>
#include <cstring>
#include <memory>
#include <random>
#include <vector>

#include "platform/freedesktop/mount_table.h"
#include "platform/linux/shared_folder_stack.h"
#include "platform/paths.h"

namespace morvantide::platform {
namespace {

std::optional<FileType> typeFromDirent(unsigned char type) {
  switch (type) {
    case DT_REG: return FileType::regular;
    case DT_DIR: return FileType::directory;
    case DT_LNK: return FileType::symlink;
    case DT_UNKNOWN: return std::nullopt;
    default: return FileType::other;
  }
}

FileType typeFromMode(mode_t mode) {
  if (S_ISREG(mode)) return FileType::regular;
  if (S_ISDIR(mode)) return FileType::directory;
  if (S_ISLNK(mode)) return FileType::symlink;
  return FileType::other;
}

Error lastError(const char* operation, const std::filesystem::path& path) {
  return systemError(errno, std::string(operation) + " " + path.string());
}

struct FdCloser {
  int fd;
  ~FdCloser() {
    if (fd >= 0) ::close(fd);
  }
};

Status writeAll(int fd, std::string_view contents) {
  while (!contents.empty()) {
    const ssize_t n = ::write(fd, contents.data(), contents.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      return systemError(errno, "write");
    }
    contents.remove_prefix(static_cast<std::size_t>(n));
  }
  return {};
}

// A regular file opened for writing over its bytes.
class PosixWritableFile final : public WritableFile {
 public:
  PosixWritableFile(int descriptor, FileStatus status) : fd_(descriptor), status_(status) {}
  ~PosixWritableFile() override { ::close(fd_); }
  PosixWritableFile(const PosixWritableFile&) = delete;
  PosixWritableFile& operator=(const PosixWritableFile&) = delete;

  const FileStatus& status() const override { return status_; }

  Status writeAt(std::int64_t offset, std::span<const std::byte> data) override {
    while (!data.empty()) {
      const ssize_t n = ::pwrite(fd_, data.data(), data.size(), offset);
      if (n < 0) {
        if (errno == EINTR) continue;
        return systemError(errno, "write");
      }
      // A regular file never takes nothing without an error; guard against looping forever.
      if (n == 0) return systemError(EIO, "write");
      data = data.subspan(static_cast<std::size_t>(n));
      offset += n;
    }
    return {};
  }

  Status syncData() override {
    if (::fdatasync(fd_) != 0) return systemError(errno, "fdatasync");
    return {};
  }

 private:
  int fd_;
  FileStatus status_;
};

// What an entry is, its mount-root mark included; below, beside the mount table it falls back on.
Result<FileStatus> statusAt(int dirFd, const char* name, int flags, const std::filesystem::path& path);

// The folder that holds the entry at `path`, reached as the path says, links in it followed: for
// the calls that take an entry by its path.
Result<FolderHandle> openParent(const std::filesystem::path& path) {
  const auto parent = standardPath(path).parent_path();
  const int fd = ::open(parent.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return lastError("open", parent);
  return FolderHandle(fd, parent);
}

struct OpenedRegularFile {
  int fd;
  FileStatus status;
};

// Opens `name` in the folder `dirFd` (AT_FDCWD: the path itself) with `access` (O_RDONLY or
// O_WRONLY) when it is a regular file: never through a link, never waiting on a FIFO or device,
// which are refused. `path` names it in errors. Its status tells whether the file opened is the
// root of a mount: a file of another place shown again over this one by a bind mount.
Result<OpenedRegularFile> openRegular(int dirFd, const char* name, const std::filesystem::path& path, int access) {
  const int fd = ::openat(dirFd, name, access | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return lastError("open", path);
  const auto status = statusAt(fd, "", AT_EMPTY_PATH, path);
  if (!status) {
    ::close(fd);
    return status.error();
  }
  if (status->type != FileType::regular) {
    ::close(fd);
    return systemError(EINVAL, "not a regular file: " + path.string());
  }
  return OpenedRegularFile{fd, *status};
}

// Fails the step at a mount: `code` is EXDEV where the whole entry is looked through before
// anything is done, EBUSY where one is met half-way.
Error mountedAt(int code, const std::filesystem::path& where) {
  return systemError(code, "a file system is mounted at " + where.string());
}

// True when the entry looked at as `status`, in a folder on the device `device`, is the root of
// a mount: as the kernel marks it, or a folder on another device (where a kernel before Linux 5.8
// marks nothing and the mount table names the mount by another path).
bool isMountAt(const FileStatus& status, std::uint64_t device) {
  return status.mountRoot || (status.type == FileType::directory && status.device != device);
}

// The device of the open folder `dirFd`, which its entries share unless they are mounts.
Result<std::uint64_t> deviceOf(int dirFd, const std::filesystem::path& where) {
  const auto status = statusAt(dirFd, "", AT_EMPTY_PATH, where);
  if (!status) return status.error();
  return status->device;
}

// The entries of the folder open for reading as `fd`, without "." and "..", by name in byte order,
// so that every walk of a folder takes them in the same order.
Result<std::vector<DirectoryEntry>> entriesIn(int fd, const std::filesystem::path& where) {
  const int listing = ::fcntl(fd, F_DUPFD_CLOEXEC, 0);
  if (listing < 0) return lastError("open", where);
  DIR* dir = ::fdopendir(listing);
  if (dir == nullptr) {
    const Error error = lastError("opendir", where);
    ::close(listing);
    return error;
  }
  std::unique_ptr<DIR, int (*)(DIR*)> closer(dir, ::closedir);
  // A copy of a descriptor shares its place in the listing.
  ::rewinddir(dir);
  std::vector<DirectoryEntry> entries;
  errno = 0;
  while (const dirent* entry = ::readdir(dir)) {
    const std::string_view name = entry->d_name;
    if (name != "." && name != "..") entries.push_back({std::string(name), typeFromDirent(entry->d_type)});
  }
  if (errno != 0) return lastError("readdir", where);
  std::sort(entries.begin(), entries.end(), [](const auto& a, const auto& b) { return a.name < b.name; });
  return entries;
}

// Opens the folder `name` of `dirFd` for reading when it is still the folder `looked` at: one on
// which a file system was mounted since is not entered (EBUSY), and one put in its place fails
// with ESTALE. What is listed through the descriptor is that folder's, whatever is mounted on it
// later.
Result<int> openLookedFolder(int dirFd, const std::string& name, const FileStatus& looked,
                             const std::filesystem::path& where) {
  const int fd = ::openat(dirFd, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return lastError("open", where);
  const auto opened = statusAt(fd, "", AT_EMPTY_PATH, where);
  if (!opened || isMountAt(*opened, looked.device) || opened->inode != looked.inode) {
    ::close(fd);
    if (!opened) return opened.error();
    return isMountAt(*opened, looked.device) ? mountedAt(EBUSY, where) : systemError(ESTALE, "changed " + where.string());
  }
  return fd;
}

// The first mount in the entry `name` of the folder `dirFd` on the device `device` (the entry
// itself included), as its path from that folder ("name/share"); none when there is none.
// `where` names the entry.
Result<std::optional<std::filesystem::path>> mountIn(int dirFd, std::uint64_t device, const std::string& name,
                                                     const std::filesystem::path& where) {
  using Found = std::optional<std::filesystem::path>;
  const auto status = statusAt(dirFd, name.c_str(), AT_SYMLINK_NOFOLLOW, where);
  if (!status) return status.error();
  if (isMountAt(*status, device)) return Found(name);
  if (status->type != FileType::directory) return Found();
  const auto folder = openLookedFolder(dirFd, name, *status, where);
  if (!folder) return folder.error().code == EBUSY ? Result<Found>(Found(name)) : folder.error();
  FdCloser closer{*folder};
  const auto entries = entriesIn(*folder, where);
  if (!entries) return entries.error();
  for (const auto& child : *entries) {
    auto found = mountIn(*folder, status->device, child.name, where / child.name);
    if (!found) return found.error();
    if (*found) return Found(name / **found);
  }
  return Found();
}

// Removes the entry `name` of the folder `dirFd` on the device `device`, looked at as `looked`,
// with everything in it, depth first, never following a link. Every folder is looked at again as
// it is opened: a mount met on the way is not entered (EBUSY), whenever it was made.
Status removeLooked(int dirFd, std::uint64_t device, const std::string& name, const FileStatus& looked,
                    const std::filesystem::path& where) {
  if (isMountAt(looked, device)) return mountedAt(EBUSY, where);
  if (looked.type != FileType::directory) {
    if (::unlinkat(dirFd, name.c_str(), 0) != 0) return lastError("remove", where);
    return {};
  }
  const auto folder = openLookedFolder(dirFd, name, looked, where);
  if (!folder) return folder.error();
  FdCloser closer{*folder};
  const auto entries = entriesIn(*folder, where);
  if (!entries) return entries.error();
  for (const auto& [child, type] : *entries) {
    // What the listing says is no folder goes as it is: the kernel refuses to unlink a file that
    // is a mount point (EBUSY), and one that became a folder since is no file to unlink (EISDIR).
    if (type && *type != FileType::directory) {
      if (::unlinkat(*folder, child.c_str(), 0) != 0) return lastError("remove", where / child);
      continue;
    }
    const auto status = statusAt(*folder, child.c_str(), AT_SYMLINK_NOFOLLOW, where / child);
    if (!status) return status.error();
    if (auto removed = removeLooked(*folder, looked.device, child, *status, where / child); !removed) return removed;
  }
  if (::unlinkat(dirFd, name.c_str(), AT_REMOVEDIR) != 0) return lastError("rmdir", where);
  return {};
}

// Removes the entry `name` of the folder `dirFd` (`where`) with everything in it, when it is
// still `expected` (ESTALE when not; any entry when none is expected). The whole entry is looked
// through first: where a file system is mounted in it, nothing is removed (EXDEV).
Status removeEntryTree(int dirFd, const std::string& name, const std::optional<EntryIdentity>& expected,
                       const std::filesystem::path& where) {
  const auto device = deviceOf(dirFd, where.parent_path());
  if (!device) return device.error();
  const auto looked = statusAt(dirFd, name.c_str(), AT_SYMLINK_NOFOLLOW, where);
  if (!looked) return looked.error();
  if (expected && !expected->matches(*looked)) return systemError(ESTALE, "names another entry now: " + where.string());
  const auto mount = mountIn(dirFd, *device, name, where);
  if (!mount) return mount.error();
  if (*mount) return mountedAt(EXDEV, where.parent_path() / **mount);
  return removeLooked(dirFd, *device, name, *looked, where);
}

// Copies `length` bytes at `offset` of one open file to the same place in another: in the kernel
// where it can, else through a buffer.
Status copyRange(int in, int out, off_t offset, off_t length, const std::filesystem::path& where) {
  const off_t end = offset + length;
  off_t inAt = offset;
  off_t outAt = offset;
  while (inAt < end) {
    const ssize_t n = ::copy_file_range(in, &inAt, out, &outAt, static_cast<std::size_t>(end - inAt), 0);
    if (n == 0) return {};
    if (n > 0) continue;
    if (errno == EINTR) continue;
    // Older kernels and some file systems copy nothing across file systems this way.
    if (errno != EXDEV && errno != ENOSYS && errno != EINVAL && errno != EOPNOTSUPP) return lastError("copy", where);
    break;
  }
  std::vector<char> buffer(1 << 20);
  while (inAt < end) {
    const ssize_t n = ::pread(in, buffer.data(), std::min<std::size_t>(buffer.size(), end - inAt), inAt);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return lastError("read", where);
    if (n == 0) return {};
    for (ssize_t done = 0; done < n;) {
      const ssize_t written = ::pwrite(out, buffer.data() + done, static_cast<std::size_t>(n - done), outAt);
      if (written < 0 && errno == EINTR) continue;
      if (written <= 0) return lastError("write", where);
      done += written;
      outAt += written;
    }
    inAt += n;
  }
  return {};
}

// Copies the data of one open file of `size` bytes to another and leaves its holes as holes: a
// disk image of 64 GiB that holds 4 KiB takes 4 KiB in the copy too.
Status copyBytes(int in, int out, off_t size, const std::filesystem::path& where) {
  for (off_t offset = 0; offset < size;) {
    off_t data = ::lseek(in, offset, SEEK_DATA);
    // ENXIO: only a hole from here to the end.
    if (data < 0 && errno == ENXIO) break;
    if (data < 0) return lastError("seek", where);
    off_t hole = ::lseek(in, data, SEEK_HOLE);
    if (hole < 0) return lastError("seek", where);
    hole = std::min(hole, size);
    if (auto status = copyRange(in, out, data, hole - data, where); !status) return status;
    offset = hole;
  }
  if (::ftruncate(out, size) != 0) return lastError("truncate", where);
  return {};
}

// Copies the entry `fromName` of the folder `from` on the device `device` to the new entry
// `toName` of folder `to`, as copyTree says; `where` names it in errors. A mount met anywhere is
// not copied (EXDEV).
Status copyEntry(int from, const std::string& fromName, std::uint64_t device, int to, const std::string& toName,
                 const std::filesystem::path& where) {
  struct ::stat st{};
  if (::fstatat(from, fromName.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) return lastError("stat", where);
  const std::array<struct ::timespec, 2> times{st.st_atim, st.st_mtim};
  if (S_ISLNK(st.st_mode)) {
    std::vector<char> target(static_cast<std::size_t>(st.st_size) + 2);
    const ssize_t length = ::readlinkat(from, fromName.c_str(), target.data(), target.size());
    if (length < 0) return lastError("readlink", where);
    if (static_cast<std::size_t>(length) >= target.size() - 1) return systemError(EAGAIN, "link changed " + where.string());
    target[static_cast<std::size_t>(length)] = '\0';
    if (::symlinkat(target.data(), to, toName.c_str()) != 0) return lastError("symlink", where);
    (void)::utimensat(to, toName.c_str(), times.data(), AT_SYMLINK_NOFOLLOW);
    return {};
  }
  if (S_ISREG(st.st_mode)) {
    const auto in = openRegular(from, fromName.c_str(), where, O_RDONLY);
    if (!in) return in.error();
    FdCloser inCloser{in->fd};
    // Another place's file shown over this one by a bind mount is not the entry's.
    if (in->status.mountRoot) return mountedAt(EXDEV, where);
    // What was looked at is what is copied: a file swapped for another meanwhile is not.
    if (in->status.inode != st.st_ino || in->status.device != st.st_dev) {
      return systemError(EAGAIN, "changed while copied " + where.string());
    }
    const int out = ::openat(to, toName.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (out < 0) return lastError("create", where);
    FdCloser outCloser{out};
    if (auto status = copyBytes(in->fd, out, in->status.size, where); !status) return status;
    if (::fchmod(out, st.st_mode & 07777) != 0 || ::futimens(out, times.data()) != 0 || ::fsync(out) != 0) {
      return lastError("finish", where);
    }
    return {};
  }
  if (!S_ISDIR(st.st_mode)) {
    // A FIFO, socket or device holds no data: it is made anew as what it is, as a rename keeps it.
    if (::mknodat(to, toName.c_str(), st.st_mode & (S_IFMT | 07777), st.st_rdev) != 0) return lastError("mknod", where);
    (void)::utimensat(to, toName.c_str(), times.data(), AT_SYMLINK_NOFOLLOW);
    return {};
  }
  const auto looked = fileStatusFromStat(st);
  if (isMountAt(looked, device)) return mountedAt(EXDEV, where);
  const auto source = openLookedFolder(from, fromName, looked, where);
  if (!source) return source.error().code == EBUSY ? mountedAt(EXDEV, where) : source.error();
  FdCloser sourceCloser{*source};
  const auto entries = entriesIn(*source, where);
  if (!entries) return entries.error();
  if (::mkdirat(to, toName.c_str(), 0700) != 0) return lastError("mkdir", where);
  const int copy = ::openat(to, toName.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (copy < 0) return lastError("open", where);
  FdCloser copyCloser{copy};
  for (const auto& child : *entries) {
    if (auto status = copyEntry(*source, child.name, looked.device, copy, child.name, where / child.name); !status) {
      return status;
    }
  }
  if (::fchmod(copy, st.st_mode & 07777) != 0 || ::futimens(copy, times.data()) != 0 || ::fsync(copy) != 0) {
    return lastError("finish", where);
  }
  return {};
}

// Removes the entries of the folder `dirFd`, open for reading, named `prefix` and digits, each
// with everything in it; `where` names the folder in errors.
void removePartCopies(int dirFd, const std::string& prefix, const std::filesystem::path& where) {
  const auto entries = entriesIn(dirFd, where);
  if (!entries) return;
  for (const auto& entry : *entries) {
    const std::string& name = entry.name;
    const auto digits = std::string_view(name).substr(std::min(prefix.size(), name.size()));
    if (name.starts_with(prefix) && !digits.empty() &&
        std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; })) {
      (void)removeEntryTree(dirFd, name, std::nullopt, where / name);
    }
  }
}

// A name of one entry in a folder: with a "/" or as "..", the *at calls would walk on from the
// folder, through links too.
Status checkEntryName(const std::string& name, const std::filesystem::path& folder) {
  if (name.empty() || name == "." || name == ".." || name.find('/') != std::string::npos) {
    return systemError(EINVAL, "not a name in a folder: " + (folder / name).string());
  }
  return {};
}

// Opens the folder at the standard absolute `path` one component at a time, each without
// following a link.
Result<FolderHandle> openFolderBySteps(const std::filesystem::path& path) {
  int fd = ::open("/", O_PATH | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return lastError("open", "/");
  for (const auto& part : path.relative_path()) {
    const int next = ::openat(fd, part.c_str(), O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    const int error = errno;
    ::close(fd);
    if (next < 0) return systemError(error, "open " + path.string());
    fd = next;
  }
  return FolderHandle(fd, path);
}

// The folder a handle holds, opened for reading: a handle may name it only, and a folder named
// only cannot be flushed or have its mode set.
// Runs `call` (fchmod, fsync, syncfs, ...) on a readable descriptor of the opened folder itself,
// reached from the handle rather than by its path; `what` names the call in the error.
template <typename Call>
Status callOnOpenedFolder(const FolderHandle& folder, const char* what, Call call) {
  const int fd = ::openat(folder.descriptor(), ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return lastError("open", folder.path());
  FdCloser closer{fd};
  if (call(fd) != 0) return lastError(what, folder.path());
  return {};
}

SystemTime timeFrom(const struct ::timespec& time) {
  return SystemTime(std::chrono::duration_cast<SystemTime::duration>(std::chrono::seconds(time.tv_sec) +
                                                                     std::chrono::nanoseconds(time.tv_nsec)));
}

SystemTime timeFrom(const struct ::statx_timestamp& time) {
  return SystemTime(std::chrono::duration_cast<SystemTime::duration>(std::chrono::seconds(time.tv_sec) +
                                                                     std::chrono::nanoseconds(time.tv_nsec)));
}

// True when a file system is mounted at `path`, as the mount table says: for kernels that do not
// mark a mount's root themselves (before Linux 5.8).
bool mountTableHasMountAt(const std::filesystem::path& path) {
  const auto mounts = readMounts(systemFileSystem(), kMountInfoFile);
  const auto standard = standardPath(path);
  return std::any_of(mounts.begin(), mounts.end(), [&](const Mount& mount) { return mount.mountPoint == standard; });
}

FileStatus fileStatusFromStatx(const struct ::statx& stx, const std::filesystem::path& path) {
  FileStatus status;
  status.type = typeFromMode(stx.stx_mode);
  status.size = static_cast<std::int64_t>(stx.stx_size);
  status.allocatedSize = static_cast<std::int64_t>(stx.stx_blocks) * 512;
  status.modified = timeFrom(stx.stx_mtime);
  status.accessed = timeFrom(stx.stx_atime);
  status.changed = timeFrom(stx.stx_ctime);
  status.device = makedev(stx.stx_dev_major, stx.stx_dev_minor);
  status.inode = stx.stx_ino;
  status.owner = stx.stx_uid;
  status.mode = stx.stx_mode & 07777;
  status.linkCount = stx.stx_nlink;
  if (stx.stx_mask & STATX_MNT_ID) status.mountId = stx.stx_mnt_id;
  if (stx.stx_attributes_mask & STATX_ATTR_MOUNT_ROOT) {
    status.mountRoot = (stx.stx_attributes & STATX_ATTR_MOUNT_ROOT) != 0;
  } else if (status.type == FileType::directory) {
    status.mountRoot = mountTableHasMountAt(path);
  }
  return status;
}

// What the entry `name` of the folder `dirFd` (AT_FDCWD: the path itself; "" with AT_EMPTY_PATH:
// the open entry itself) is, its mount-root mark included; `flags` as fstatat takes them. `path`
// names it in errors and for the mount table.
Result<FileStatus> statusAt(int dirFd, const char* name, int flags, const std::filesystem::path& path) {
  struct ::statx stx{};
  // As lstat and stat do, an automount point is looked at, not mounted.
  if (::statx(dirFd, name, flags | AT_NO_AUTOMOUNT, STATX_BASIC_STATS | STATX_MNT_ID, &stx) == 0) {
    return fileStatusFromStatx(stx, path);
  }
  // Some sandboxes refuse calls they do not know.
  if (errno != ENOSYS && errno != EPERM) return lastError("stat", path);
  struct ::stat st{};
  if (::fstatat(dirFd, name, &st, flags) != 0) return lastError("stat", path);
  auto status = fileStatusFromStat(st);
  status.mountRoot = status.type == FileType::directory && mountTableHasMountAt(path);
  return status;
}

// A relative path of names only: no ".", "..", empty or absolute part, so that a walk along it
// only ever goes down.
bool isNamesOnly(const std::filesystem::path& relative) {
  if (relative.is_absolute() || relative.native().find("//") != std::string::npos || relative.native().ends_with('/')) {
    return false;
  }
  for (const auto& part : relative) {
    if (part.empty() || part == "." || part == "..") return false;
  }
  return true;
}

// openFolderIn one O_NOFOLLOW step per component, each step refused at a mount's root.
Result<FolderHandle> openFolderInBySteps(const FolderHandle& base, const std::filesystem::path& relative) {
  int fd = ::fcntl(base.descriptor(), F_DUPFD_CLOEXEC, 0);
  if (fd < 0) return lastError("open", base.path());
  auto where = base.path();
  for (const auto& part : relative) {
    where /= part;
    const int next = ::openat(fd, part.c_str(), O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    const int error = errno;
    ::close(fd);
    if (next < 0) return systemError(error, "open " + where.string());
    const auto status = statusAt(next, "", AT_EMPTY_PATH, where);
    if (!status || status->mountRoot) {
      ::close(next);
      return status ? systemError(EXDEV, "a file system is mounted at " + where.string()) : status.error();
    }
    fd = next;
  }
  return FolderHandle(fd, relative.empty() ? base.path() : base.path() / relative);
}

}  // namespace

FileStatus fileStatusFromStat(const struct ::stat& st) {
  FileStatus status;
  status.type = typeFromMode(st.st_mode);
  status.size = st.st_size;
  status.allocatedSize = static_cast<std::int64_t>(st.st_blocks) * 512;
  status.modified = timeFrom(st.st_mtim);
  status.accessed = timeFrom(st.st_atim);
  status.changed = timeFrom(st.st_ctim);
  status.device = st.st_dev;
  status.inode = st.st_ino;
  status.owner = st.st_uid;
  status.mode = st.st_mode & 07777;
  status.linkCount = st.st_nlink;
  return status;
}

std::optional<FileStatus> entryStatusIn(int folderFd, const char* name) {
  struct ::statx stx{};
  constexpr int flags = AT_SYMLINK_NOFOLLOW | AT_NO_AUTOMOUNT;
  if (::statx(folderFd, name, flags, STATX_BASIC_STATS | STATX_MNT_ID, &stx) == 0) {
    // A folder's mount mark may need the mount table, by a path a listing does not make for each
    // entry: what it asks of is the rest.
    if (!S_ISDIR(stx.stx_mode)) return fileStatusFromStatx(stx, {});
  } else if (errno != ENOSYS && errno != EPERM) {
    return std::nullopt;
  }
  struct ::stat st{};
  if (::fstatat(folderFd, name, &st, AT_SYMLINK_NOFOLLOW) != 0) return std::nullopt;
  return fileStatusFromStat(st);
}

Result<FileStatus> PosixFileSystem::status(const std::filesystem::path& path, FollowLinks follow) const {
  return statusAt(AT_FDCWD, path.c_str(), follow == FollowLinks::yes ? 0 : AT_SYMLINK_NOFOLLOW, path);
}

Result<std::vector<DirectoryEntry>> PosixFileSystem::list(const std::filesystem::path& folder) const {
  // Read without marking the folder as read: a folder of the temporary folder counts as in use
  // while it was read within a day, and our own scans must not make it so. Only the owner (or
  // root) may ask for that; anyone else reads it the ordinary way.
  constexpr int flags = O_RDONLY | O_DIRECTORY | O_CLOEXEC;
  int fd = ::open(folder.c_str(), flags | O_NOATIME);
  if (fd < 0 && errno == EPERM) fd = ::open(folder.c_str(), flags);
  if (fd < 0) return lastError("opendir", folder);
  // Read as the walks read (forEachEntry): opendir would look at the folder twice more, and a
  // clean lists every folder it moves.
  std::vector<DirectoryEntry> entries;
  if (const int error = forEachEntry(fd, [&](const char* name, unsigned char type) {
        entries.push_back({name, typeFromDirent(type)});
      });
      error != 0) {
    return systemError(error, "readdir " + folder.string());
  }
  std::sort(entries.begin(), entries.end(), [](const auto& a, const auto& b) { return a.name < b.name; });
  return entries;
}

Result<ReadableFile> PosixFileSystem::openRegularFile(const std::filesystem::path& path) const {
  auto opened = openRegular(AT_FDCWD, path.c_str(), path, O_RDONLY);
  if (!opened) return opened.error();
  return ReadableFile(opened->fd, opened->status);
}

Result<std::unique_ptr<WritableFile>> PosixFileSystem::openRegularFileForWriting(
    const std::filesystem::path& path) const {
  auto opened = openRegular(AT_FDCWD, path.c_str(), path, O_WRONLY);
  if (!opened) return opened.error();
  return std::unique_ptr<WritableFile>(std::make_unique<PosixWritableFile>(opened->fd, opened->status));
}

Result<std::string> PosixFileSystem::readFile(const std::filesystem::path& path) const {
  auto file = openRegularFile(path);
  if (!file) return file.error();
  std::string contents;
  std::vector<std::byte> buffer(64 * 1024);
  for (;;) {
    auto n = file->read(buffer);
    if (!n) return n.error();
    if (*n == 0) break;
    contents.append(reinterpret_cast<const char*>(buffer.data()), *n);
  }
  return contents;
}

Status PosixFileSystem::createDirectories(const std::filesystem::path& folder) const {
  struct ::stat st{};
  // Mostly the folder is there already: one look rather than a mkdir of every folder on the way.
  if (::stat(folder.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) return {};
  std::string current;
  for (const auto& part : folder) {
    if (part == "/") {
      current = "/";
      continue;
    }
    if (!current.empty() && current.back() != '/') current += '/';
    current += part.string();
    if (::mkdir(current.c_str(), 0700) != 0 && errno != EEXIST) return lastError("mkdir", current);
  }
  if (::stat(folder.c_str(), &st) != 0) return lastError("stat", folder);
  if (!S_ISDIR(st.st_mode)) return systemError(ENOTDIR, "mkdir " + folder.string());
  return {};
}

Status PosixFileSystem::createFileExclusive(const std::filesystem::path& path, std::string_view contents,
                                            std::uint32_t mode, Durability durability) const {
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
  if (fd < 0) return lastError("create", path);
  FdCloser closer{fd};
  if (auto status = writeAll(fd, contents); !status) {
    ::unlink(path.c_str());
    return status;
  }
  if (durability == Durability::onDisk && ::fsync(fd) != 0) {
    const Error error = lastError("fsync", path);
    ::unlink(path.c_str());
    return error;
  }
  return {};
}

Status PosixFileSystem::replace(const std::filesystem::path& from, const std::filesystem::path& to) const {
  if (::rename(from.c_str(), to.c_str()) != 0) return lastError("rename", from);
  return {};
}

Status PosixFileSystem::moveNoReplace(const std::filesystem::path& from, const std::filesystem::path& to) const {
  if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) != 0) return lastError("move", from);
  return {};
}

Status PosixFileSystem::removeEntry(const std::filesystem::path& path) const {
  struct ::stat st{};
  if (::lstat(path.c_str(), &st) != 0) return lastError("stat", path);
  const int rc = S_ISDIR(st.st_mode) ? ::rmdir(path.c_str()) : ::unlink(path.c_str());
  if (rc != 0) return lastError("remove", path);
  return {};
}

Status PosixFileSystem::setAccessed(const std::filesystem::path& path, SystemTime accessed) const {
  const auto since = accessed.time_since_epoch();
  const auto seconds = std::chrono::floor<std::chrono::seconds>(since);
  const std::array<struct ::timespec, 2> times{{
      {static_cast<time_t>(seconds.count()),
       static_cast<long>(std::chrono::duration_cast<std::chrono::nanoseconds>(since - seconds).count())},
      {0, UTIME_OMIT},
  }};
  if (::utimensat(AT_FDCWD, path.c_str(), times.data(), AT_SYMLINK_NOFOLLOW) != 0) return lastError("set times", path);
  return {};
}

Status PosixFileSystem::removeTree(const std::filesystem::path& path) const {
  const auto parent = openParent(path);
  if (!parent) return parent.error();
  const std::string name = lastComponent(path);
  const auto looked = statusIn(*parent, name);
  if (!looked) return looked.error();
  return removeTreeIn(*parent, name, EntryIdentity::of(*looked));
}

Status PosixFileSystem::copyTree(const std::filesystem::path& from, const std::filesystem::path& to) const {
  const auto fromParent = openParent(from);
  if (!fromParent) return fromParent.error();
  const auto toParent = openParent(to);
  if (!toParent) return toParent.error();
  const std::string name = lastComponent(from);
  const auto looked = statusIn(*fromParent, name);
  if (!looked) return looked.error();
  return copyTreeIn(*fromParent, name, EntryIdentity::of(*looked), *toParent, lastComponent(to));
}

Result<std::filesystem::path> PosixFileSystem::resolve(const std::filesystem::path& path) const {
  std::unique_ptr<char, decltype(&std::free)> resolved(::realpath(path.c_str(), nullptr), &std::free);
  if (!resolved) return lastError("realpath", path);
  return std::filesystem::path(resolved.get());
}

Result<FileLock> PosixFileSystem::lock(const std::filesystem::path& path, LockKind kind, LockWait wait) const {
  // O_PATH descriptors cannot be locked; a folder opens read-only like a file.
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return lastError("open", path);
  FileLock held(fd);
  const int operation = (kind == LockKind::shared ? LOCK_SH : LOCK_EX) | (wait == LockWait::never ? LOCK_NB : 0);
  while (::flock(fd, operation) != 0) {
    if (errno != EINTR) return lastError("lock", path);
  }
  return held;
}

Result<FolderHandle> PosixFileSystem::openFolder(const std::filesystem::path& path) const {
  if (!path.is_absolute() || standardPathText(path) != path.native()) {
    return systemError(EINVAL, "not a standard path: " + path.string());
  }
  if (walk_ == FolderWalk::kernel) {
    struct ::open_how how{};
    how.flags = O_PATH | O_DIRECTORY | O_CLOEXEC;
    how.resolve = RESOLVE_NO_SYMLINKS;
    const long fd = ::syscall(SYS_openat2, AT_FDCWD, path.c_str(), &how, sizeof how);
    if (fd >= 0) return FolderHandle(static_cast<int>(fd), path);
    // Older kernels do not know the call, and some sandboxes refuse calls they do not know.
    if (errno != ENOSYS && errno != EPERM) return lastError("open", path);
  }
  return openFolderBySteps(path);
}

Result<FolderHandle> PosixFileSystem::openFolderIn(const FolderHandle& base, const std::filesystem::path& relative) const {
  if (!isNamesOnly(relative)) return systemError(EINVAL, "not a path of names: " + relative.string());
  if (walk_ == FolderWalk::kernel && !relative.empty()) {
    struct ::open_how how{};
    how.flags = O_PATH | O_DIRECTORY | O_CLOEXEC;
    how.resolve = RESOLVE_BENEATH | RESOLVE_NO_SYMLINKS | RESOLVE_NO_MAGICLINKS | RESOLVE_NO_XDEV;
    const long fd = ::syscall(SYS_openat2, base.descriptor(), relative.c_str(), &how, sizeof how);
    if (fd >= 0) return FolderHandle(static_cast<int>(fd), base.path() / relative);
    if (errno != ENOSYS && errno != EPERM) return lastError("open", base.path() / relative);
  }
  return openFolderInBySteps(base, relative);
}

Result<FileStatus> PosixFileSystem::statusIn(const FolderHandle& folder, const std::string& name) const {
  if (auto valid = checkEntryName(name, folder.path()); !valid) return valid.error();
  return statusAt(folder.descriptor(), name.c_str(), AT_SYMLINK_NOFOLLOW, folder.path() / name);
}

Result<std::unique_ptr<WritableFile>> PosixFileSystem::openRegularFileForWritingIn(const FolderHandle& folder,
                                                                                   const std::string& name) const {
  if (auto valid = checkEntryName(name, folder.path()); !valid) return valid.error();
  auto opened = openRegular(folder.descriptor(), name.c_str(), folder.path() / name, O_WRONLY);
  if (!opened) return opened.error();
  return std::unique_ptr<WritableFile>(std::make_unique<PosixWritableFile>(opened->fd, opened->status));
}

Status PosixFileSystem::removeFileIn(const FolderHandle& folder, const std::string& name,
                                     const FileStatus& expected) const {
  auto current = statusIn(folder, name);
  if (!current) return current.error();
  if (current->device != expected.device || current->inode != expected.inode) {
    return systemError(ESTALE, "names another file now: " + (folder.path() / name).string());
  }
  if (::unlinkat(folder.descriptor(), name.c_str(), 0) != 0) return lastError("remove", folder.path() / name);
  return {};
}

Status PosixFileSystem::createFileExclusiveIn(const FolderHandle& folder, const std::string& name,
                                              std::string_view contents, std::uint32_t mode,
                                              Durability durability) const {
  if (auto valid = checkEntryName(name, folder.path()); !valid) return valid;
  const auto path = folder.path() / name;
  const int fd = ::openat(folder.descriptor(), name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd < 0) return lastError("create", path);
  FdCloser closer{fd};
  Status written = writeAll(fd, contents);
  if (written && ::fchmod(fd, mode & 07777) != 0) written = lastError("chmod", path);
  if (written && durability == Durability::onDisk && ::fsync(fd) != 0) written = lastError("fsync", path);
  if (!written) ::unlinkat(folder.descriptor(), name.c_str(), 0);
  return written;
}

Status PosixFileSystem::createLinkedFileIn(const FolderHandle& folder, const std::string& name,
                                           std::string_view contents, std::uint32_t mode,
                                           Durability durability) const {
  if (auto valid = checkEntryName(name, folder.path()); !valid) return valid;
  const auto path = folder.path() / name;
  const int fd = ::openat(folder.descriptor(), ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600);
  // Kernels without unnamed files take O_TMPFILE for O_DIRECTORY and refuse to write a folder.
  if (fd < 0 && (errno == EOPNOTSUPP || errno == EISDIR)) return systemError(EOPNOTSUPP, "unnamed file in " + folder.path().string());
  if (fd < 0) return lastError("create", path);
  FdCloser closer{fd};
  if (auto written = writeAll(fd, contents); !written) return written;
  if (::fchmod(fd, mode & 07777) != 0) return lastError("chmod", path);
  if (durability == Durability::onDisk && ::fsync(fd) != 0) return lastError("fsync", path);
  // Linking the descriptor itself asks for a privilege; its name in /proc does not. Once refused,
  // a process goes by the name at once.
  static std::atomic<bool> linksDescriptors = true;
  if (linksDescriptors) {
    if (::linkat(fd, "", folder.descriptor(), name.c_str(), AT_EMPTY_PATH) == 0) return {};
    if (errno != ENOENT) return lastError("link", path);
    linksDescriptors = false;
  }
  const std::string self = "/proc/self/fd/" + std::to_string(fd);
  if (::linkat(AT_FDCWD, self.c_str(), folder.descriptor(), name.c_str(), AT_SYMLINK_FOLLOW) != 0) {
    return lastError("link", path);
  }
  return {};
}

Result<FileStatus> PosixFileSystem::statusOf(const FolderHandle& folder) const {
  return statusAt(folder.descriptor(), "", AT_EMPTY_PATH, folder.path());
}

Status PosixFileSystem::createFolderIn(const FolderHandle& folder, const std::string& name) const {
  if (auto valid = checkEntryName(name, folder.path()); !valid) return valid;
  if (::mkdirat(folder.descriptor(), name.c_str(), 0700) != 0) return lastError("mkdir", folder.path() / name);
  return {};
}

Status PosixFileSystem::setModeOf(const FolderHandle& folder, std::uint32_t mode) const {
  return callOnOpenedFolder(folder, "chmod", [&](int fd) { return ::fchmod(fd, mode & 07777); });
}

Status PosixFileSystem::flushFileSystemOf(const FolderHandle& folder) const {
  return callOnOpenedFolder(folder, "syncfs", [&](int fd) { return ::syncfs(fd); });
}

Status PosixFileSystem::flushFolder(const FolderHandle& folder) const {
  return callOnOpenedFolder(folder, "fsync", [&](int fd) { return ::fsync(fd); });
}

Status PosixFileSystem::removeTreeIn(const FolderHandle& folder, const std::string& name,
                                     const EntryIdentity& expected) const {
  if (auto valid = checkEntryName(name, folder.path()); !valid) return valid;
  return removeEntryTree(folder.descriptor(), name, expected, folder.path() / name);
}

Status PosixFileSystem::copyTreeIn(const FolderHandle& from, const std::string& name, const EntryIdentity& expected,
                                   const FolderHandle& to, const std::string& newName) const {
  static thread_local std::mt19937_64 random{std::random_device{}()};
  if (auto valid = checkEntryName(name, from.path()); !valid) return valid;
  if (auto valid = checkEntryName(newName, to.path()); !valid) return valid;
  const auto where = from.path() / name;
  const auto device = deviceOf(from.descriptor(), from.path());
  if (!device) return device.error();
  const auto looked = statusIn(from, name);
  if (!looked) return looked.error();
  if (!expected.matches(*looked)) return systemError(ESTALE, "names another entry now: " + where.string());
  // The handle may name the folder only; locking and listing need it open for reading.
  const int folder = ::openat(to.descriptor(), ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (folder < 0) return lastError("open", to.path());
  FdCloser closer{folder};
  struct ::stat taken{};
  // Said before any byte is copied: the rename at the end would refuse it anyway.
  if (::fstatat(folder, newName.c_str(), &taken, AT_SYMLINK_NOFOLLOW) == 0) {
    return systemError(EEXIST, "copy " + (to.path() / newName).string());
  }
  // A copy killed half-way leaves its part copy under a hidden name. Every copy holds a shared
  // lock on the folder while it works; the one that finds itself alone there removes the part
  // copies of earlier copies to the same name.
  const std::string prefix = "." + newName + ".partial-";
  if (::flock(folder, LOCK_EX | LOCK_NB) == 0) removePartCopies(folder, prefix, to.path());
  while (::flock(folder, LOCK_SH) != 0 && errno == EINTR) {
  }
  const std::string partial = prefix + std::to_string(random());
  Status copied = copyEntry(from.descriptor(), name, *device, folder, partial, where);
  if (copied && ::fsync(folder) != 0) copied = lastError("fsync", to.path());
  if (copied && ::renameat2(folder, partial.c_str(), folder, newName.c_str(), RENAME_NOREPLACE) != 0) {
    copied = lastError("move", to.path() / newName);
  }
  // The new name reaches the disk before the caller removes the original.
  if (copied && ::fsync(folder) != 0) copied = lastError("fsync", to.path());
  if (!copied) (void)removeEntryTree(folder, partial, std::nullopt, to.path() / partial);
  return copied;
}

Result<std::optional<std::filesystem::path>> PosixFileSystem::findMountIn(const FolderHandle& folder,
                                                                          const std::string& name) const {
  if (auto valid = checkEntryName(name, folder.path()); !valid) return valid.error();
  const auto device = deviceOf(folder.descriptor(), folder.path());
  if (!device) return device.error();
  return mountIn(folder.descriptor(), *device, name, folder.path() / name);
}

Status PosixFileSystem::replaceIn(const FolderHandle& folder, const std::string& from, const std::string& to) const {
  if (auto valid = checkEntryName(from, folder.path()); !valid) return valid;
  if (auto valid = checkEntryName(to, folder.path()); !valid) return valid;
  if (::renameat(folder.descriptor(), from.c_str(), folder.descriptor(), to.c_str()) != 0) {
    return lastError("rename", folder.path() / from);
  }
  return {};
}

Status PosixFileSystem::moveNoReplaceIn(const FolderHandle& from, const std::string& name, const FileStatus& expected,
                                        const FolderHandle& to, const std::string& newName) const {
  if (auto valid = checkEntryName(newName, to.path()); !valid) return valid;
  auto current = statusIn(from, name);
  if (!current) return current.error();
  if (!EntryIdentity::of(expected).matches(*current)) {
    return systemError(ESTALE, "names another entry now, or it changed: " + (from.path() / name).string());
  }
  if (::renameat2(from.descriptor(), name.c_str(), to.descriptor(), newName.c_str(), RENAME_NOREPLACE) != 0) {
    return lastError("move", from.path() / name);
  }
  return {};
}

// The file system the application runs on is this machine's own.
const FileSystem& systemFileSystem() {
  static const PosixFileSystem instance;
  return instance;
}

}  // namespace morvantide::platform
