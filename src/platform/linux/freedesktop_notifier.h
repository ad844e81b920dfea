#pragma once

#include <cstdint>
#include <map>
#include <mutex>
#include <string>

#include "platform/notifier.h"

namespace morvantide::platform {

// Notifier over the freedesktop.org Notifications service on the session bus
// (org.freedesktop.Notifications.Notify). The service numbers notifications itself; the id it
// returned for an identifier is passed back as `replaces_id`, so a repeated identifier replaces
// its notification. Asking for permission does nothing: the service has no such step.
class FreedesktopNotifier final : public Notifier {
 public:
  // `service` is the bus name to talk to; tests give their own fake server's name.
  explicit FreedesktopNotifier(std::string service = "org.freedesktop.Notifications");

  void requestAuthorization() override {}
  void post(const Notification& notification) override;

 private:
  const std::string service_;
  // Held across the call, so two posts of one identifier cannot both start a new notification.
  std::mutex mutex_;
  std::map<std::string, std::uint32_t, std::less<>> ids_;
};

}  // namespace morvantide::platform
