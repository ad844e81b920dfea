/*
 * Passes each FileSystem call to a target file system unchanged and returns its result as is. A
 * fake derives from it, overrides the calls it alters, and calls the base version to reach the
 * target, so every call it leaves alone keeps the target's behaviour. The target is held by
 * reference and defaults to systemFileSystem(), so it must outlive this object; the
 * FaultyFileSystem constructor shown here passes no target, so it reaches the machine's disk.
 */
#pragma once

#include "platform/file_system.h"

namespace morvantide::platform::testing {

// A file system that hands every call on to another one, the machine's own unless told
// otherwise: a fake derives from it and overrides only the calls it changes.
class ForwardingFileSystem : public FileSystem {
 public:
  // Binds a reference without taking ownership; passing another FileSystem, a fake included,
  // stacks one layer over another.
  explicit ForwardingFileSystem(const FileSystem& target = systemFileSystem()) : target_(target) {}

  // `follow` is passed through, so the target alone decides how links are treated.
  Result<FileStatus> status(const std::filesystem::path& path, FollowLinks follow) const override {
    return target_.status(path, follow);
  }
  Result<std::vector<DirectoryEntry>> list(const std::filesystem::path& folder) const override {
    return target_.list(folder);
  }
  Result<ReadableFile> openRegularFile(const std::filesystem::path& path) const override {
    return target_.openRegularFile(path);
  }
  // The file returned is the target's own object; a fake that wants to act on writes must wrap it,
  // as FaultyFileSystem does.
  Result<std::unique_ptr<WritableFile>> openRegularFileForWriting(const std::filesystem::path& path) const override {
    return target_.openRegularFileForWriting(path);
  }
  Result<std::string> readFile(const std::filesystem::path& path) const override { return target_.readFile(path); }
  Status createDirectories(const std::filesystem::path& folder) const override {
    return target_.createDirectories(folder);
  }
  Status createFileExclusive(const std::filesystem::path& path, std::string_view contents, std::uint32_t mode,
                             Durability durability) const override {
    return target_.createFileExclusive(path, contents, mode, durability);
  }
  Status replace(const std::filesystem::path& from, const std::filesystem::path& to) const override {
    return target_.replace(from, to);
  }
  Status moveNoReplace(const std::filesystem::path& from, const std::filesystem::path& to) const override {
    return target_.moveNoReplace(from, to);
  }
  Status removeEntry(const std::filesystem::path& path) const override { return target_.removeEntry(path); }
  // FaultyFileSystem does not override this, openFolderIn, setModeOf or findMountIn, so through it
  // these pass unchecked and uncounted.
  Status setAccessed(const std::filesystem::path& path, SystemTime accessed) const override {
    return target_.setAccessed(path, accessed);
  }
  Status removeTree(const std::filesystem::path& path) const override { return target_.removeTree(path); }
  Status copyTree(const std::filesystem::path& from, const std::filesystem::path& to) const override {
    return target_.copyTree(from, to);
  }
  Result<std::filesystem::path> resolve(const std::filesystem::path& path) const override {
    return target_.resolve(path);
  }
  Result<FileLock> lock(const std::filesystem::path& path, LockKind kind, LockWait wait) const override {
    return target_.lock(path, kind, wait);
  }
  Result<FolderHandle> openFolder(const std::filesystem::path& path) const override { return target_.openFolder(path); }
  // A handle opened here comes from the target; under FaultyFileSystem it is not counted as
  // openFolder.
  Result<FolderHandle> openFolderIn(const FolderHandle& base, const std::filesystem::path& relative) const override {
    return target_.openFolderIn(base, relative);
  }
  Result<FileStatus> statusIn(const FolderHandle& folder, const std::string& name) const override {
    return target_.statusIn(folder, name);
  }
  Result<std::unique_ptr<WritableFile>> openRegularFileForWritingIn(const FolderHandle& folder,
                                                                  const std::string& name) const override {
    return target_.openRegularFileForWritingIn(folder, name);
  }
  // `expected` goes through unchanged, so the target's own comparison against it still decides the
  // outcome.
  Status removeFileIn(const FolderHandle& folder, const std::string& name, const FileStatus& expected) const override {
    return target_.removeFileIn(folder, name, expected);
  }
  Status createFileExclusiveIn(const FolderHandle& folder, const std::string& name, std::string_view contents,
                               std::uint32_t mode, Durability durability) const override {
    return target_.createFileExclusiveIn(folder, name, contents, mode, durability);
  }
  Status createLinkedFileIn(const FolderHandle& folder, const std::string& name, std::string_view contents,
                            std::uint32_t mode, Durability durability) const override {
    return target_.createLinkedFileIn(folder, name, contents, mode, durability);
  }
  Result<FileStatus> statusOf(const FolderHandle& folder) const override { return target_.statusOf(folder); }
  Status createFolderIn(const FolderHandle& folder, const std::string& name) const override {
    return target_.createFolderIn(folder, name);
  }
  // The mode is handed on as given; no check or change happens at this layer.
  Status setModeOf(const FolderHandle& folder, std::uint32_t mode) const override {
    return target_.setModeOf(folder, mode);
  }
  Status flushFileSystemOf(const FolderHandle& folder) const override { return target_.flushFileSystemOf(folder); }
  Status flushFolder(const FolderHandle& folder) const override { return target_.flushFolder(folder); }
  Status removeTreeIn(const FolderHandle& folder, const std::string& name, const EntryIdentity& expected) const override {
    return target_.removeTreeIn(folder, name, expected);
  }
  Status copyTreeIn(const FolderHandle& from, const std::string& name, const EntryIdentity& expected,
                    const FolderHandle& to, const std::string& newName) const override {
    return target_.copyTreeIn(from, name, expected, to, newName);
  }
  // The nested optional from the target comes back untouched: an error, no mount, or a mount's
  // path.
  Result<std::optional<std::filesystem::path>> findMountIn(const FolderHandle& folder,
                                                           const std::string& name) const override {
    return target_.findMountIn(folder, name);
  }
  Status replaceIn(const FolderHandle& folder, const std::string& from, const std::string& to) const override {
    return target_.replaceIn(folder, from, to);
  }
  Status moveNoReplaceIn(const FolderHandle& from, const std::string& name, const FileStatus& expected,
                         const FolderHandle& to, const std::string& newName) const override {
    return target_.moveNoReplaceIn(from, name, expected, to, newName);
  }

 private:
  // A reference member makes the class non-assignable and ties it to the target's lifetime.
  const FileSystem& target_;
};

}  // namespace morvantide::platform::testing
