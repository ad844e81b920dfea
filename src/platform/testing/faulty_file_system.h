#pragma once

#include <map>
#include <mutex>
#include <utility>

#include "platform/testing/forwarding_file_system.h"

namespace morvantide::platform::testing {

// `write` and `sync` act on the files that openForWriting opened, by the path they were opened with;
// `sync` also on a folder flushed (flushFolder, flushFileSystemOf), by the path it was opened by.
// An operation on a name in an open folder (statusIn, openRegularFileForWritingIn, removeFileIn or
// removeTreeIn, createFileExclusiveIn or createLinkedFileIn, createFolderIn, replaceIn, moveNoReplaceIn,
// copyTreeIn) counts as status, openForWriting, remove, create, createDirectories, replace (of the
// name replaced), move or copy of the path the folder was opened by and the name; statusOf as
// status of that path.
enum class FsOperation {
  status, list, open, openForWriting, write, sync, read, createDirectories, create, replace, move, remove, resolve,
  lock, openFolder, copy
};

// The real file system with failures injected per operation and path. Tests run as root, which
// ignores permissions, so "cannot read" and "cannot move" are made here instead of with chmod.
class FaultyFileSystem final : public ForwardingFileSystem {
 public:
  // Makes `operation` fail with `code` for `path` (standard form; the first path of a move).
  void fail(FsOperation operation, const std::filesystem::path& path, int code = EACCES);
  // Makes `operation` fail with `code` for every path.
  void failAll(FsOperation operation, int code = EACCES);
  // How often `operation` was attempted on `path`.
  int calls(FsOperation operation, const std::filesystem::path& path) const;

  Result<FileStatus> status(const std::filesystem::path& path, FollowLinks follow) const override;
  Result<std::vector<DirectoryEntry>> list(const std::filesystem::path& folder) const override;
  Result<ReadableFile> openRegularFile(const std::filesystem::path& path) const override;
  Result<std::unique_ptr<WritableFile>> openRegularFileForWriting(const std::filesystem::path& path) const override;
  Result<std::string> readFile(const std::filesystem::path& path) const override;
  Status createDirectories(const std::filesystem::path& folder) const override;
  Status createFileExclusive(const std::filesystem::path& path, std::string_view contents, std::uint32_t mode,
                             Durability durability) const override;
  Status replace(const std::filesystem::path& from, const std::filesystem::path& to) const override;
  Status moveNoReplace(const std::filesystem::path& from, const std::filesystem::path& to) const override;
  Status removeEntry(const std::filesystem::path& path) const override;
  Status removeTree(const std::filesystem::path& path) const override;
  Status copyTree(const std::filesystem::path& from, const std::filesystem::path& to) const override;
  Result<std::filesystem::path> resolve(const std::filesystem::path& path) const override;
  Result<FileLock> lock(const std::filesystem::path& path, LockKind kind, LockWait wait) const override;
  Result<FolderHandle> openFolder(const std::filesystem::path& path) const override;
  Result<FileStatus> statusIn(const FolderHandle& folder, const std::string& name) const override;
  Result<std::unique_ptr<WritableFile>> openRegularFileForWritingIn(const FolderHandle& folder,
                                                                  const std::string& name) const override;
  Status removeFileIn(const FolderHandle& folder, const std::string& name, const FileStatus& expected) const override;
  Status createLinkedFileIn(const FolderHandle& folder, const std::string& name, std::string_view contents,
                            std::uint32_t mode, Durability durability) const override;
  Result<FileStatus> statusOf(const FolderHandle& folder) const override;
  Status createFolderIn(const FolderHandle& folder, const std::string& name) const override;
  Status flushFileSystemOf(const FolderHandle& folder) const override;
  Status flushFolder(const FolderHandle& folder) const override;
  Status createFileExclusiveIn(const FolderHandle& folder, const std::string& name, std::string_view contents,
                               std::uint32_t mode, Durability durability) const override;
  Status removeTreeIn(const FolderHandle& folder, const std::string& name, const EntryIdentity& expected) const override;
  Status copyTreeIn(const FolderHandle& from, const std::string& name, const EntryIdentity& expected,
                    const FolderHandle& to, const std::string& newName) const override;
  Status replaceIn(const FolderHandle& folder, const std::string& from, const std::string& to) const override;
  Status moveNoReplaceIn(const FolderHandle& from, const std::string& name, const FileStatus& expected,
                         const FolderHandle& to, const std::string& newName) const override;

 private:
  friend class FaultyWritableFile;
  std::optional<Error> injected(FsOperation operation, const std::filesystem::path& path) const;

  mutable std::mutex mutex_;
  std::map<std::pair<FsOperation, std::string>, int> failures_;
  std::map<FsOperation, int> failAll_;
  mutable std::map<std::pair<FsOperation, std::string>, int> calls_;
};

}  // namespace morvantide::platform::testing
