#pragma once

#include <sched.h>
#include <sys/mount.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string>
#include <utility>

namespace morvantide::testing {

// A small tmpfs mounted at a folder (made first) in a mount namespace of this test process's
// own, so that nothing of it is seen outside; unmounted when the object goes, before the
// temporary folder that holds it. Each test of a binary runs in a process of its own.
class PrivateTmpfs {
 public:
  explicit PrivateTmpfs(std::filesystem::path folder) : folder_(std::move(folder)) {
    static const std::string entered = [] {
      if (::unshare(CLONE_NEWNS) != 0) return "no mount namespace of its own: " + std::string(std::strerror(errno));
      // Mounts made from here on stay in this namespace.
      if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) {
        return "the mounts cannot be made private: " + std::string(std::strerror(errno));
      }
      return std::string();
    }();
    error_ = entered;
    if (!error_.empty()) return;
    std::filesystem::create_directories(folder_);
    if (::mount("morvantide-test", folder_.c_str(), "tmpfs", 0, "size=16m,mode=0755") != 0) {
      error_ = "no tmpfs can be mounted: " + std::string(std::strerror(errno));
      return;
    }
    mounted_ = true;
  }
  ~PrivateTmpfs() {
    if (mounted_) ::umount2(folder_.c_str(), MNT_DETACH);
  }
  PrivateTmpfs(const PrivateTmpfs&) = delete;
  PrivateTmpfs& operator=(const PrivateTmpfs&) = delete;

  // Why it is not mounted, for a skip message; empty once it is.
  const std::string& error() const { return error_; }

 private:
  std::filesystem::path folder_;
  std::string error_;
  bool mounted_ = false;
};

}  // namespace morvantide::testing
