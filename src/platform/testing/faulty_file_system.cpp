/*
 * Wraps the real file system so a test can make chosen operations fail on chosen paths and can
 * count every attempt. Each override first asks injected about its operation and path; an error it
 * gets back is returned without touching the disk, and otherwise the call goes on to
 * ForwardingFileSystem. Files opened for writing are wrapped in FaultyWritableFile, which runs the
 * same check for write and sync under the path the file was opened by. Failure rules and counts
 * sit in maps behind one mutex, keyed by the operation and the path passed through standardPath,
 * so fail, calls and the checks all build the same key.
 */
#include "platform/testing/faulty_file_system.h"

#include "platform/paths.h"

namespace morvantide::platform::testing {

// A file of the real file system whose writes and syncs fail where the test asks.
class FaultyWritableFile final : public WritableFile {
 public:
  // Holds a reference to the file system, so the FaultyFileSystem must outlive every file it hands
  // out; the path is kept as given and made standard again at each check.
  FaultyWritableFile(const FaultyFileSystem& fs, std::filesystem::path path, std::unique_ptr<WritableFile> real)
      : fs_(fs), path_(std::move(path)), real_(std::move(real)) {}

  // Status reads straight from the real file, with no check and no count.
  const FileStatus& status() const override { return real_->status(); }

  // An injected write failure returns before the real file sees any bytes at this offset, and the
  // attempt is counted either way.
  Status writeAt(std::int64_t offset, std::span<const std::byte> data) override {
    if (auto error = fs_.injected(FsOperation::write, path_)) return *error;
    return real_->writeAt(offset, data);
  }

  // An injected sync failure returns before the real flush, so data already written stays
  // unflushed by this call.
  Status syncData() override {
    if (auto error = fs_.injected(FsOperation::sync, path_)) return *error;
    return real_->syncData();
  }

