#pragma once

#include <filesystem>
#include <functional>

#include "platform/paths.h"
#include "platform/testing/forwarding_file_system.h"

namespace morvantide::testing {

// The real file system, with hooks that run (on the thread that makes the call) when a given
// folder is listed, any entry's status is read, any file is opened for reading or for writing, any new file is made, any file
// is renamed over another, any entry is moved or any entry is removed: lets a test cancel, hold
// up, swap a folder under or end a walk, a search, a write, a move or a shred at a known point.
// A call on a name in an open folder hands the hook the path the folder was opened by and the name.
class HookFileSystem final : public platform::testing::ForwardingFileSystem {
 public:
  std::filesystem::path trigger;
  std::function<void()> onList;
  std::function<void(const std::filesystem::path&)> onStatus;
  std::function<void(const std::filesystem::path&)> onOpen;
  std::function<void(const std::filesystem::path& from)> onReplace;
  std::function<void(const std::filesystem::path&)> onOpenForWriting;
  std::function<void(const std::filesystem::path&)> onRemove;
  // Runs before the new file is made.
  std::function<void(const std::filesystem::path&)> onCreate;
  // Runs before the move.
  std::function<void(const std::filesystem::path& from, const std::filesystem::path& to)> onMove;

  Result<std::vector<platform::DirectoryEntry>> list(const std::filesystem::path& folder) const override {
    if (onList && platform::standardPath(folder) == trigger) onList();
    return ForwardingFileSystem::list(folder);
  }
  Result<platform::FileStatus> status(const std::filesystem::path& path, platform::FollowLinks follow) const override {
    if (onStatus) onStatus(path);
    return ForwardingFileSystem::status(path, follow);
  }
  Result<platform::ReadableFile> openRegularFile(const std::filesystem::path& path) const override {
    if (onOpen) onOpen(path);
    return ForwardingFileSystem::openRegularFile(path);
  }
  Result<std::unique_ptr<platform::WritableFile>> openRegularFileForWriting(
      const std::filesystem::path& path) const override {
    if (onOpenForWriting) onOpenForWriting(path);
    return ForwardingFileSystem::openRegularFileForWriting(path);
  }
  Result<std::unique_ptr<platform::WritableFile>> openRegularFileForWritingIn(const platform::FolderHandle& folder,
                                                                            const std::string& name) const override {
    if (onOpenForWriting) onOpenForWriting(folder.path() / name);
    return ForwardingFileSystem::openRegularFileForWritingIn(folder, name);
  }
  Status removeEntry(const std::filesystem::path& path) const override {
    if (onRemove) onRemove(path);
    return ForwardingFileSystem::removeEntry(path);
  }
  Status removeFileIn(const platform::FolderHandle& folder, const std::string& name,
                      const platform::FileStatus& expected) const override {
    if (onRemove) onRemove(folder.path() / name);
    return ForwardingFileSystem::removeFileIn(folder, name, expected);
  }
  Status replace(const std::filesystem::path& from, const std::filesystem::path& to) const override {
    if (onReplace) onReplace(from);
    return ForwardingFileSystem::replace(from, to);
  }
  Status moveNoReplace(const std::filesystem::path& from, const std::filesystem::path& to) const override {
    if (onMove) onMove(from, to);
    return ForwardingFileSystem::moveNoReplace(from, to);
  }
  Status moveNoReplaceIn(const platform::FolderHandle& from, const std::string& name,
                         const platform::FileStatus& expected, const platform::FolderHandle& to,
                         const std::string& newName) const override {
    if (onMove) onMove(from.path() / name, to.path() / newName);
    return ForwardingFileSystem::moveNoReplaceIn(from, name, expected, to, newName);
  }
  Status replaceIn(const platform::FolderHandle& folder, const std::string& from, const std::string& to) const override {
    if (onReplace) onReplace(folder.path() / from);
    return ForwardingFileSystem::replaceIn(folder, from, to);
  }
  Status createFileExclusive(const std::filesystem::path& path, std::string_view contents, std::uint32_t mode,
                             platform::Durability durability) const override {
    if (onCreate) onCreate(path);
    return ForwardingFileSystem::createFileExclusive(path, contents, mode, durability);
  }
  Status createFileExclusiveIn(const platform::FolderHandle& folder, const std::string& name,
                               std::string_view contents, std::uint32_t mode,
                               platform::Durability durability) const override {
    if (onCreate) onCreate(folder.path() / name);
    return ForwardingFileSystem::createFileExclusiveIn(folder, name, contents, mode, durability);
  }
};

}  // namespace morvantide::testing
