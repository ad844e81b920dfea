#pragma once

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusVirtualObject>
#include <QThread>

#include <cstdio>
#include <memory>
#include <string>

#include "support/temp_dir.h"

extern char** environ;

namespace morvantide::testing {

// A message bus of the test's own: a dbus-daemon started on a socket in a temporary folder and
// stopped with the test, so a stand-in may own a system service's well-known name there without
// meeting another test's. Makes the core application the bus needs when there is none yet.
class PrivateBus {
 public:
  PrivateBus() {
    static int argc = 1;
    static char name[] = "tests";
    static char* argv[] = {name, nullptr};
    if (QCoreApplication::instance() == nullptr) new QCoreApplication(argc, argv);
    const auto socket = folder_ / "bus";
    const auto config = folder_ / "bus.conf";
    writeFile(config,
              "<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN\"\n"
              " \"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
              "<busconfig><type>session</type><listen>unix:path=" + socket.string() + "</listen>\n"
              "<policy context=\"default\"><allow send_destination=\"*\"/><allow receive_sender=\"*\"/>"
              "<allow own=\"*\"/></policy>\n"
              "</busconfig>\n");
    // The daemon prints its address once it listens.
    int pipe[2];
    if (::pipe(pipe) != 0) return;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipe[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, pipe[0]);
    // Its complaints (it may not raise its file limit) would only clutter the test's output.
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    const std::string configArgument = "--config-file=" + config.string();
    char* const arguments[] = {const_cast<char*>("dbus-daemon"), const_cast<char*>(configArgument.c_str()),
                               const_cast<char*>("--nofork"), const_cast<char*>("--print-address=1"), nullptr};
    if (::posix_spawnp(&daemon_, "dbus-daemon", &actions, nullptr, arguments, environ) != 0) daemon_ = 0;
    posix_spawn_file_actions_destroy(&actions);
    ::close(pipe[1]);
    if (FILE* out = ::fdopen(pipe[0], "r")) {
      char line[512] = {};
      if (std::fgets(line, sizeof line, out) != nullptr) {
        address_ = line;
        while (!address_.empty() && (address_.back() == '\n' || address_.back() == '\r')) address_.pop_back();
      }
      std::fclose(out);
    } else {
      ::close(pipe[0]);
    }
  }

  ~PrivateBus() {
    if (daemon_ > 0) {
      ::kill(daemon_, SIGTERM);
      ::waitpid(daemon_, nullptr, 0);
    }
  }

  PrivateBus(const PrivateBus&) = delete;
  PrivateBus& operator=(const PrivateBus&) = delete;

  // The bus's address; empty when the daemon could not be started.
  const std::string& address() const { return address_; }

 private:
  TempDir folder_;
  pid_t daemon_ = 0;
  std::string address_;
};

// `object` answering the calls to `path` under the well-known `service` on `bus`, on a connection
// and a thread of its own, for as long as this lives. `object` must outlive it.
class BusStub {
 public:
  BusStub(const PrivateBus& bus, QDBusVirtualObject& object, const QString& path, const QString& service)
      : path_(path), service_(service), name_(QStringLiteral("stub-") + service) {
    auto connection = QDBusConnection::connectToBus(QString::fromStdString(bus.address()), name_);
    if (!connection.isConnected()) return;
    object.moveToThread(&thread_);
    thread_.start();
    registered_ = connection.registerVirtualObject(path_, &object) && connection.registerService(service_);
  }

  ~BusStub() {
    QDBusConnection connection(name_);
    if (connection.isConnected()) {
      connection.unregisterService(service_);
      connection.unregisterObject(path_);
    }
    thread_.quit();
    thread_.wait();
    QDBusConnection::disconnectFromBus(name_);
  }

  BusStub(const BusStub&) = delete;
  BusStub& operator=(const BusStub&) = delete;

  // True once the object answers under the service's name.
  bool registered() const { return registered_; }

 private:
  const QString path_;
  const QString service_;
  const QString name_;
  QThread thread_;
  bool registered_ = false;
};

}  // namespace morvantide::testing
