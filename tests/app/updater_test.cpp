/*
 * Tests the feed updater against a local HTTP server that answers every request with one settable
 * status and body and counts the requests. A recording driver keeps each outcome shown to the
 * user. checkByHand starts a user-requested check and waits for a new outcome. The cases cover
 * version comparison against 0.1.0, malformed or oversized feeds, missing or non-HTTP addresses, a
 * factory that cannot make a download, a network module found beside an installed program, and the
 * automatic check. A final test covers the update manager before and after the delegate's deferred
 * launch step.
 */
#include <gtest/gtest.h>

#include <QTcpServer>
#include <QTcpSocket>

#include <optional>
#include <vector>

#include "app/app_delegate.h"
#include "app/feed_updater.h"
#include "platform/defaults_keys.h"
#include "support/app_fixture.h"
#include "support/install_component.h"
#include "support/temp_dir.h"

namespace morvantide::app {
namespace {

namespace keys = platform::defaults_keys;
using morvantide::testing::waitUntil;

// Answers every request with one fixed response and counts the requests.
class FeedServer {
 public:
  FeedServer() {
    // No port is given, so the system picks a free one; address() reads it back.
    server_.listen(QHostAddress::LocalHost);
    QObject::connect(&server_, &QTcpServer::newConnection, [this] {
      while (QTcpSocket* socket = server_.nextPendingConnection()) {
        QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket] {
          // A reply is written only for a chunk containing the blank line that ends the headers,
          // so only complete requests are counted.
          if (!socket->readAll().contains("\r\n\r\n")) return;
          ++requests;
          // Content-Length and "Connection: close" tell the client where the body ends. The socket
          // is then closed and deleted once it disconnects.
          socket->write("HTTP/1.1 " + status + "\r\nContent-Type: application/json\r\nContent-Length: " +
                        QByteArray::number(body.size()) + "\r\nConnection: close\r\n\r\n" + body);
          socket->disconnectFromHost();
        });
        // Using the socket as the context ties this connection's lifetime to the socket itself.
        QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
      }
    });
  }
  std::string address() const { return "http://127.0.0.1:" + std::to_string(server_.serverPort()) + "/feed.json"; }

  QByteArray status = "200 OK";
  QByteArray body;
  int requests = 0;

 private:
  QTcpServer server_;
};

class RecordingUserDriver final : public UpdateUserDriver {
 public:
  void show(const UpdateCheckOutcome& outcome) override { shown.push_back(outcome); }
  std::vector<UpdateCheckOutcome> shown;
};

class FeedUpdaterTest : public ::testing::Test {
 protected:
  // Runs a check the user asked for and returns what the user was shown.
  UpdateCheckOutcome checkByHand() {
    // The count is recorded first so the wait ends on a new outcome, not an earlier one; back() is
    // then the reply to this check.
    const auto before = driver_.shown.size();
    updater_.checkForUpdates();
    EXPECT_TRUE(waitUntil([&] { return driver_.shown.size() > before; }));
    return driver_.shown.back();
  }

  morvantide::testing::AppFixture fixture_;
  platform::DefaultsStore& defaults_ = fixture_.services().defaults();
  FeedServer server_;
  RecordingUserDriver driver_;
  // "0.1.0" is the running version that each feed version is compared against.
  FeedUpdater updater_{defaults_, QStringLiteral("0.1.0"), driver_};
};

