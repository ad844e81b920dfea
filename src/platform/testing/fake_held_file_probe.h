#pragma once

#include <sys/stat.h>

#include <atomic>
#include <filesystem>
#include <mutex>

#include "platform/held_file_probe.h"

namespace morvantide::platform::testing {

// A probe that reports the files a test says are held, and counts how often it was asked.
class FakeHeldFileProbe final : public HeldFileProbe {
 public:
  std::set<FileId> heldFiles() const override {
    ++calls_;
    std::lock_guard lock(mutex_);
    return held_;
  }

  // Holds the entry at `path` (not following a link) as it is now.
  void hold(const std::filesystem::path& path) {
    struct ::stat st{};
    if (::lstat(path.c_str(), &st) != 0) return;
    std::lock_guard lock(mutex_);
    held_.emplace(st.st_dev, st.st_ino);
  }
  void releaseAll() {
    std::lock_guard lock(mutex_);
    held_.clear();
  }
  int calls() const { return calls_; }

 private:
  mutable std::mutex mutex_;
  std::set<FileId> held_;
  mutable std::atomic<int> calls_{0};
};

}  // namespace morvantide::platform::testing
