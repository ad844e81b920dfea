/*
 * Tests UDisksDriveHealth against a fake UDisks2 service on a private D-Bus daemon. FakeUDisks
 * answers only GetManagedObjects, returning the map built by machine(), in which block objects
 * name their drive by object path. The cases then check, for each device number, the DriveSmart
 * expected from the ATA or NVMe properties of that drive, or nothing. The fixture needs a running
 * private bus, and the fake must be registered under the UDisks2 name before a reader queries it.
 */
#include "platform/linux/udisks_drive_health.h"

#include <sys/sysmacros.h>

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QDBusVirtualObject>

#include <gtest/gtest.h>

#include "support/private_bus.h"

namespace morvantide::platform {

// Lets GoogleTest print a DriveSmart in failure messages, with an absent temperature or time shown
// as -1.
void PrintTo(const DriveSmart& smart, std::ostream* out) {
  *out << "{failing " << smart.failing << ", " << smart.temperatureCelsius.value_or(-1) << " C, "
       << smart.powerOnSeconds.value_or(-1) << " s}";
}

namespace {

using Interfaces = QMap<QString, QVariantMap>;
using ManagedObjects = QMap<QDBusObjectPath, Interfaces>;

// A stand-in for UDisks2: answers GetManagedObjects with the objects a test gives, typed as the
// service types them.
class FakeUDisks final : public QDBusVirtualObject {
 public:
  explicit FakeUDisks(ManagedObjects objects) : objects_(std::move(objects)) {
    // Registering these map types lets QVariant::fromValue(objects_) marshal as the nested D-Bus
    // dictionary GetManagedObjects returns.
    qDBusRegisterMetaType<Interfaces>();
    qDBusRegisterMetaType<ManagedObjects>();
  }

  QString introspect(const QString&) const override { return {}; }

  bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override {
    // Any other interface or method is refused, which tells Qt the message was not handled.
    if (message.interface() != QLatin1String("org.freedesktop.DBus.ObjectManager") ||
        message.member() != QLatin1String("GetManagedObjects")) {
      return false;
    }
    // The reply is built from the incoming message, so it goes back to that caller carrying the
    // whole map.
    connection.send(message.createReply(QVariant::fromValue(objects_)));
    return true;
  }

 private:
  const ManagedObjects objects_;
};

QDBusObjectPath drivePath(const char* name) {
  return QDBusObjectPath(QStringLiteral("/org/freedesktop/UDisks2/drives/") + QLatin1String(name));
}

// A block device on `drive` ("/" for none).
Interfaces block(unsigned major, unsigned minor, const QDBusObjectPath& drive) {
  // makedev packs the major and minor numbers into one device number, sent as a qulonglong.
  return {{QStringLiteral("org.freedesktop.UDisks2.Block"),
           {{QStringLiteral("DeviceNumber"), QVariant::fromValue(static_cast<qulonglong>(makedev(major, minor)))},
            {QStringLiteral("Drive"), QVariant::fromValue(drive)}}}};
}

// ATA SMART values sit on the Drive.Ata interface: temperature in kelvin as a double, power-on
// time in seconds; a SmartUpdated of zero is the never-read case.
Interfaces ataDrive(bool supported, bool enabled, qulonglong updated, bool failing, double kelvin,
                    qulonglong powerOnSeconds) {
  return {{QStringLiteral("org.freedesktop.UDisks2.Drive"), {{QStringLiteral("Model"), QStringLiteral("Disk")}}},
          {QStringLiteral("org.freedesktop.UDisks2.Drive.Ata"),
           {{QStringLiteral("SmartSupported"), supported},
            {QStringLiteral("SmartEnabled"), enabled},
            {QStringLiteral("SmartUpdated"), QVariant::fromValue(updated)},
            {QStringLiteral("SmartFailing"), failing},
            {QStringLiteral("SmartTemperature"), kelvin},
            {QStringLiteral("SmartPowerOnSeconds"), QVariant::fromValue(powerOnSeconds)}}}};
}

// NVMe drives differ: temperature is an unsigned 16-bit kelvin value, power-on time is in hours,
// and critical warnings come as a string list.
Interfaces nvmeDrive(qulonglong updated, QStringList warnings, ushort kelvin, qulonglong hours) {
  return {{QStringLiteral("org.freedesktop.UDisks2.Drive"), {{QStringLiteral("Model"), QStringLiteral("SSD")}}},
          {QStringLiteral("org.freedesktop.UDisks2.NVMe.Controller"),
           {{QStringLiteral("SmartUpdated"), QVariant::fromValue(updated)},
            {QStringLiteral("SmartCriticalWarning"), warnings},
            {QStringLiteral("SmartTemperature"), QVariant::fromValue(kelvin)},
            {QStringLiteral("SmartPowerOnHours"), QVariant::fromValue(hours)}}}};
}

QDBusObjectPath blockPath(const char* name) {
  return QDBusObjectPath(QStringLiteral("/org/freedesktop/UDisks2/block_devices/") + QLatin1String(name));
}

// The drives of a machine as UDisks2 lists them: SATA disks that pass, fail, have SMART switched
// off or never read, a mapped device on no drive, and NVMe drives with and without a warning.
ManagedObjects machine() {
  // Each block device has its own major and minor, and a partition and its whole disk point at the
  // same drive object.
  return {
      {drivePath("passing"), ataDrive(true, true, 1700000000, false, 310.15, 3600 * 1200)},
      {blockPath("sda"), block(8, 0, drivePath("passing"))},
      {blockPath("sda2"), block(8, 2, drivePath("passing"))},
      {drivePath("failing"), ataDrive(true, true, 1700000000, true, 0, 0)},
      {blockPath("sdb1"), block(8, 17, drivePath("failing"))},
      {drivePath("off"), ataDrive(true, false, 1700000000, false, 300, 60)},
      {blockPath("sdc"), block(8, 32, drivePath("off"))},
      {drivePath("unread"), ataDrive(true, true, 0, false, 300, 60)},
      {blockPath("sdd"), block(8, 48, drivePath("unread"))},
      {drivePath("usbstick"), {{QStringLiteral("org.freedesktop.UDisks2.Drive"), {}}}},
      {blockPath("sde1"), block(8, 65, drivePath("usbstick"))},
      {blockPath("dm_2d0"), block(254, 0, QDBusObjectPath(QStringLiteral("/")))},
      {drivePath("nvme"), nvmeDrive(1700000000, {}, 318, 500)},
      {blockPath("nvme0n1p3"), block(259, 3, drivePath("nvme"))},
      {drivePath("worn"), nvmeDrive(1700000000, {QStringLiteral("spare")}, 0, 0)},
      {blockPath("nvme1n1"), block(259, 8, drivePath("worn"))},
  };
}

class UDisksDriveHealthTest : public ::testing::Test {
 protected:
  // An empty address means the private daemon did not start; the assertion stops the test here.
  void SetUp() override { ASSERT_FALSE(bus_.address().empty()) << "dbus-daemon did not start"; }