TEST_F(FeedUpdaterTest, TellsTheUserWhatTheFeedSays) {
  ASSERT_TRUE(defaults_.set(keys::updateFeedURL, server_.address()));
  struct Case {
    QByteArray status;
    QByteArray body;
    UpdateCheckOutcome::Kind kind;
  };
  // "0.2.0" and "0.10" count as newer than the running version, while "0.1" and "0.0.9" do not. A
  // non-JSON body, a non-numeric or non-string version, and a 404 each report failed. In the last
  // row the padding alone is maxFeedBytes long, so the body is over the limit even though it
  // starts with a valid newer version.
  const std::vector<Case> cases{
      {"200 OK", R"({"version": "0.2.0"})", UpdateCheckOutcome::Kind::available},
      {"200 OK", R"({"version": "0.10"})", UpdateCheckOutcome::Kind::available},
      {"200 OK", R"({"version": "0.1"})", UpdateCheckOutcome::Kind::upToDate},
      {"200 OK", R"({"version": "0.0.9"})", UpdateCheckOutcome::Kind::upToDate},
      {"200 OK", "<html>not a feed</html>", UpdateCheckOutcome::Kind::failed},
      {"200 OK", R"({"version": "two"})", UpdateCheckOutcome::Kind::failed},
      {"200 OK", R"({"version": 2})", UpdateCheckOutcome::Kind::failed},
      {"404 Not Found", "", UpdateCheckOutcome::Kind::failed},
      // A feed that grows past its limit is no feed, whatever it begins with.
      {"200 OK", R"({"version": "0.2.0"})" + QByteArray(FeedUpdater::maxFeedBytes, ' '), UpdateCheckOutcome::Kind::failed},
  };
  for (const auto& c : cases) {
    server_.status = c.status;
    server_.body = c.body;
    const auto outcome = checkByHand();
    EXPECT_EQ(outcome.kind, c.kind) << c.body.toStdString();
    // Every outcome, failures included, carries a title the user can read.
    EXPECT_FALSE(outcome.title.isEmpty());
  }
  // One request per case shows that each check fetched the feed afresh.
  EXPECT_EQ(server_.requests, static_cast<int>(cases.size()));
  server_.status = "200 OK";
  server_.body = R"({"version": "0.2.0"})";
  const auto available = checkByHand();
  EXPECT_EQ(available.title, QStringLiteral("Morvantide 0.2.0 is available."));
  EXPECT_TRUE(available.detail.contains(QStringLiteral("your package manager installs it")));
}

TEST_F(FeedUpdaterTest, WithoutAnAddressNothingIsFetchedAndTheUserIsToldSo) {
  const auto outcome = checkByHand();
  EXPECT_EQ(outcome.kind, UpdateCheckOutcome::Kind::notConfigured);
  EXPECT_EQ(outcome.title, QStringLiteral("Updates are not configured."));
  // An address that is not HTTP is reported as failed, not as notConfigured.
  ASSERT_TRUE(defaults_.set(keys::updateFeedURL, std::string("file:///etc/passwd")));
  EXPECT_EQ(checkByHand().kind, UpdateCheckOutcome::Kind::failed);
  EXPECT_EQ(server_.requests, 0);
}

TEST_F(FeedUpdaterTest, WithoutAWayToFetchTheFeedTheUserIsToldSoAndNothingIsAsked) {
  ASSERT_TRUE(defaults_.set(keys::updateFeedURL, server_.address()));
  // The factory returns an empty pointer, meaning no download can be made. The user is told the
  // check failed, the detail names the address, and the server is never asked.
  FeedUpdater unable(defaults_, QStringLiteral("0.1.0"), driver_, [] { return std::unique_ptr<FeedDownload>(); });
  unable.checkForUpdates();
  ASSERT_TRUE(waitUntil([&] { return !driver_.shown.empty(); }));
  EXPECT_EQ(driver_.shown.back().kind, UpdateCheckOutcome::Kind::failed);
  EXPECT_TRUE(driver_.shown.back().detail.contains(QString::fromStdString(server_.address())));
  EXPECT_EQ(server_.requests, 0);
}

