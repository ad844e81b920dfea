#include "platform/linux/desktop_workspace.h"

#include <unistd.h>

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVirtualObject>
#include <QDeadlineTimer>
#include <QThread>

#include <condition_variable>
#include <memory>
#include <mutex>

#include <gtest/gtest.h>

namespace morvantide::platform {
namespace {

// A stand-in for the desktop's file manager: answers ShowItems on its own connection and thread,
// keeping the URIs of each call. It can answer with an error, or hold its answer until released,
// which shows whether the caller waited for it.
class FakeFileManager final : public QDBusVirtualObject {
 public:
  enum class Answer { reply, error, holdThenReply };

  QString introspect(const QString&) const override { return {}; }

  bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override {
    if (message.interface() != QLatin1String("org.freedesktop.FileManager1") ||
        message.member() != QLatin1String("ShowItems") || message.arguments().size() != 2) {
      return false;
    }
    std::unique_lock lock(mutex_);
    calls_.push_back(message.arguments().at(0).toStringList());
    startupIds_.push_back(message.arguments().at(1).toString());
    if (answer_ == Answer::holdThenReply) released_.wait_for(lock, std::chrono::seconds(5), [this] { return release_; });
    connection.send(answer_ == Answer::error
                        ? message.createErrorReply(QStringLiteral("org.freedesktop.DBus.Error.Failed"), {})
                        : message.createReply());
    ++answers_;
    return true;
  }

  void setAnswer(Answer answer) {
    std::lock_guard lock(mutex_);
    answer_ = answer;
  }
  void release() {
    std::lock_guard lock(mutex_);
    release_ = true;
    released_.notify_all();
  }
  std::vector<QStringList> calls() const {
    std::lock_guard lock(mutex_);
    return calls_;
  }
  int answers() const {
    std::lock_guard lock(mutex_);
    return answers_;
  }
  std::vector<QString> startupIds() const {
    std::lock_guard lock(mutex_);
    return startupIds_;
  }

 private:
  mutable std::mutex mutex_;
  std::condition_variable released_;
  Answer answer_ = Answer::reply;
  bool release_ = false;
  int answers_ = 0;
  std::vector<QStringList> calls_;
  std::vector<QString> startupIds_;
};

bool waitUntil(const std::function<bool()>& condition) {
  QDeadlineTimer deadline(5000);
  while (!condition()) {
    if (deadline.hasExpired()) return false;
    QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    QThread::msleep(1);
  }
  return true;
}

// Registers the fake under a name of this process's own on the session bus of dbus-run-session.
class DesktopWorkspaceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    static int argc = 1;
    static char name[] = "platform_tests";
    static char* argv[] = {name, nullptr};
    if (QCoreApplication::instance() == nullptr) new QCoreApplication(argc, argv);

    serverBus_ = std::make_unique<QDBusConnection>(
        QDBusConnection::connectToBus(QDBusConnection::SessionBus, QStringLiteral("fake-file-manager")));
    if (!serverBus_->isConnected()) GTEST_SKIP() << "no session bus: run under dbus-run-session";
    server_ = std::make_unique<FakeFileManager>();
    server_->moveToThread(&serverThread_);
    serverThread_.start();
    ASSERT_TRUE(serverBus_->registerVirtualObject(QStringLiteral("/org/freedesktop/FileManager1"), server_.get()));
    ASSERT_TRUE(serverBus_->registerService(QString::fromStdString(service_)));
  }

  void TearDown() override {
    if (server_) server_->release();
    if (serverBus_ && serverBus_->isConnected()) {
      serverBus_->unregisterService(QString::fromStdString(service_));
      serverBus_->unregisterObject(QStringLiteral("/org/freedesktop/FileManager1"));
    }
    serverThread_.quit();
    serverThread_.wait();
    server_.reset();
    serverBus_.reset();
    QDBusConnection::disconnectFromBus(QStringLiteral("fake-file-manager"));
  }

  DesktopWorkspace workspace(const std::string& service) {
    return DesktopWorkspace(service, [this](const std::string& url) {
      opened_.push_back(url);
      return true;
    });
  }

  const std::string service_ = "com.brellowfield.morvantide.test.FileManager.p" + std::to_string(::getpid());
  QThread serverThread_;
  std::unique_ptr<QDBusConnection> serverBus_;
  std::unique_ptr<FakeFileManager> server_;
  std::vector<std::string> opened_;
};

TEST_F(DesktopWorkspaceTest, ShowsItemsAsEncodedFileUrisWithoutWaitingForTheFileManager) {
  server_->setAnswer(FakeFileManager::Answer::holdThenReply);
  auto desktop = workspace(service_);
  desktop.activateFileViewerSelecting({"/srv/photos/Beach #2 — copy.jpg", "/srv/photos/../notes/./100%.txt"});
  // The call has returned while the file manager still holds its answer.
  ASSERT_TRUE(waitUntil([&] { return server_->calls().size() == 1; }));
  EXPECT_EQ(server_->answers(), 0);
  EXPECT_EQ(server_->calls().front(),
            QStringList({QStringLiteral("file:///srv/photos/Beach%20%232%20%E2%80%94%20copy.jpg"),
                         QStringLiteral("file:///srv/notes/100%25.txt")}));
  EXPECT_EQ(server_->startupIds().front(), QString());
  server_->release();
  ASSERT_TRUE(waitUntil([&] { return server_->answers() == 1; }));
  // Once it has answered, nothing else is opened; an empty list asks for nothing.
  desktop.activateFileViewerSelecting({});
  QThread::msleep(50);
  QCoreApplication::processEvents();
  EXPECT_TRUE(opened_.empty());
  EXPECT_EQ(server_->calls().size(), 1u);
}

TEST_F(DesktopWorkspaceTest, WithoutAnAnsweringFileManagerTheItemsFoldersOpenEachOnce) {
  struct Case {
    const char* what;
    std::string service;
    FakeFileManager::Answer answer;
  };
  const Case cases[] = {
      {"nobody on the bus", "com.brellowfield.morvantide.test.NoFileManager", FakeFileManager::Answer::reply},
      {"an error answer", service_, FakeFileManager::Answer::error},
  };
  for (const auto& c : cases) {
    opened_.clear();
    server_->setAnswer(c.answer);
    {
      auto desktop = workspace(c.service);
      desktop.activateFileViewerSelecting({"/srv/a b/one.txt", "/srv/a b/two.txt", "/srv/c/three.txt"});
      EXPECT_TRUE(opened_.empty()) << c.what;  // only once the answer has come
    }
    // The answer is handled after the workspace is gone, too.
    ASSERT_TRUE(waitUntil([&] { return opened_.size() >= 2; })) << c.what;
    EXPECT_EQ(opened_, (std::vector<std::string>{"file:///srv/a%20b", "file:///srv/c"})) << c.what;
  }
}

TEST_F(DesktopWorkspaceTest, OpensAddressesAndFoldersAndDropsWhatDoesNotParse) {
  auto desktop = workspace(service_);
  desktop.open("settings://privacy?pane=camera");
  desktop.open("https://example.org/a b");
  desktop.open("not an address");
  desktop.open("");
  desktop.openFolder("/home/bob/My Files/");
  EXPECT_EQ(opened_, (std::vector<std::string>{"settings://privacy?pane=camera", "https://example.org/a%20b", "file:///home/bob/My%20Files"}));
  EXPECT_TRUE(server_->calls().empty());
}

}  // namespace
}  // namespace morvantide::platform
