#include "platform/linux/udisks_drive_health.h"

#include <sys/sysmacros.h>

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QMap>
#include <QStringList>
#include <QVariantMap>

#include <atomic>

namespace morvantide::platform {
namespace {

using Interfaces = QMap<QString, QVariantMap>;
using ManagedObjects = QMap<QDBusObjectPath, Interfaces>;

const QString kService = QStringLiteral("org.freedesktop.UDisks2");
const QString kBlock = QStringLiteral("org.freedesktop.UDisks2.Block");
const QString kAta = QStringLiteral("org.freedesktop.UDisks2.Drive.Ata");
const QString kNvme = QStringLiteral("org.freedesktop.UDisks2.NVMe.Controller");

// Long enough for the service to start when the bus starts it on demand.
constexpr int kCallTimeoutMilliseconds = 10000;
constexpr double kZeroCelsiusInKelvin = 273.15;

// Every object of the service with its interfaces and their properties; none when the bus or the
// service does not answer.
std::optional<ManagedObjects> managedObjects(const std::string& busAddress) {
  static const bool registered = [] {
    qDBusRegisterMetaType<Interfaces>();
    qDBusRegisterMetaType<ManagedObjects>();
    return true;
  }();
  static_cast<void>(registered);

  // A bus given by address gets a connection of its own for the call.
  static std::atomic<int> connections{0};
  const QString name = QStringLiteral("morvantide-udisks-%1").arg(++connections);
  auto bus = busAddress.empty() ? QDBusConnection::systemBus()
                                : QDBusConnection::connectToBus(QString::fromStdString(busAddress), name);
  std::optional<ManagedObjects> objects;
  if (bus.isConnected()) {
    const auto call = QDBusMessage::createMethodCall(kService, QStringLiteral("/org/freedesktop/UDisks2"),
                                                     QStringLiteral("org.freedesktop.DBus.ObjectManager"),
                                                     QStringLiteral("GetManagedObjects"));
    const auto reply = bus.call(call, QDBus::Block, kCallTimeoutMilliseconds);
    if (reply.type() == QDBusMessage::ReplyMessage && reply.arguments().size() == 1 &&
        reply.signature() == QLatin1String("a{oa{sa{sv}}}")) {
      objects = qdbus_cast<ManagedObjects>(reply.arguments().constFirst());
    }
  }
  if (!busAddress.empty()) QDBusConnection::disconnectFromBus(name);
  return objects;
}

// A temperature in kelvin as degrees Celsius; none for 0, which the service gives when it has
// no reading.
std::optional<double> celsius(double kelvin) {
  if (!(kelvin > 0)) return std::nullopt;
  return kelvin - kZeroCelsiusInKelvin;
}

std::optional<std::int64_t> positive(qulonglong value, qulonglong unit = 1) {
  if (value == 0 || value > static_cast<qulonglong>(INT64_MAX) / unit) return std::nullopt;
  return static_cast<std::int64_t>(value * unit);
}

// An ATA drive's SMART state: only when SMART is supported, on, and has been read.
std::optional<DriveSmart> ataSmart(const QVariantMap& ata) {
  if (!ata.value(QStringLiteral("SmartSupported")).toBool() || !ata.value(QStringLiteral("SmartEnabled")).toBool() ||
      ata.value(QStringLiteral("SmartUpdated")).toULongLong() == 0) {
    return std::nullopt;
  }
  return DriveSmart{ata.value(QStringLiteral("SmartFailing")).toBool(),
                    celsius(ata.value(QStringLiteral("SmartTemperature")).toDouble()),
                    positive(ata.value(QStringLiteral("SmartPowerOnSeconds")).toULongLong())};
}

// An NVMe drive's SMART state, once it has been read: any critical warning counts as failing.
std::optional<DriveSmart> nvmeSmart(const QVariantMap& controller) {
  if (controller.value(QStringLiteral("SmartUpdated")).toULongLong() == 0) return std::nullopt;
  constexpr qulonglong secondsPerHour = 3600;
  return DriveSmart{!controller.value(QStringLiteral("SmartCriticalWarning")).toStringList().isEmpty(),
                    celsius(controller.value(QStringLiteral("SmartTemperature")).toDouble()),
                    positive(controller.value(QStringLiteral("SmartPowerOnHours")).toULongLong(), secondsPerHour)};
}

}  // namespace

std::optional<DriveSmart> UDisksDriveHealth::smartOfBlockDevice(unsigned major, unsigned minor) const {
  const auto objects = managedObjects(busAddress_);
  if (!objects) return std::nullopt;
  const qulonglong device = makedev(major, minor);
  for (const auto& interfaces : *objects) {
    const auto block = interfaces.constFind(kBlock);
    if (block == interfaces.cend() || block->value(QStringLiteral("DeviceNumber")).toULongLong() != device) continue;
    // A device on no drive (a mapped or loop device) names "/".
    const auto drivePath = block->value(QStringLiteral("Drive")).value<QDBusObjectPath>();
    const auto drive = objects->constFind(drivePath);
    if (drivePath.path() == QLatin1String("/") || drive == objects->cend()) return std::nullopt;
    if (const auto ata = drive->constFind(kAta); ata != drive->cend()) return ataSmart(*ata);
    if (const auto nvme = drive->constFind(kNvme); nvme != drive->cend()) return nvmeSmart(*nvme);
    return std::nullopt;
  }
  return std::nullopt;
}

}  // namespace morvantide::platform