 private:
  // A reference rather than a copy: each check reads the live maps, so a fail or failAll set after
  // the file was opened still hits its later writes and syncs.
  const FaultyFileSystem& fs_;
  std::filesystem::path path_;
  std::unique_ptr<WritableFile> real_;
};

// A second call for the same operation and path overwrites the earlier code rather than adding
// one.
void FaultyFileSystem::fail(FsOperation operation, const std::filesystem::path& path, int code) {
  std::lock_guard lock(mutex_);
  failures_[{operation, standardPath(path).string()}] = code;
}

// One code per operation; in injected it is checked before any per-path failure, so it wins over
// them.
void FaultyFileSystem::failAll(FsOperation operation, int code) {
  std::lock_guard lock(mutex_);
  failAll_[operation] = code;
}

// Uses find rather than operator[] so that asking does not add an entry, and a pair never
// attempted reports 0.
int FaultyFileSystem::calls(FsOperation operation, const std::filesystem::path& path) const {
  std::lock_guard lock(mutex_);
  const auto found = calls_.find({operation, standardPath(path).string()});
  return found == calls_.end() ? 0 : found->second;
}

// Counts before deciding, so calls reports attempts, failed ones included. Example: after
// failAll(read, EIO) and fail(read, p, EACCES), reading p returns an EIO error and calls(read, p)
// becomes 1.
std::optional<Error> FaultyFileSystem::injected(FsOperation operation, const std::filesystem::path& path) const {
  const std::string key = standardPath(path).string();
  std::lock_guard lock(mutex_);
  ++calls_[{operation, key}];
  if (const auto all = failAll_.find(operation); all != failAll_.end()) return systemError(all->second, "injected " + key);
  if (const auto one = failures_.find({operation, key}); one != failures_.end()) {
    return systemError(one->second, "injected " + key);
  }
  // No rule matched: the caller goes on to the real operation.
  return std::nullopt;
}

Result<FileStatus> FaultyFileSystem::status(const std::filesystem::path& path, FollowLinks follow) const {
  if (auto error = injected(FsOperation::status, path)) return *error;
  return ForwardingFileSystem::status(path, follow);
}

Result<std::vector<DirectoryEntry>> FaultyFileSystem::list(const std::filesystem::path& folder) const {
  if (auto error = injected(FsOperation::list, folder)) return *error;
  return ForwardingFileSystem::list(folder);
}

Result<ReadableFile> FaultyFileSystem::openRegularFile(const std::filesystem::path& path) const {
  if (auto error = injected(FsOperation::open, path)) return *error;
  return ForwardingFileSystem::openRegularFile(path);
}

// The check comes before the real open; if the real open fails its error is returned unchanged and
// nothing is wrapped.
Result<std::unique_ptr<WritableFile>> FaultyFileSystem::openRegularFileForWriting(
    const std::filesystem::path& path) const {
  if (auto error = injected(FsOperation::openForWriting, path)) return *error;
  auto file = ForwardingFileSystem::openRegularFileForWriting(path);
  if (!file) return file.error();
  // The explicit base pointer gives the Result the value type it holds; the wrapper keys later
  // write and sync checks by `path` as passed here.
  return std::unique_ptr<WritableFile>(std::make_unique<FaultyWritableFile>(*this, path, std::move(*file)));
}

Result<std::string> FaultyFileSystem::readFile(const std::filesystem::path& path) const {
  if (auto error = injected(FsOperation::read, path)) return *error;
  return ForwardingFileSystem::readFile(path);
}

Status FaultyFileSystem::createDirectories(const std::filesystem::path& folder) const {
  if (auto error = injected(FsOperation::createDirectories, folder)) return *error;
  return ForwardingFileSystem::createDirectories(folder);
}

Status FaultyFileSystem::createFileExclusive(const std::filesystem::path& path, std::string_view contents,
                                             std::uint32_t mode, Durability durability) const {
  if (auto error = injected(FsOperation::create, path)) return *error;
  return ForwardingFileSystem::createFileExclusive(path, contents, mode, durability);
}

// Replace is checked and counted under the destination `to`, so a test must name that path in
// fail, unlike a move.
Status FaultyFileSystem::replace(const std::filesystem::path& from, const std::filesystem::path& to) const {
  if (auto error = injected(FsOperation::replace, to)) return *error;
  return ForwardingFileSystem::replace(from, to);
}

// A move is keyed by its source `from`; the destination plays no part.
Status FaultyFileSystem::moveNoReplace(const std::filesystem::path& from, const std::filesystem::path& to) const {
  if (auto error = injected(FsOperation::move, from)) return *error;
  return ForwardingFileSystem::moveNoReplace(from, to);
}

Status FaultyFileSystem::removeEntry(const std::filesystem::path& path) const {
  if (auto error = injected(FsOperation::remove, path)) return *error;
  return ForwardingFileSystem::removeEntry(path);
}

// Shares the remove operation with removeEntry, so one fail(remove, p) makes both fail for p.
Status FaultyFileSystem::removeTree(const std::filesystem::path& path) const {
  if (auto error = injected(FsOperation::remove, path)) return *error;
  return ForwardingFileSystem::removeTree(path);
}

// A copy is keyed by its source, as a move is.
Status FaultyFileSystem::copyTree(const std::filesystem::path& from, const std::filesystem::path& to) const {
  if (auto error = injected(FsOperation::copy, from)) return *error;
  return ForwardingFileSystem::copyTree(from, to);
}

Result<std::filesystem::path> FaultyFileSystem::resolve(const std::filesystem::path& path) const {
  if (auto error = injected(FsOperation::resolve, path)) return *error;
  return ForwardingFileSystem::resolve(path);
}

Result<FileLock> FaultyFileSystem::lock(const std::filesystem::path& path, LockKind kind, LockWait wait) const {
  if (auto error = injected(FsOperation::lock, path)) return *error;
  return ForwardingFileSystem::lock(path, kind, wait);
}

Result<FolderHandle> FaultyFileSystem::openFolder(const std::filesystem::path& path) const {
  if (auto error = injected(FsOperation::openFolder, path)) return *error;
  return ForwardingFileSystem::openFolder(path);
}

// Calls inside an open folder build their key from the path the folder was opened by joined with
// the name, so a status here and status of that full path share one rule and one count.
Result<FileStatus> FaultyFileSystem::statusIn(const FolderHandle& folder, const std::string& name) const {
  if (auto error = injected(FsOperation::status, folder.path() / name)) return *error;
  return ForwardingFileSystem::statusIn(folder, name);
}

Result<std::unique_ptr<WritableFile>> FaultyFileSystem::openRegularFileForWritingIn(const FolderHandle& folder,
                                                                                    const std::string& name) const {
  // Computed once so the check and the wrapped file use the same path.
  const auto path = folder.path() / name;
  if (auto error = injected(FsOperation::openForWriting, path)) return *error;
  auto file = ForwardingFileSystem::openRegularFileForWritingIn(folder, name);
  if (!file) return file.error();
  return std::unique_ptr<WritableFile>(std::make_unique<FaultyWritableFile>(*this, path, std::move(*file)));
}

Status FaultyFileSystem::removeFileIn(const FolderHandle& folder, const std::string& name,
                                      const FileStatus& expected) const {
  // Counts as remove, the same key as removeEntry and removeTree on the joined path.
  if (auto error = injected(FsOperation::remove, folder.path() / name)) return *error;
  return ForwardingFileSystem::removeFileIn(folder, name, expected);
}

Status FaultyFileSystem::createFileExclusiveIn(const FolderHandle& folder, const std::string& name,
                                               std::string_view contents, std::uint32_t mode,
                                               Durability durability) const {
  // Counts as create, as createFileExclusive on the joined path does.
  if (auto error = injected(FsOperation::create, folder.path() / name)) return *error;
  return ForwardingFileSystem::createFileExclusiveIn(folder, name, contents, mode, durability);
}

Status FaultyFileSystem::createLinkedFileIn(const FolderHandle& folder, const std::string& name,
                                            std::string_view contents, std::uint32_t mode,
                                            Durability durability) const {
  // Also create, so a rule set for one creation call makes both in-folder creation calls fail.
  if (auto error = injected(FsOperation::create, folder.path() / name)) return *error;
  return ForwardingFileSystem::createLinkedFileIn(folder, name, contents, mode, durability);
}

Result<FileStatus> FaultyFileSystem::statusOf(const FolderHandle& folder) const {
  // The folder itself, with no name joined, is the status key.
  if (auto error = injected(FsOperation::status, folder.path())) return *error;
  return ForwardingFileSystem::statusOf(folder);
}

Status FaultyFileSystem::createFolderIn(const FolderHandle& folder, const std::string& name) const {
  // Making one folder counts as createDirectories.
  if (auto error = injected(FsOperation::createDirectories, folder.path() / name)) return *error;
  return ForwardingFileSystem::createFolderIn(folder, name);
}

Status FaultyFileSystem::flushFileSystemOf(const FolderHandle& folder) const {
  // Flushing counts as sync on the folder's path, the same key a file opened at that path would
  // use for its syncs.
  if (auto error = injected(FsOperation::sync, folder.path())) return *error;
  return ForwardingFileSystem::flushFileSystemOf(folder);
}

Status FaultyFileSystem::flushFolder(const FolderHandle& folder) const {
  // Same sync key as flushFileSystemOf, so one rule fails both.
  if (auto error = injected(FsOperation::sync, folder.path())) return *error;
  return ForwardingFileSystem::flushFolder(folder);
}

Status FaultyFileSystem::removeTreeIn(const FolderHandle& folder, const std::string& name,
                                      const EntryIdentity& expected) const {
  if (auto error = injected(FsOperation::remove, folder.path() / name)) return *error;
  return ForwardingFileSystem::removeTreeIn(folder, name, expected);
}

Status FaultyFileSystem::copyTreeIn(const FolderHandle& from, const std::string& name, const EntryIdentity& expected,
                                    const FolderHandle& to, const std::string& newName) const {
  // Keyed by the source folder and name; the destination folder and new name are not checked.
  if (auto error = injected(FsOperation::copy, from.path() / name)) return *error;
  return ForwardingFileSystem::copyTreeIn(from, name, expected, to, newName);
}

Status FaultyFileSystem::replaceIn(const FolderHandle& folder, const std::string& from, const std::string& to) const {
  // Keyed by the name being replaced, matching replace keying by its destination.
  if (auto error = injected(FsOperation::replace, folder.path() / to)) return *error;
  return ForwardingFileSystem::replaceIn(folder, from, to);
}

Status FaultyFileSystem::moveNoReplaceIn(const FolderHandle& from, const std::string& name, const FileStatus& expected,
                                         const FolderHandle& to, const std::string& newName) const {
  // Keyed by the source folder and name only, matching moveNoReplace.
  if (auto error = injected(FsOperation::move, from.path() / name)) return *error;
  return ForwardingFileSystem::moveNoReplaceIn(from, name, expected, to, newName);
}

}  // namespace morvantide::platform::testing