TEST_F(FeedUpdaterTest, AnInstallUnderAnyPrefixFetchesThroughTheModuleBesideItsProgram) {
  // The prefix given at install, not the configured one, as `cmake --install build --prefix
  // ~/.local` does: the program finds the module from its own folder.
  morvantide::testing::TempDir prefix;
  // An empty result means the component installed.
  ASSERT_EQ(morvantide::testing::installComponent("network", prefix.path()), "");

  ASSERT_TRUE(defaults_.set(keys::updateFeedURL, server_.address()));
  // The program folder is the install prefix joined with the bin directory; the network module is
  // then located relative to that folder.
  const QString program = QString::fromStdString(prefix / MORVANTIDE_INSTALL_BINDIR);
  FeedUpdater installed(defaults_, QStringLiteral("0.1.0"), driver_,
                        [&] { return makeNetworkFeedDownloadFrom(installedModuleFolder(program)); });
  server_.body = R"({"version": "0.2.0"})";
  installed.checkForUpdates();
  ASSERT_TRUE(waitUntil([&] { return !driver_.shown.empty(); }));
  EXPECT_EQ(driver_.shown.back().kind, UpdateCheckOutcome::Kind::available) << driver_.shown.back().detail.toStdString();
  EXPECT_EQ(server_.requests, 1);
}

TEST_F(FeedUpdaterTest, TheAutomaticCheckSpeaksOnlyOfANewerVersion) {
  ASSERT_TRUE(defaults_.set(keys::updateFeedURL, server_.address()));
  int finished = 0;
  // checkFinished fires whether or not anything is shown, so the waits below end even on a silent
  // check.
  QObject::connect(&updater_, &FeedUpdater::checkFinished, [&] { ++finished; });
  // The feed matches the running version, so the automatic check shows nothing.
  server_.body = R"({"version": "0.1.0"})";
  updater_.start();
  ASSERT_TRUE(waitUntil([&] { return finished == 1; }));
  EXPECT_TRUE(driver_.shown.empty());
  server_.body = R"({"version": "1.0.0"})";
  updater_.start();
  ASSERT_TRUE(waitUntil([&] { return finished == 2; }));
  ASSERT_EQ(driver_.shown.size(), 1u);
  EXPECT_EQ(driver_.shown[0].kind, UpdateCheckOutcome::Kind::available);

  // With automatic checks off, start() fetches nothing, and the request count stays at the two
  // earlier fetches.
  EXPECT_TRUE(updater_.setAutomaticallyChecksForUpdates(false));
  updater_.start();
  morvantide::testing::processEvents();
  EXPECT_EQ(server_.requests, 2);
}

TEST(UpdateManager, BeforeTheLaunchStepThereIsNoUpdaterAfterItTheUpdaterDecides) {
  morvantide::testing::CountingUpdater* updater = nullptr;
  // The delegate receives the unique_ptr, so a raw pointer is kept to inspect the updater it made.
  AppDelegate delegate([&] {
    auto made = std::make_unique<morvantide::testing::CountingUpdater>();
    updater = made.get();
    return made;
  });
  UpdateManager manager(delegate);
  EXPECT_TRUE(manager.automaticallyChecksForUpdates());
  EXPECT_TRUE(manager.setAutomaticallyChecksForUpdates(false));
  // This check is asked for before launch, when there is no updater; the assertions after launch
  // show it is dropped, not queued.
  manager.checkForUpdates();

  delegate.applicationDidFinishLaunching();
  EXPECT_FALSE(delegate.isLaunched()) << "the launch step runs on the next turn of the event loop";
  ASSERT_TRUE(waitUntil([&] { return delegate.isLaunched(); }));
  ASSERT_NE(updater, nullptr);
  EXPECT_EQ(updater->starts, 1);
  EXPECT_EQ(updater->checks, 0) << "the check asked for before launch was dropped";
  EXPECT_FALSE(manager.automaticallyChecksForUpdates());
  EXPECT_TRUE(manager.setAutomaticallyChecksForUpdates(true));
  // After launch, the manager's setting is passed through to the updater.
  EXPECT_TRUE(updater->automatic);
  manager.checkForUpdates();
  EXPECT_EQ(updater->checks, 1);
}

}  // namespace
}  // namespace morvantide::app
