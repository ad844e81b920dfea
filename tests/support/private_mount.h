#pragma once

#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>

namespace morvantide::testing {

// Puts this test process in a mount namespace of its own, once: mounts made from then on are
// seen by no other process. As root a mount namespace is enough; any other user enters a user
// namespace first, keeping its own user and group ids there, in which it may mount. Each test of a
// binary runs in a process of its own. Returns why it could not, for a skip message; empty once in.
inline const std::string& enterPrivateMountNamespace() {
  static const std::string entered = [] {
    const uid_t uid = ::getuid();
    const gid_t gid = ::getgid();
    const int flags = uid == 0 ? CLONE_NEWNS : CLONE_NEWUSER | CLONE_NEWNS;
    if (::unshare(flags) != 0) return "no mount namespace of its own: " + std::string(std::strerror(errno));
    if (uid != 0) {
      std::ofstream("/proc/self/setgroups") << "deny";
      std::ofstream("/proc/self/uid_map") << uid << ' ' << uid << " 1";
      std::ofstream("/proc/self/gid_map") << gid << ' ' << gid << " 1";
    }
    // Mounts made from here on stay in this namespace.
    if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) {
      return "the mounts cannot be made private: " + std::string(std::strerror(errno));
    }
    return std::string();
  }();
  return entered;
}

// A mount in this test's private mount namespace, unmounted when the object goes (before the
// temporary folder that holds it).
class PrivateMount {
 public:
  PrivateMount(const PrivateMount&) = delete;
  PrivateMount& operator=(const PrivateMount&) = delete;
  ~PrivateMount() {
    if (mounted_) ::umount2(folder_.c_str(), MNT_DETACH);
  }

  // Why it is not mounted, for a skip message; empty once it is.
  const std::string& error() const { return error_; }
  // The mount went along with a folder that holds it, renamed: it now lies at `folder`, where it is
  // unmounted when the object goes.
  void movedTo(std::filesystem::path folder) { folder_ = std::move(folder); }

 protected:
  // Mounts as mount(2) is asked, at `folder` (made first as a folder when missing).
  PrivateMount(std::filesystem::path folder, const char* source, const char* type, unsigned long flags,
               const char* options, const char* what)
      : folder_(std::move(folder)) {
    error_ = enterPrivateMountNamespace();
    if (!error_.empty()) return;
    if (!std::filesystem::exists(std::filesystem::symlink_status(folder_))) std::filesystem::create_directories(folder_);
    if (::mount(source, folder_.c_str(), type, flags, options) != 0) {
      error_ = std::string("no ") + what + " can be mounted: " + std::strerror(errno);
      return;
    }
    mounted_ = true;
  }

 private:
  std::filesystem::path folder_;
  std::string error_;
  bool mounted_ = false;
};

// A tmpfs of `megabytes` mounted at a folder.
class PrivateTmpfs final : public PrivateMount {
 public:
  explicit PrivateTmpfs(std::filesystem::path folder, int megabytes = 16)
      : PrivateMount(std::move(folder), "morvantide-test", "tmpfs", 0,
                     ("size=" + std::to_string(megabytes) + "m,mode=0755").c_str(), "tmpfs") {}
};

// The folder `source` shown again at `folder` by a bind mount: the same disk, the same device
// number, other paths. A file shown again over an existing file works the same way.
class PrivateBindMount final : public PrivateMount {
 public:
  PrivateBindMount(const std::filesystem::path& source, std::filesystem::path folder)
      : PrivateMount(std::move(folder), source.c_str(), nullptr, MS_BIND, nullptr, "bind mount") {}
};

// Fills the file system that holds `folder` until it has no room left, with the file "filler"
// in it; true once the disk has said so (ENOSPC). Removing the file makes room again.
inline bool fillUp(const std::filesystem::path& folder) {
  const int fd = ::open((folder / "filler").c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  if (fd < 0) return false;
  const std::string block(4096, 'f');
  while (::write(fd, block.data(), block.size()) > 0) {
  }
  const bool full = errno == ENOSPC;
  ::close(fd);
  return full;
}

}  // namespace morvantide::testing
