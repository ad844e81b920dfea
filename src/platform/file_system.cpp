/*
 * Implements descriptor ownership for the file and folder handles, plus helpers on the FileSystem
 * interface: reaching an entry the user was shown only while it is still the same file, resolving
 * paths, reading small files, and writing files atomically through a temporary file beside the
 * target. Atomic writers take a shared lock on the folder and name their temporaries ".NAME.tmp-"
 * followed by random digits. The cleanup functions try the exclusive lock without waiting and
 * delete only regular files of that form, so they skip a folder where a writer holds the lock.
 * moveAside renames a broken file out of the way under a dated name.
 */
#include "platform/file_system.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <ctime>
#include <random>

#include "platform/paths.h"

namespace morvantide::platform {

// The moved-from handle gets -1, so its destructor closes nothing and the descriptor has a single
// owner.
ReadableFile::ReadableFile(ReadableFile&& other) noexcept : fd_(other.fd_), status_(other.status_) { other.fd_ = -1; }

ReadableFile& ReadableFile::operator=(ReadableFile&& other) noexcept {
  // A self-move would otherwise close the descriptor it is about to keep.
  if (this != &other) {
    if (fd_ >= 0) ::close(fd_);
    fd_ = other.fd_;
    status_ = other.status_;
    other.fd_ = -1;
  }
  return *this;
}

ReadableFile::~ReadableFile() {
  if (fd_ >= 0) ::close(fd_);
}

Result<std::size_t> ReadableFile::read(std::span<std::byte> buffer) {
  // Retries reads interrupted by a signal; 0 means end of file, and a count below buffer.size() is
  // possible, so callers loop.
  for (;;) {
    const ssize_t n = ::read(fd_, buffer.data(), buffer.size());
    if (n >= 0) return static_cast<std::size_t>(n);
    if (errno != EINTR) return systemError(errno, "read");
  }
}

Result<std::size_t> ReadableFile::readAt(std::int64_t offset, std::span<std::byte> buffer) {
  for (;;) {
    // pread leaves the file offset alone, so readAt calls can mix with read calls.
    const ssize_t n = ::pread(fd_, buffer.data(), buffer.size(), offset);
    if (n >= 0) return static_cast<std::size_t>(n);
    if (errno != EINTR) return systemError(errno, "read");
  }
}

// Offset 0 with length 0 covers the whole file; the advice's result is ignored.
void ReadableFile::dropCachedPages() { ::posix_fadvise(fd_, 0, 0, POSIX_FADV_DONTNEED); }

Result<ReachedEntry> reachShownEntry(const FileSystem& fs, const ShownEntry& shown) {
  // Only a relative path that ends in a name can be opened as an entry below the base folder.
  if (shown.relative.filename().empty() || shown.relative.is_absolute()) {
    return systemError(EINVAL, "not an entry below its folder: " + shown.path().string());
  }
  auto base = fs.openFolder(shown.base);
  if (!base) return base.error();
  if (shown.baseMount) {
    // The path to a mount's root crosses whatever is mounted on the way by now: only the very mount
    // the walk entered leads on to the entry.
    const auto status = fs.statusOf(*base);
    if (!status) return status.error();
    if (!shown.baseMount->isRoot(*status)) {
      return systemError(ESTALE, "not the file system the walk found mounted at " + shown.base.string());
    }
  }
  // Each step from the base folder goes through a handle rather than a full path, and the final
  // entry is then checked by identity.
  auto folder = fs.openFolderIn(*base, shown.relative.parent_path());
  if (!folder) return folder.error();
  auto status = shownEntryStatusIn(fs, *folder, shown);
  if (!status) return status.error();
  return ReachedEntry{std::move(*folder), shown.relative.filename().string(), *status};
}

Result<FileStatus> shownEntryStatusIn(const FileSystem& fs, const FolderHandle& folder, const ShownEntry& shown) {
  auto status = fs.statusIn(folder, shown.relative.filename().string());
  if (!status) return status.error();
  // A different file now under the same name fails with ESTALE instead of being acted on.
  if (!shown.identity.matches(*status)) return systemError(ESTALE, "changed since it was shown: " + shown.path().string());
  return status;
}

Result<ShownEntry> entryAsItIsNow(const FileSystem& fs, const std::filesystem::path& path) {
  const auto standard = standardPath(path);
  const std::string name = lastComponent(standard);
  // A relative path, or one without a last component such as "/", is refused before any folder is
  // opened.
  if (!path.is_absolute() || name.empty()) return systemError(EINVAL, "not an entry in a folder: " + path.string());
  auto folder = fs.openFolder(standard.parent_path());
  if (!folder) return folder.error();
  auto status = fs.statusIn(*folder, name);
  if (!status) return status.error();
  return ShownEntry{standard.parent_path(), name, EntryIdentity::of(*status)};
}

std::optional<ShownEntry> listedEntry(const FileSystem& fs, const std::filesystem::path& path) {
  // Only the parent's links are resolved, so a link is listed as itself and not as its target; any
  // failure yields none.
  auto entry = entryAsItIsNow(fs, physicalPath(fs, path));
  if (!entry) return std::nullopt;
  return std::move(*entry);
}

bool isOnSecondMount(const FileStatus& entry, const FileStatus& home) {
  // The same device number with different mount ids marks a second mount of one file system; an
  // unknown mount id counts as not.
  return entry.device == home.device && entry.mountId && home.mountId && *entry.mountId != *home.mountId;
}

std::optional<FileStatus> nearestExistingStatus(const FileSystem& fs, std::filesystem::path path) {
  for (;;) {
    // Walks up one component at a time and ends with none at the root, whose parent is itself; for
    // /a/b/c where only /a exists, it returns the status of /a.
    if (auto status = fs.status(path, FollowLinks::yes)) return *status;
    if (path == path.parent_path()) return std::nullopt;
    path = path.parent_path();
  }
}

bool exists(const FileSystem& fs, const std::filesystem::path& path) {
  // Links are followed, so a dangling link counts as missing.
  return fs.status(path, FollowLinks::yes).ok();
}

bool isDirectory(const FileSystem& fs, const std::filesystem::path& path) {
  auto status = fs.status(path, FollowLinks::yes);
  return status && status->type == FileType::directory;
}

FolderHandle& FolderHandle::operator=(FolderHandle&& other) noexcept {
  if (this != &other) {
    if (fd_ >= 0) ::close(fd_);
    // exchange leaves the source at -1, so only this handle closes the descriptor.
    fd_ = std::exchange(other.fd_, -1);
    path_ = std::move(other.path_);
  }
  return *this;
}

FolderHandle::~FolderHandle() {
  if (fd_ >= 0) ::close(fd_);
}

FileLock& FileLock::operator=(FileLock&& other) noexcept {
  if (this != &other) {
    if (fd_ >= 0) ::close(fd_);
    fd_ = std::exchange(other.fd_, -1);
  }
  return *this;
}

FileLock::~FileLock() {
  if (fd_ >= 0) ::close(fd_);
}

std::filesystem::path resolvedPath(const FileSystem& fs, const std::filesystem::path& path) {
  const auto standard = standardPath(path);
  auto resolved = fs.resolve(standard);
  // When resolving fails, for example because the path does not exist, the unresolved standard
  // form is returned.
  return resolved ? standardPath(*resolved) : standard;
}

std::optional<std::string> readSmallFile(const FileSystem& fs, const std::filesystem::path& path,
                                         std::int64_t maxBytes) {
  auto file = fs.openRegularFile(path);
  if (!file) return std::nullopt;
  return readSmallFile(*file, maxBytes);
}

std::optional<std::string> readSmallFile(ReadableFile& file, std::int64_t maxBytes) {
  // Rejects a file that is too large before reading it; the check inside the loop also catches a
  // file that grew after its status was taken.
  if (file.status().size > maxBytes) return std::nullopt;
  std::string contents;
  std::array<std::byte, 64 * 1024> buffer{};
  for (;;) {
    auto count = file.read(buffer);
    if (!count) return std::nullopt;
    if (*count == 0) return contents;
    // With maxBytes 10 and 8 bytes already read, a further read of 3 fails the whole call rather
    // than truncating.
    if (contents.size() + *count > static_cast<std::size_t>(maxBytes)) return std::nullopt;
    contents.append(reinterpret_cast<const char*>(buffer.data()), *count);
  }
}

std::filesystem::path physicalPath(const FileSystem& fs, const std::filesystem::path& path) {
  const auto standard = standardPath(path);
  // The root has no parent to resolve.
  if (standard == "/") return standard;
  // Resolves links in the folders leading to the entry but not in the entry itself: /a/link, where
  // /a links to /b, gives /b/link.
  return resolvedPath(fs, standard.parent_path()) / standard.filename();
}

namespace {

// The start of the names of the new files that atomic writes of `path` make beside it.
std::string temporaryPrefix(const std::filesystem::path& path) { return "." + path.filename().string() + ".tmp-"; }

}  // namespace

Status writeFileAtomically(const FileSystem& fs, const std::filesystem::path& path, std::string_view contents) {
  // One generator per thread, seeded once, so concurrent writers draw names without sharing state.
  static thread_local std::mt19937_64 random{std::random_device{}()};
  const auto folder = path.parent_path();
  // Without the lock the write still goes ahead: it only keeps a cleanup from taking the new
  // file, and a cleanup cannot take the exclusive lock where locks fail.
  const auto writing = fs.lock(folder, LockKind::shared, LockWait::untilFree);
  // The random number keeps concurrent writers apart, and createFileExclusive fails rather than
  // reuse an existing name.
  const auto temporary = folder / (temporaryPrefix(path) + std::to_string(random()));
  if (auto status = fs.createFileExclusive(temporary, contents); !status) return status;
  // replace puts the complete file at path in one step; when it fails, the temporary is removed
  // and the error is returned.
  if (auto status = fs.replace(temporary, path); !status) {
    (void)fs.removeEntry(temporary);
    return status;
  }
  return {};
}

namespace {

// A hidden new file beside `name` in `folder` with the contents, of exactly `mode` and as durable
// as asked; its name, for the rename that puts it in place. It is written without a name where the file system
// allows, so that a kill before the rename leaves nothing but in the moment between the two.
Result<std::string> writeBeside(const FileSystem& fs, const FolderHandle& folder, const std::string& name,
                                std::string_view contents, std::uint32_t mode, Durability durability) {
  static thread_local std::mt19937_64 random{std::random_device{}()};
  std::string temporary = temporaryPrefix(name) + std::to_string(random());
  // Only EOPNOTSUPP falls back to an exclusively created named file; any other error is returned
  // as it is.
  auto status = fs.createLinkedFileIn(folder, temporary, contents, mode, durability);
  if (!status && status.error().code == EOPNOTSUPP) {
    status = fs.createFileExclusiveIn(folder, temporary, contents, mode, durability);
  }
  if (!status) return status.error();
  return temporary;
}

}  // namespace

Status writeFileAtomicallyIn(const FileSystem& fs, const FolderHandle& folder, const std::string& name,
                             std::string_view contents, std::uint32_t mode) {
  // Keeps a tidy-up from taking the new file before its rename; the write goes ahead without it.
  const auto writing = fs.lock(folder.path(), LockKind::shared, LockWait::untilFree);
  const auto temporary = writeBeside(fs, folder, name, contents, mode, Durability::onDisk);
  if (!temporary) return temporary.error();
  if (auto status = fs.replaceIn(folder, *temporary, name); !status) {
    // The temporary is removed only while its status can still be read, and that status is passed
    // to removeFileIn.
    if (const auto written = fs.statusIn(folder, *temporary)) (void)fs.removeFileIn(folder, *temporary, *written);
    return status;
  }
  return {};
}

Status createFileAtomicallyIn(const FileSystem& fs, const FolderHandle& folder, const std::string& name,
                              std::string_view contents, std::uint32_t mode, Durability durability) {
  // Linking a whole file in never replaces anything, and leaves nothing when killed.
  if (auto linked = fs.createLinkedFileIn(folder, name, contents, mode, durability);
      linked || linked.error().code != EOPNOTSUPP) {
    // Returns success, or any error other than EOPNOTSUPP, at once.
    return linked;
  }
  const auto temporary = writeBeside(fs, folder, name, contents, mode, durability);
  if (!temporary) return temporary.error();
  const auto written = fs.statusIn(folder, *temporary);
  if (!written) return written.error();
  // moveNoReplaceIn fails when name already exists, so an existing file is never overwritten here
  // either; the temporary is removed in that case.
  auto moved = fs.moveNoReplaceIn(folder, *temporary, *written, folder, name);
  if (!moved) (void)fs.removeFileIn(folder, *temporary, *written);
  return moved;
}

Result<std::filesystem::path> moveAside(const FileSystem& fs, const std::filesystem::path& path, const std::tm& today) {
  char date[16];
  // The local date gives the name suffix, NAME.broken-YYYY-MM-DD.
  std::strftime(date, sizeof date, "%Y-%m-%d", &today);
  const std::string name = path.string() + ".broken-" + date;
  // More files broken on one day than this is no user's doing; leave the file where it is.
  constexpr int kMostOnOneDay = 100;
  for (int n = 1;; ++n) {
    // The first try uses the plain dated name, then -2, -3 and so on up to -100; each move refuses
    // to replace an existing file.
    const std::filesystem::path aside = n == 1 ? name : name + "-" + std::to_string(n);
    const auto moved = fs.moveNoReplace(path, aside);
    if (moved) return aside;
    // Any error other than an existing name, or a clash on the hundredth try, ends the attempts
    // with that error.
    if (moved.error().code != EEXIST || n == kMostOnOneDay) return moved.error();
  }
}

int removeLeftoversOfAtomicWritesIn(const FileSystem& fs, const std::filesystem::path& folder) {
  // Gives up at once, removing nothing, when a writer holds the shared lock or the lock cannot be
  // taken.
  const auto alone = fs.lock(folder, LockKind::exclusive, LockWait::never);
  if (!alone) return 0;
  auto entries = fs.list(folder);
  if (!entries) return 0;
  int removed = 0;
  for (const auto& entry : *entries) {
    // ".NAME.tmp-" and the digits of a random number, as temporaryPrefix and writeBeside make them.
    const auto marker = entry.name.rfind(".tmp-");
    // marker < 2 requires the dot and at least one name character before ".tmp-": "..tmp-5" is
    // skipped, while ".a.tmp-12" is checked further.
    if (!entry.name.starts_with('.') || marker == std::string::npos || marker < 2) continue;
    const auto digits = std::string_view(entry.name).substr(marker + 5);
    if (digits.empty() || !std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; })) {
      continue;
    }
    const auto leftover = folder / entry.name;
    auto status = fs.status(leftover, FollowLinks::no);
    // Links and folders with such names are left alone; only regular files that were removed are
    // counted.
    if (status && status->type == FileType::regular && fs.removeEntry(leftover)) ++removed;
  }
  return removed;
}

void removeLeftoversOfAtomicWrites(const FileSystem& fs, const std::filesystem::path& path) {
  const auto folder = path.parent_path();
  const auto alone = fs.lock(folder, LockKind::exclusive, LockWait::never);
  if (!alone) return;
  auto entries = fs.list(folder);
  if (!entries) return;
  // Only leftovers of this one path count here, matched by prefix alone, without the digit check
  // used for the whole folder.
  const std::string prefix = temporaryPrefix(path);
  for (const auto& entry : *entries) {
    if (!entry.name.starts_with(prefix)) continue;
    const auto leftover = folder / entry.name;
    auto status = fs.status(leftover, FollowLinks::no);
    if (status && status->type == FileType::regular) (void)fs.removeEntry(leftover);
  }
}

}  // namespace morvantide::platform
