/*
 * A test notifier that shows nothing: it keeps each posted notification in order and counts
 * permission requests, under one mutex, so a test reads copies while other threads post.
 */
#pragma once

#include <mutex>
#include <vector>

#include "platform/notifier.h"

namespace morvantide::platform::testing {

// Keeps every posted notification in memory, in order, and counts permission requests.
class RecordingNotifier final : public Notifier {
 public:
  void requestAuthorization() override {
    std::lock_guard lock(mutex_);
    ++authorizationRequests_;
  }

  void post(const Notification& notification) override {
    std::lock_guard lock(mutex_);
    posted_.push_back(notification);
  }

  std::vector<Notification> posted() const {
    std::lock_guard lock(mutex_);
    return posted_;
  }

  int authorizationRequests() const {
    std::lock_guard lock(mutex_);
    return authorizationRequests_;
  }

 private:
  mutable std::mutex mutex_;
  std::vector<Notification> posted_;
  // Starts at zero; each requestAuthorization call adds one.
  int authorizationRequests_ = 0;
};

}  // namespace morvantide::platform::testing
