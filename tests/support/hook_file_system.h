#pragma once

#include <filesystem>
#include <functional>

#include "platform/paths.h"
#include "platform/testing/forwarding_file_system.h"

namespace morvantide::testing {

// The real file system, with hooks that run (on the thread that makes the call) when a given
// folder is listed, any file is opened for reading or for writing, any file is renamed over
// another, any entry is moved or any entry is removed: lets a test cancel, hold up or end a walk,
// a search, a write, a move or a shred at a known point.
class HookFileSystem final : public platform::testing::ForwardingFileSystem {
 public:
  std::filesystem::path trigger;
  std::function<void()> onList;
  std::function<void(const std::filesystem::path&)> onOpen;
  std::function<void(const std::filesystem::path& from)> onReplace;
  std::function<void(const std::filesystem::path&)> onOpenForWriting;
  std::function<void(const std::filesystem::path&)> onRemove;
  // Runs before the move.
  std::function<void(const std::filesystem::path& from, const std::filesystem::path& to)> onMove;

  Result<std::vector<platform::DirectoryEntry>> list(const std::filesystem::path& folder) const override {
    if (onList && platform::standardPath(folder) == trigger) onList();
    return ForwardingFileSystem::list(folder);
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
};

}  // namespace morvantide::testing
