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
#include <chrono>
#include <cstdlib>
#include <cstdio>
#include <cstring>
#include <memory>
#include <random>
#include <vector>

#include "platform/freedesktop/mount_table.h"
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

struct OpenedRegularFile {
  int fd;
  FileStatus status;
};

// Opens `name` in the folder `dirFd` (AT_FDCWD: the path itself) with `access` (O_RDONLY or
// O_WRONLY) when it is a regular file: never through a link, never waiting on a FIFO or device,
// which are refused. `path` names it in errors.
Result<OpenedRegularFile> openRegular(int dirFd, const char* name, const std::filesystem::path& path, int access) {
  const int fd = ::openat(dirFd, name, access | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return lastError("open", path);
  struct ::stat st{};
  if (::fstat(fd, &st) != 0) {
    const Error error = lastError("fstat", path);
    ::close(fd);
    return error;
  }
  if (!S_ISREG(st.st_mode)) {
    ::close(fd);
    return systemError(EINVAL, "not a regular file: " + path.string());
  }
  return OpenedRegularFile{fd, fileStatusFromStat(st)};
}

// Removes everything inside the open folder `dirFd`, never following links, and never entering
// a file system mounted inside it: that is another disk's content, not part of the tree.
Status removeContents(int dirFd, const std::filesystem::path& where) {
  DIR* dir = ::fdopendir(dirFd);
  if (dir == nullptr) {
    ::close(dirFd);
    return lastError("opendir", where);
  }
  std::unique_ptr<DIR, int (*)(DIR*)> closer(dir, ::closedir);
  struct ::stat folder{};
  if (::fstat(::dirfd(dir), &folder) != 0) return lastError("stat", where);
  std::vector<std::string> names;
  while (const dirent* entry = ::readdir(dir)) {
    const std::string_view name = entry->d_name;
    if (name != "." && name != "..") names.emplace_back(name);
  }
  for (const auto& name : names) {
    struct ::stat st{};
    if (::fstatat(::dirfd(dir), name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) return lastError("stat", where / name);
    if (S_ISDIR(st.st_mode)) {
      if (st.st_dev != folder.st_dev) return systemError(EXDEV, "a file system is mounted at " + (where / name).string());
      const int child = ::openat(::dirfd(dir), name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
      if (child < 0) return lastError("open", where / name);
      if (auto status = removeContents(child, where / name); !status) return status;
      if (::unlinkat(::dirfd(dir), name.c_str(), AT_REMOVEDIR) != 0) return lastError("rmdir", where / name);
    } else if (::unlinkat(::dirfd(dir), name.c_str(), 0) != 0) {
      return lastError("unlink", where / name);
    }
  }
  return {};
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

// Copies the entry `name` of folder `from` to the new entry `name` of folder `to`, as copyTree
// says; `where` names it in errors.
Status copyEntry(int from, const char* fromName, int to, const char* toName, const std::filesystem::path& where) {
  struct ::stat st{};
  if (::fstatat(from, fromName, &st, AT_SYMLINK_NOFOLLOW) != 0) return lastError("stat", where);
  const std::array<struct ::timespec, 2> times{st.st_atim, st.st_mtim};
  if (S_ISLNK(st.st_mode)) {
    std::vector<char> target(static_cast<std::size_t>(st.st_size) + 2);
    const ssize_t length = ::readlinkat(from, fromName, target.data(), target.size());
    if (length < 0) return lastError("readlink", where);
    if (static_cast<std::size_t>(length) >= target.size() - 1) return systemError(EAGAIN, "link changed " + where.string());
    target[static_cast<std::size_t>(length)] = '\0';
    if (::symlinkat(target.data(), to, toName) != 0) return lastError("symlink", where);
    (void)::utimensat(to, toName, times.data(), AT_SYMLINK_NOFOLLOW);
    return {};
  }
  if (S_ISREG(st.st_mode)) {
    const int in = ::openat(from, fromName, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (in < 0) return lastError("open", where);
    FdCloser inCloser{in};
    struct ::stat opened{};
    // What was looked at is what is copied: a file swapped for another meanwhile is not.
    if (::fstat(in, &opened) != 0 || opened.st_ino != st.st_ino || opened.st_dev != st.st_dev) {
      return systemError(EAGAIN, "changed while copied " + where.string());
    }
    const int out = ::openat(to, toName, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (out < 0) return lastError("create", where);
    FdCloser outCloser{out};
    if (auto status = copyBytes(in, out, opened.st_size, where); !status) return status;
    if (::fchmod(out, st.st_mode & 07777) != 0 || ::futimens(out, times.data()) != 0 || ::fsync(out) != 0) {
      return lastError("finish", where);
    }
    return {};
  }
  if (!S_ISDIR(st.st_mode)) {
    // A FIFO, socket or device holds no data: it is made anew as what it is, as a rename keeps it.
    if (::mknodat(to, toName, st.st_mode & (S_IFMT | 07777), st.st_rdev) != 0) return lastError("mknod", where);
    (void)::utimensat(to, toName, times.data(), AT_SYMLINK_NOFOLLOW);
    return {};
  }
  if (::mkdirat(to, toName, 0700) != 0) return lastError("mkdir", where);
  const int source = ::openat(from, fromName, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (source < 0) return lastError("open", where);
  FdCloser sourceCloser{source};
  const int copy = ::openat(to, toName, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (copy < 0) return lastError("open", where);
  FdCloser copyCloser{copy};
  const int listing = ::dup(source);
  if (listing < 0) return lastError("dup", where);
  DIR* dir = ::fdopendir(listing);
  if (dir == nullptr) {
    ::close(listing);
    return lastError("opendir", where);
  }
  std::unique_ptr<DIR, int (*)(DIR*)> closer(dir, ::closedir);
  while (const dirent* entry = ::readdir(dir)) {
    const std::string_view name = entry->d_name;
    if (name == "." || name == "..") continue;
    if (auto status = copyEntry(source, entry->d_name, copy, entry->d_name, where / name); !status) return status;
  }
  if (::fchmod(copy, st.st_mode & 07777) != 0 || ::futimens(copy, times.data()) != 0 || ::fsync(copy) != 0) {
    return lastError("finish", where);
  }
  return {};
}

// Removes the entries of the open folder `dirFd` named `prefix` and digits, each with everything
// in it; `where` names the folder in errors.
void removePartCopies(int dirFd, const std::string& prefix, const std::filesystem::path& where) {
  const int listing = ::openat(dirFd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (listing < 0) return;
  DIR* dir = ::fdopendir(listing);
  if (dir == nullptr) {
    ::close(listing);
    return;
  }
  std::unique_ptr<DIR, int (*)(DIR*)> closer(dir, ::closedir);
  std::vector<std::string> names;
  while (const dirent* entry = ::readdir(dir)) {
    const std::string_view name = entry->d_name;
    const auto digits = name.substr(std::min(prefix.size(), name.size()));
    if (name.starts_with(prefix) && !digits.empty() &&
        std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; })) {
      names.emplace_back(name);
    }
  }
  for (const auto& name : names) {
    struct ::stat st{};
    if (::fstatat(dirFd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) continue;
    if (S_ISDIR(st.st_mode)) {
      const int child = ::openat(dirFd, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
      if (child < 0 || !removeContents(child, where / name)) continue;
      (void)::unlinkat(dirFd, name.c_str(), AT_REMOVEDIR);
    } else {
      (void)::unlinkat(dirFd, name.c_str(), 0);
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
  if (::statx(dirFd, name, flags | AT_NO_AUTOMOUNT, STATX_BASIC_STATS, &stx) == 0) return fileStatusFromStatx(stx, path);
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
  DIR* dir = ::fdopendir(fd);
  if (dir == nullptr) {
    const auto error = lastError("opendir", folder);
    ::close(fd);
    return error;
  }
  std::unique_ptr<DIR, int (*)(DIR*)> closer(dir, ::closedir);
  std::vector<DirectoryEntry> entries;
  errno = 0;
  while (const dirent* entry = ::readdir(dir)) {
    const std::string_view name = entry->d_name;
    if (name != "." && name != "..") entries.push_back({std::string(name), typeFromDirent(entry->d_type)});
  }
  if (errno != 0) return lastError("readdir", folder);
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
  struct ::stat st{};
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
  struct ::stat st{};
  if (::lstat(path.c_str(), &st) != 0) return lastError("stat", path);
  if (!S_ISDIR(st.st_mode)) return removeEntry(path);
  const int fd = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return lastError("open", path);
  if (auto status = removeContents(fd, path); !status) return status;
  if (::rmdir(path.c_str()) != 0) return lastError("rmdir", path);
  return {};
}

Status PosixFileSystem::copyTree(const std::filesystem::path& from, const std::filesystem::path& to) const {
  static thread_local std::mt19937_64 random{std::random_device{}()};
  const int folder = ::open(to.parent_path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (folder < 0) return lastError("open", to.parent_path());
  FdCloser closer{folder};
  const std::string name = to.filename().string();
  struct ::stat taken{};
  // Said before any byte is copied: the rename at the end would refuse it anyway.
  if (::fstatat(folder, name.c_str(), &taken, AT_SYMLINK_NOFOLLOW) == 0) return systemError(EEXIST, "copy " + to.string());
  // A copy killed half-way leaves its part copy under a hidden name. Every copy holds a shared
  // lock on the folder while it works; the one that finds itself alone there removes the part
  // copies of earlier copies to the same name.
  const std::string prefix = "." + name + ".partial-";
  if (::flock(folder, LOCK_EX | LOCK_NB) == 0) removePartCopies(folder, prefix, to.parent_path());
  while (::flock(folder, LOCK_SH) != 0 && errno == EINTR) {
  }
  const std::string partial = prefix + std::to_string(random());
  Status copied = copyEntry(AT_FDCWD, from.c_str(), folder, partial.c_str(), from);
  if (copied && ::fsync(folder) != 0) copied = lastError("fsync", to.parent_path());
  if (copied && ::renameat2(folder, partial.c_str(), folder, name.c_str(), RENAME_NOREPLACE) != 0) {
    copied = lastError("move", to);
  }
  // The new name reaches the disk before the caller removes the original.
  if (copied && ::fsync(folder) != 0) copied = lastError("fsync", to.parent_path());
  if (!copied) (void)removeTree(to.parent_path() / partial);
  return copied;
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
                                           std::string_view contents, std::uint32_t mode) const {
  if (auto valid = checkEntryName(name, folder.path()); !valid) return valid;
  const auto path = folder.path() / name;
  const int fd = ::openat(folder.descriptor(), ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600);
  // Kernels without unnamed files take O_TMPFILE for O_DIRECTORY and refuse to write a folder.
  if (fd < 0 && (errno == EOPNOTSUPP || errno == EISDIR)) return systemError(EOPNOTSUPP, "unnamed file in " + folder.path().string());
  if (fd < 0) return lastError("create", path);
  FdCloser closer{fd};
  if (auto written = writeAll(fd, contents); !written) return written;
  if (::fchmod(fd, mode & 07777) != 0) return lastError("chmod", path);
  if (::fsync(fd) != 0) return lastError("fsync", path);
  // Linking the descriptor itself asks for a privilege; its name in /proc does not.
  if (::linkat(fd, "", folder.descriptor(), name.c_str(), AT_EMPTY_PATH) == 0) return {};
  if (errno != ENOENT) return lastError("link", path);
  const std::string self = "/proc/self/fd/" + std::to_string(fd);
  if (::linkat(AT_FDCWD, self.c_str(), folder.descriptor(), name.c_str(), AT_SYMLINK_FOLLOW) != 0) {
    return lastError("link", path);
  }
  return {};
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
  if (current->device != expected.device || current->inode != expected.inode) {
    return systemError(ESTALE, "names another entry now: " + (from.path() / name).string());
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
