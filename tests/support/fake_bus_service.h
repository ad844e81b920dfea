#pragma once

#include <unistd.h>

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusVirtualObject>
#include <QThread>

#include <memory>
#include <string>

namespace morvantide::testing {

// A stand-in for a desktop service on the session bus that dbus-run-session provides: `object`
// answers the calls to `path` on a connection and a thread of its own, under a bus name made of
// `stem` and this process's id (test processes run side by side on one bus). `object` must
// outlive the service. Makes the core application the bus needs when there is none yet.
class FakeBusService {
 public:
  FakeBusService(QDBusVirtualObject& object, QString path, const std::string& stem)
      : path_(std::move(path)), service_(stem + ".p" + std::to_string(::getpid())) {
    static int argc = 1;
    static char name[] = "tests";
    static char* argv[] = {name, nullptr};
    if (QCoreApplication::instance() == nullptr) new QCoreApplication(argc, argv);
    bus_ = std::make_unique<QDBusConnection>(QDBusConnection::connectToBus(QDBusConnection::SessionBus, connectionName()));
    if (!bus_->isConnected()) return;
    object.moveToThread(&thread_);
    thread_.start();
    registered_ = bus_->registerVirtualObject(path_, &object) && bus_->registerService(QString::fromStdString(service_));
  }

  ~FakeBusService() {
    if (bus_->isConnected()) {
      bus_->unregisterService(QString::fromStdString(service_));
      bus_->unregisterObject(path_);
    }
    thread_.quit();
    thread_.wait();
    bus_.reset();
    QDBusConnection::disconnectFromBus(connectionName());
  }

  FakeBusService(const FakeBusService&) = delete;
  FakeBusService& operator=(const FakeBusService&) = delete;

  // False without a session bus: the test is skipped.
  bool connected() const { return bus_->isConnected(); }
  // True once the object answers under the service name.
  bool registered() const { return registered_; }
  // The bus name to call.
  const std::string& service() const { return service_; }

 private:
  QString connectionName() const { return QString::fromStdString("fake-" + service_); }

  const QString path_;
  const std::string service_;
  QThread thread_;
  std::unique_ptr<QDBusConnection> bus_;
  bool registered_ = false;
};

}  // namespace morvantide::testing
