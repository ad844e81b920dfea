/*
 * Runs FreedesktopNotifier against a FakeNotificationServer that FakeBusService puts on the
 * session bus under a test name. The server stores each Notify's summary, body and hints by
 * notification id and counts every call. The fixture skips when no session bus is reachable. The
 * tests check three things: asking for authorization sends nothing, reposting an identifier
 * replaces its notification in place, and posting to a name nobody owns returns quickly without
 * reaching the server.
 */
#include "platform/linux/freedesktop_notifier.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVirtualObject>

#include <chrono>
#include <map>
#include <memory>
#include <mutex>

#include <gtest/gtest.h>

#include "support/fake_bus_service.h"

namespace morvantide::platform {
namespace {

// A stand-in for the desktop's notification server: answers Notify on its own connection and
// thread, numbering notifications as a real server does and keeping what is on screen.
class FakeNotificationServer final : public QDBusVirtualObject {
 public:
  struct Shown {
    QString summary;
    QString body;
    QVariantMap hints;
  };

  QString introspect(const QString&) const override { return {}; }

  bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override {
    // Notify carries eight arguments: app name, replaces id, icon, summary, body, actions, hints
    // and timeout. Returning false leaves any other message unanswered by this object.
    if (message.interface() != QLatin1String("org.freedesktop.Notifications") ||
        message.member() != QLatin1String("Notify") || message.arguments().size() != 8) {
      return false;
    }
    const auto arguments = message.arguments();
    // Messages are handled on the bus connection's thread while the test reads from its own, so
    // the map and counter are only touched under the mutex.
    std::lock_guard lock(mutex_);
    ++calls_;
    uint id = arguments[1].toUInt();
    // An id of zero or one not on screen gets a fresh number. Here that makes 41, then 42, and a
    // third post passing 41 overwrites the first entry.
    if (id == 0 || !shown_.contains(id)) id = nextId_++;
    shown_[id] = Shown{arguments[3].toString(), arguments[4].toString(), arguments[6].toMap()};
    // The reply's id is the only way a client can learn which number to pass back to replace this
    // notification.
    connection.send(message.createReply(QVariant::fromValue(id)));
    return true;
  }

  // Returns a copy under the lock, so callers read it after releasing the mutex.
  std::map<uint, Shown> shown() const {
    std::lock_guard lock(mutex_);
    return shown_;
  }
  int calls() const {
    std::lock_guard lock(mutex_);
    return calls_;
  }

 private:
  mutable std::mutex mutex_;
  std::map<uint, Shown> shown_;
  uint nextId_ = 41;
  int calls_ = 0;
};

class FreedesktopNotifierTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!bus_.connected()) GTEST_SKIP() << "no session bus: run under dbus-run-session";
    // A failing assertion in SetUp ends the test before its body runs.
    ASSERT_TRUE(bus_.registered());
  }

  // Declared before the service, which stops answering before the server goes.
  std::unique_ptr<FakeNotificationServer> server_ = std::make_unique<FakeNotificationServer>();
  morvantide::testing::FakeBusService bus_{*server_, QStringLiteral("/org/freedesktop/Notifications"),
                                           "com.brellowfield.morvantide.test.Notifications"};
  // Members initialize in declaration order, so bus_ already exists when its service name is
  // copied.
  const std::string service_ = bus_.service();
};

TEST_F(FreedesktopNotifierTest, PostsSummaryAndBodyAndReplacesOnARepeatedIdentifier) {
  FreedesktopNotifier notifier(service_);
  notifier.requestAuthorization();
  EXPECT_EQ(server_->calls(), 0);  // asking for permission is not a call

  notifier.post({"trash-aging-digest", "Your Trash is piling up", "first body — 3 items"});
  notifier.post({"background-junk-scan", "Morvantide found reclaimable space", "scan body"});
  notifier.post({"trash-aging-digest", "Your Trash is piling up", "second body"});

  EXPECT_EQ(server_->calls(), 3);
  const auto shown = server_->shown();
  ASSERT_EQ(shown.size(), 2u);  // the third post replaced the first
  const auto& digest = shown.at(41);
  EXPECT_EQ(digest.summary.toStdString(), "Your Trash is piling up");
  EXPECT_EQ(digest.body.toStdString(), "second body");
  EXPECT_FALSE(digest.hints.contains(QStringLiteral("suppress-sound")));  // the default sound plays
  EXPECT_EQ(shown.at(42).summary.toStdString(), "Morvantide found reclaimable space");
  EXPECT_EQ(shown.at(42).body.toStdString(), "scan body");
}

TEST_F(FreedesktopNotifierTest, NoServerOnTheBusIsDroppedQuietly) {
  FreedesktopNotifier notifier("com.brellowfield.morvantide.test.Nobody");
  const auto started = std::chrono::steady_clock::now();
  notifier.post({"a", "dropped", "dropped"});
  notifier.post({"a", "dropped again", "dropped again"});
  // Both posts together must finish within two seconds, so neither waits long for an answer that
  // never comes.
  EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(2));
  // The server answers under a different name, so no Notify reaches it.
  EXPECT_EQ(server_->calls(), 0);
}

}  // namespace
}  // namespace morvantide::platform
