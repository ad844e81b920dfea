#pragma once

#include <fcntl.h>
#include <poll.h>
#include <sys/fanotify.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <utility>

namespace morvantide::testing {

// Holds up the `count`-th opening of the folder `folder` for reading (by any thread or process)
// until `hook` has run on a thread of its own: lets a test change the tree at a known point of a
// walk that gives it no hook, such as the file system's own. Openings by O_PATH are not seen.
// Needs fanotify's permission events, which only root of the machine's own user namespace gets.
class OpenHook {
 public:
  OpenHook(const std::filesystem::path& folder, int count, std::function<void()> hook)
      : count_(count), hook_(std::move(hook)) {
    fd_ = ::fanotify_init(FAN_CLASS_CONTENT | FAN_CLOEXEC | FAN_NONBLOCK, O_RDONLY | O_CLOEXEC);
    if (fd_ < 0 || ::fanotify_mark(fd_, FAN_MARK_ADD, FAN_OPEN_PERM | FAN_ONDIR, AT_FDCWD, folder.c_str()) != 0) {
      error_ = "openings cannot be held up here: " + std::string(std::strerror(errno));
      return;
    }
    watcher_ = std::thread([this] { watch(); });
  }
  OpenHook(const OpenHook&) = delete;
  OpenHook& operator=(const OpenHook&) = delete;
  // Lets every opening go on, held or later.
  ~OpenHook() {
    stop_ = true;
    if (watcher_.joinable()) watcher_.join();
    if (fd_ >= 0) ::close(fd_);
  }

  // Why openings cannot be held up, for a skip message; empty when they can.
  const std::string& error() const { return error_; }
  // True once the hook has run.
  bool ran() const { return ran_; }

 private:
  void watch() {
    int opened = 0;
    while (!stop_) {
      pollfd ready{fd_, POLLIN, 0};
      if (::poll(&ready, 1, 20) <= 0) continue;
      alignas(fanotify_event_metadata) char buffer[4096];
      const ssize_t length = ::read(fd_, buffer, sizeof buffer);
      if (length <= 0) continue;
      auto* event = reinterpret_cast<fanotify_event_metadata*>(buffer);
      for (ssize_t left = length; FAN_EVENT_OK(event, left); event = FAN_EVENT_NEXT(event, left)) {
        if ((event->mask & FAN_OPEN_PERM) != 0 && ++opened == count_) {
          hook_();
          ran_ = true;
        }
        const fanotify_response allow{event->fd, FAN_ALLOW};
        (void)::write(fd_, &allow, sizeof allow);
        if (event->fd >= 0) ::close(event->fd);
      }
    }
  }

  int fd_ = -1;
  int count_;
  std::function<void()> hook_;
  std::string error_;
  std::atomic<bool> stop_ = false;
  std::atomic<bool> ran_ = false;
  std::thread watcher_;
};

}  // namespace morvantide::testing
