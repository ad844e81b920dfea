#pragma once

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "platform/file_system.h"
#include "platform/paths.h"

namespace morvantide::testing {

// The real file system, with hooks that run when a given folder is listed or any file is opened
// for reading (on the thread that does it): lets a test cancel a walk or a search at a known point.
class HookFileSystem final : public platform::FileSystem {
 public:
  std::filesystem::path trigger;
  std::function<void()> onList;
  std::function<void(const std::filesystem::path&)> onOpen;

  Result<platform::FileStatus> status(const std::filesystem::path& p, platform::FollowLinks f) const override {
    return real_.status(p, f);
  }
  Result<std::vector<platform::DirectoryEntry>> list(const std::filesystem::path& folder) const override {
    if (onList && platform::standardPath(folder) == trigger) onList();
    return real_.list(folder);
  }
  Result<platform::ReadableFile> openRegularFile(const std::filesystem::path& p) const override {
    if (onOpen) onOpen(p);
    return real_.openRegularFile(p);
  }
  Result<std::unique_ptr<platform::WritableFile>> openRegularFileForWriting(
      const std::filesystem::path& p) const override {
    return real_.openRegularFileForWriting(p);
  }
  Result<std::string> readFile(const std::filesystem::path& p) const override { return real_.readFile(p); }
  Status createDirectories(const std::filesystem::path& p) const override {
    return real_.createDirectories(p);
  }
  Status createFileExclusive(const std::filesystem::path& p, std::string_view c,
                                       std::uint32_t mode) const override {
    return real_.createFileExclusive(p, c, mode);
  }
  Status replace(const std::filesystem::path& a, const std::filesystem::path& b) const override {
    return real_.replace(a, b);
  }
  Status moveNoReplace(const std::filesystem::path& a, const std::filesystem::path& b) const override {
    return real_.moveNoReplace(a, b);
  }
  Status removeEntry(const std::filesystem::path& p) const override { return real_.removeEntry(p); }
  Status removeTree(const std::filesystem::path& p) const override { return real_.removeTree(p); }

 private:
  const platform::FileSystem& real_ = platform::systemFileSystem();
};

}  // namespace morvantide::testing
