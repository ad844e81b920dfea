/*
 * Posts notifications with one blocking Notify call per post on the session bus. Ids are read from
 * replies and kept in ids_ under the mutex, so later posts can replace earlier notifications.
 */
#include "platform/linux/freedesktop_notifier.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QStringList>
#include <QVariantMap>

namespace morvantide::platform {
namespace {

constexpr int kCallTimeoutMilliseconds = 5000;

}  // namespace

FreedesktopNotifier::FreedesktopNotifier(std::string service) : service_(std::move(service)) {}

void FreedesktopNotifier::post(const Notification& notification) {
  std::lock_guard lock(mutex_);
  const auto known = ids_.find(notification.identifier);
  // Zero asks the service for a new notification; a known id replaces the one posted before.
  const std::uint32_t replaces = known == ids_.end() ? 0 : known->second;

  QVariantMap hints;
  if (!notification.defaultSound) hints.insert(QStringLiteral("suppress-sound"), true);
  auto call = QDBusMessage::createMethodCall(QString::fromStdString(service_),
                                             QStringLiteral("/org/freedesktop/Notifications"),
                                             QStringLiteral("org.freedesktop.Notifications"), QStringLiteral("Notify"));
  call << QStringLiteral("Morvantide") << static_cast<uint>(replaces) << QString()
       << QString::fromStdString(notification.title) << QString::fromStdString(notification.body) << QStringList()
       << hints << -1;  // -1: the server's own display time

  auto bus = QDBusConnection::sessionBus();
  if (!bus.isConnected()) return;
  // Waits at most five seconds. A missing bus, an error reply or a timeout leaves ids_ as it was,
  // so the next post of that identifier starts a new notification.
  const auto reply = bus.call(call, QDBus::Block, kCallTimeoutMilliseconds);
  if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) return;
  bool ok = false;
  const uint id = reply.arguments().constFirst().toUInt(&ok);
  // A reply that is not a number, or is zero, is not kept.
  if (ok && id != 0) ids_[notification.identifier] = id;
}

}  // namespace morvantide::platform
