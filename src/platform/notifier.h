#pragma once

#include <string>

namespace morvantide::platform {

// One local notification, delivered at once (there is no trigger).
struct Notification {
  // Posting again under the same identifier replaces the earlier notification.
  std::string identifier;
  std::string title;
  std::string body;
  // Plays the notification server's default sound.
  bool defaultSound = true;

  bool operator==(const Notification&) const = default;
};

// The desktop's notification service. Failures are dropped: a notification that cannot be shown
// is simply not shown. Callable from any thread.
class Notifier {
 public:
  virtual ~Notifier() = default;

  // Asks for permission to show alerts and play sounds, where the desktop has such a thing; the
  // answer is never awaited or used.
  virtual void requestAuthorization() = 0;
  // Shows the notification, replacing one posted earlier under the same identifier; returns
  // when the service has answered (or failed to).
  virtual void post(const Notification& notification) = 0;
};

}  // namespace morvantide::platform