  morvantide::testing::PrivateBus bus_;
};

TEST_F(UDisksDriveHealthTest, ReadsTheSmartStateOfTheDriveThatHoldsADevice) {
  FakeUDisks udisks(machine());
  // Registers the fake at the UDisks2 root path under the service's well-known name on the private
  // bus.
  morvantide::testing::BusStub stub(bus_, udisks, QStringLiteral("/org/freedesktop/UDisks2"),
                                    QStringLiteral("org.freedesktop.UDisks2"));
  ASSERT_TRUE(stub.registered());
  // The reader is pointed at the private bus by its address.
  const UDisksDriveHealth health(bus_.address());

  struct Case {
    const char* device;
    unsigned major, minor;
    std::optional<DriveSmart> smart;
  };
  // Worked: 310.15 K minus 273.15 gives 37.0 °C, and 3600 × 1200 s is 1,200 hours. The NVMe
  // drive's 318 K gives 44.85 °C, compared within 1e-9 below, and its 500 hours become 1,800,000
  // s. A failing flag or a non-empty warning list gives failing, and with zero readings the
  // temperature and time come out absent.
  const Case cases[] = {
      {"a partition of a passing drive", 8, 2, DriveSmart{false, 37.0, 3600 * 1200}},
      {"the passing drive itself", 8, 0, DriveSmart{false, 37.0, 3600 * 1200}},
      {"a failing drive, no temperature or time read", 8, 17, DriveSmart{true, std::nullopt, std::nullopt}},
      {"SMART switched off", 8, 32, std::nullopt},
      {"SMART never read", 8, 48, std::nullopt},
      {"a drive without SMART", 8, 65, std::nullopt},
      {"a mapped device on no drive", 254, 0, std::nullopt},
      {"a device UDisks does not list", 7, 3, std::nullopt},
      {"an NVMe drive without warnings", 259, 3, DriveSmart{false, 318 - 273.15, 500 * 3600}},
      {"an NVMe drive with a critical warning", 259, 8, DriveSmart{true, std::nullopt, std::nullopt}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.device);
    const auto smart = health.smartOfBlockDevice(c.major, c.minor);
    ASSERT_EQ(smart.has_value(), c.smart.has_value());
    if (!smart) continue;
    EXPECT_EQ(smart->failing, c.smart->failing);
    EXPECT_EQ(smart->powerOnSeconds, c.smart->powerOnSeconds);
    ASSERT_EQ(smart->temperatureCelsius.has_value(), c.smart->temperatureCelsius.has_value());
    if (smart->temperatureCelsius) {
      EXPECT_NEAR(*smart->temperatureCelsius, *c.smart->temperatureCelsius, 1e-9);
    }
  }
}

TEST_F(UDisksDriveHealthTest, NoServiceOrNoBusGivesNothing) {
  // The bus runs, but nothing owns UDisks2's name on it.
  EXPECT_FALSE(UDisksDriveHealth(bus_.address()).smartOfBlockDevice(8, 0));
  EXPECT_FALSE(UDisksDriveHealth("unix:path=/nonexistent/bus").smartOfBlockDevice(8, 0));
}

}  // namespace
}  // namespace morvantide::platform
