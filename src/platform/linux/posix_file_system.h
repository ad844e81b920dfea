#pragma once

#include <sys/stat.h>

#include "platform/file_system.h"

namespace morvantide::platform {

// FileSystem on POSIX calls (lstat, openat, renameat2, ...).
class PosixFileSystem final : public FileSystem {
 public:
  // How openFolder and openFolderIn keep to a path without links (and openFolderIn to one file
  // system): in one call where the kernel can (openat2 with RESOLVE_NO_SYMLINKS, and
  // RESOLVE_NO_XDEV, Linux 5.6), else one O_NOFOLLOW step per component; or always by steps, as
  // on a kernel without openat2.
  enum class FolderWalk { kernel, steps };

  explicit PosixFileSystem(FolderWalk walk = FolderWalk::kernel) : walk_(walk) {}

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
  Status setAccessed(const std::filesystem::path& path, SystemTime accessed) const override;
  Status removeTree(const std::filesystem::path& path) const override;
  Status copyTree(const std::filesystem::path& from, const std::filesystem::path& to) const override;
  Result<std::filesystem::path> resolve(const std::filesystem::path& path) const override;
  Result<FileLock> lock(const std::filesystem::path& path, LockKind kind, LockWait wait) const override;
  Result<FolderHandle> openFolder(const std::filesystem::path& path) const override;
  Result<FolderHandle> openFolderIn(const FolderHandle& base, const std::filesystem::path& relative) const override;
  Result<FileStatus> statusIn(const FolderHandle& folder, const std::string& name) const override;
  Result<std::unique_ptr<WritableFile>> openRegularFileForWritingIn(const FolderHandle& folder,
                                                                  const std::string& name) const override;
  Status removeFileIn(const FolderHandle& folder, const std::string& name, const FileStatus& expected) const override;
  Status createLinkedFileIn(const FolderHandle& folder, const std::string& name, std::string_view contents,
                            std::uint32_t mode, Durability durability = Durability::onDisk) const override;
  Result<FileStatus> statusOf(const FolderHandle& folder) const override;
  Status createFolderIn(const FolderHandle& folder, const std::string& name) const override;
  Status setModeOf(const FolderHandle& folder, std::uint32_t mode) const override;
  Status flushFileSystemOf(const FolderHandle& folder) const override;
  Status flushFolder(const FolderHandle& folder) const override;
  Status createFileExclusiveIn(const FolderHandle& folder, const std::string& name, std::string_view contents,
                               std::uint32_t mode, Durability durability) const override;
  Status removeTreeIn(const FolderHandle& folder, const std::string& name, const EntryIdentity& expected) const override;
  Status copyTreeIn(const FolderHandle& from, const std::string& name, const EntryIdentity& expected,
                    const FolderHandle& to, const std::string& newName) const override;
  Result<std::optional<std::filesystem::path>> findMountIn(const FolderHandle& folder,
                                                           const std::string& name) const override;
  Status replaceIn(const FolderHandle& folder, const std::string& from, const std::string& to) const override;
  Status moveNoReplaceIn(const FolderHandle& from, const std::string& name, const FileStatus& expected,
                         const FolderHandle& to, const std::string& newName) const override;

 private:
  FolderWalk walk_;
};

// Converts a struct stat into a FileStatus.
FileStatus fileStatusFromStat(const struct ::stat& st);

// What lstat says of the entry `name` of the open folder `folderFd`, with the mount it lies on
// where the kernel says (see FileStatus::mountId): for listings, which look at every entry that
// is no folder. None when it cannot be looked at (it vanished).
std::optional<FileStatus> entryStatusIn(int folderFd, const char* name);

}  // namespace morvantide::platform
