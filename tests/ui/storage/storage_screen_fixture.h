#pragma once

#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>

#include "app/screen_services.h"
#include "platform/paths.h"
#include "platform/testing/faulty_file_system.h"
#include "platform/testing/recording_audit_log.h"
#include "platform/freedesktop/freedesktop_trash.h"
#include "support/app_fixture.h"

namespace morvantide::testing {

// The machine's file system as the storage screens' tests need it: failures injected through
// `faults`, sizes on disk made up for chosen entries (a folder can hold gigabytes without the
// test writing them), and hooks that run on the working thread when a chosen folder is listed or
// when an entry is moved.
class ScriptedFileSystem final : public platform::testing::ForwardingFileSystem {
 public:
  explicit ScriptedFileSystem(const platform::FileSystem& target) : ForwardingFileSystem(target) {}

  void setAllocatedSize(const std::filesystem::path& entry, std::int64_t bytes) {
    std::lock_guard lock(mutex_);
    allocated_[platform::standardPath(entry)] = bytes;
  }
  // `hook` runs each time `folder` is listed; none removes it.
  void onList(const std::filesystem::path& folder, std::function<void()> hook) {
    std::lock_guard lock(mutex_);
    if (hook) {
      hooks_[platform::standardPath(folder)] = std::move(hook);
    } else {
      hooks_.erase(platform::standardPath(folder));
    }
  }

  // `hook` runs before every move of an entry to another name (a move to the Trash); none removes it.
  void beforeMove(std::function<void()> hook) {
    std::lock_guard lock(mutex_);
    beforeMove_ = std::move(hook);
  }

  Result<platform::FileStatus> status(const std::filesystem::path& path, platform::FollowLinks follow) const override {
    auto status = ForwardingFileSystem::status(path, follow);
    std::lock_guard lock(mutex_);
    if (auto found = allocated_.find(platform::standardPath(path)); status && found != allocated_.end()) {
      status->allocatedSize = found->second;
    }
    return status;
  }
  Result<std::vector<platform::DirectoryEntry>> list(const std::filesystem::path& folder) const override {
    std::function<void()> hook;
    {
      std::lock_guard lock(mutex_);
      if (auto found = hooks_.find(platform::standardPath(folder)); found != hooks_.end()) hook = found->second;
    }
    if (hook) hook();
    return ForwardingFileSystem::list(folder);
  }
  Status moveNoReplace(const std::filesystem::path& from, const std::filesystem::path& to) const override {
    std::function<void()> hook;
    {
      std::lock_guard lock(mutex_);
      hook = beforeMove_;
    }
    if (hook) hook();
    return ForwardingFileSystem::moveNoReplace(from, to);
  }
  Status moveNoReplaceIn(const platform::FolderHandle& from, const std::string& name,
                         const platform::FileStatus& expected, const platform::FolderHandle& to,
                         const std::string& newName) const override {
    std::function<void()> hook;
    {
      std::lock_guard lock(mutex_);
      hook = beforeMove_;
    }
    if (hook) hook();
    return ForwardingFileSystem::moveNoReplaceIn(from, name, expected, to, newName);
  }

 private:
  mutable std::mutex mutex_;
  std::map<std::filesystem::path, std::int64_t> allocated_;
  std::map<std::filesystem::path, std::function<void()>> hooks_;
  std::function<void()> beforeMove_;
};

// Holds a worker at a known point until the test lets it go.
class Gate {
 public:
  // Called by the worker: says it got here and waits to be let go (at most 10 seconds).
  void arriveAndWait() {
    std::unique_lock lock(mutex_);
    reached_ = true;
    changed_.wait_for(lock, std::chrono::seconds(10), [this] { return released_; });
  }
  bool reached() const {
    std::lock_guard lock(mutex_);
    return reached_;
  }
  void release() {
    std::lock_guard lock(mutex_);
    released_ = true;
    changed_.notify_all();
  }

 private:
  mutable std::mutex mutex_;
  std::condition_variable changed_;
  bool reached_ = false;
  bool released_ = false;
};

// The application's objects over a fixture home, with the storage screens' scanners built over
// the scripted file system (one entry at a time, so every listing passes through it) and a Trash
// that moves through it too.
class StorageScreenFixture {
 public:
  StorageScreenFixture() : fs_(faults_), trash_(fs_, app_.environment()), services_(app_.screenServices()) {
    services_.makeStorageScanner = [this] {
      return std::make_unique<engine::StorageScanner>(fs_, app_.environment(), app_.services().defaults(), trash_,
                                                      log_, engine::ScanStrategy::serial);
    };
  }
  // The screens' jobs use the file system and the Trash: they end first.
  ~StorageScreenFixture() { app_.jobs().waitForIdle(); }

  const std::filesystem::path& home() const { return app_.home().path(); }
  AppFixture& app() { return app_; }
  platform::testing::FakeEnvironment& environment() { return app_.environment(); }
  platform::testing::FaultyFileSystem& faults() { return faults_; }
  ScriptedFileSystem& fs() { return fs_; }
  const app::ScreenServices& services() const { return services_; }

 private:
  AppFixture app_;
  platform::testing::FaultyFileSystem faults_;
  ScriptedFileSystem fs_;
  platform::testing::RecordingAuditLog log_;
  platform::FreedesktopTrash trash_;
  app::ScreenServices services_;
};

}  // namespace morvantide::testing
