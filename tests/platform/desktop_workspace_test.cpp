/*
 * Runs DesktopWorkspace against a file manager object that FakeBusService registers on the session
 * bus, and checks how it asks for items and folders to be shown. FakeFileManager answers ShowItems
 * and ShowFolders on its own thread and records each call; it can reply, fail, or hold its reply
 * until released. The workspace's fallback opener records URLs into opened_. Tests poll with
 * waitUntil, which pumps the Qt event loop so that replies and callbacks reach this thread, and
 * they skip when there is no session bus.
 */
#include "platform/linux/desktop_workspace.h"

#include <QCoreApplication>
#include <QDBusMessage>
#include <QDBusVirtualObject>
#include <QDeadlineTimer>
#include <QThread>

#include <condition_variable>
#include <mutex>

#include <gtest/gtest.h>

#include "support/fake_bus_service.h"

namespace morvantide::platform {
namespace {

// A stand-in for the desktop's file manager: answers ShowItems and ShowFolders on its own
// connection and thread, keeping the method and the URIs of each call. It can answer with an error, or hold its answer until released,
// which shows whether the caller waited for it.
class FakeFileManager final : public QDBusVirtualObject {
 public:
  // reply answers at once, error answers with a generic D-Bus failure, and holdThenReply blocks
  // the handler until release() or for at most five seconds.
  enum class Answer { reply, error, holdThenReply };

  // Offers no interface description; callers address the methods directly.
  QString introspect(const QString&) const override { return {}; }

  bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override {
    // Anything but a two-argument ShowItems or ShowFolders on the file manager interface is left
    // unhandled by returning false.
    if (message.interface() != QLatin1String("org.freedesktop.FileManager1") ||
        (message.member() != QLatin1String("ShowItems") && message.member() != QLatin1String("ShowFolders")) ||
        message.arguments().size() != 2) {
      return false;
    }
    std::unique_lock lock(mutex_);
    methods_.push_back(message.member());
    calls_.push_back(message.arguments().at(0).toStringList());
    startupIds_.push_back(message.arguments().at(1).toString());
    // The lock is held on entry, but the condition variable releases it while blocked, so
    // release() can take it and set the flag; the predicate guards against spurious wakeups.
    if (answer_ == Answer::holdThenReply) released_.wait_for(lock, std::chrono::seconds(5), [this] { return release_; });
    // The reply goes out after the wait on the connection the call came in on, so answers_ stays 0
    // while the answer is held.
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
    // The flag stays set, so any later holdThenReply call passes straight through.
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
  std::vector<QString> methods() const {
    std::lock_guard lock(mutex_);
    return methods_;
  }

 private:
  mutable std::mutex mutex_;
  std::condition_variable released_;
  Answer answer_ = Answer::reply;
  bool release_ = false;
  int answers_ = 0;
  std::vector<QStringList> calls_;
  std::vector<QString> startupIds_;
  std::vector<QString> methods_;
};

// Polls condition for up to 5000 ms and returns false on timeout; each round processes queued Qt
// events for up to 10 ms, so that D-Bus replies and callbacks can run here, then sleeps 1 ms.
bool waitUntil(const std::function<bool()>& condition) {
  QDeadlineTimer deadline(5000);
  while (!condition()) {
    if (deadline.hasExpired()) return false;
    QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    QThread::msleep(1);
  }
  return true;
}

class DesktopWorkspaceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Without a session bus the test is skipped, not failed; with one, the object must have been
    // registered under its service name.
    if (!bus_.connected()) GTEST_SKIP() << "no session bus: run under dbus-run-session";
    ASSERT_TRUE(bus_.registered());
  }

  // Releases any held answer so that a handler blocked in holdThenReply stops waiting while the
  // fixture goes.
  void TearDown() override { server_->release(); }

  DesktopWorkspace workspace(const std::string& service) {
    // The fallback opener records each URL and reports success, so tests see exactly what the
    // workspace opened by itself.
    return DesktopWorkspace(service, [this](const std::string& url) {
      opened_.push_back(url);
      return true;
    });
  }

  // Declared before the service, which stops answering before the server goes.
  std::unique_ptr<FakeFileManager> server_ = std::make_unique<FakeFileManager>();
  // Members are initialised in declaration order: server_ exists before bus_ binds to it, and
  // service_ reads its name from bus_.
  morvantide::testing::FakeBusService bus_{*server_, QStringLiteral("/org/freedesktop/FileManager1"),
                                           "com.brellowfield.morvantide.test.FileManager"};
  const std::string service_ = bus_.service();
  std::vector<std::string> opened_;
};

TEST_F(DesktopWorkspaceTest, ShowsItemsAsEncodedFileUrisWithoutWaitingForTheFileManager) {
  server_->setAnswer(FakeFileManager::Answer::holdThenReply);
  auto desktop = workspace(service_);
  // One name has spaces, a '#' and a non-ASCII dash; the other has '..' and '.' parts and a '%'.
  // The expected URIs show each path normalised and percent-encoded, with '%' as %25.
  desktop.activateFileViewerSelecting({"/srv/photos/Beach #2 — copy.jpg", "/srv/photos/../notes/./100%.txt"});
  // The call has returned while the file manager still holds its answer.
  ASSERT_TRUE(waitUntil([&] { return server_->calls().size() == 1; }));
  EXPECT_EQ(server_->answers(), 0);
  EXPECT_EQ(server_->calls().front(),
            QStringList({QStringLiteral("file:///srv/photos/Beach%20%232%20%E2%80%94%20copy.jpg"),
                         QStringLiteral("file:///srv/notes/100%25.txt")}));
  // No startup id is given, so the second argument is an empty string.
  EXPECT_EQ(server_->startupIds().front(), QString());
  server_->release();
  ASSERT_TRUE(waitUntil([&] { return server_->answers() == 1; }));
  // Once it has answered, nothing else is opened; an empty list asks for nothing.
  desktop.activateFileViewerSelecting({});
  // A short sleep and an event pass give any late fallback or second call the chance to show
  // before the checks.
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
  // Covers two failures of the file manager: no owner for the service name, and an error reply.
  for (const auto& c : cases) {
    opened_.clear();
    server_->setAnswer(c.answer);
    {
      auto desktop = workspace(c.service);
      desktop.activateFileViewerSelecting({"/srv/a b/one.txt", "/srv/a b/two.txt", "/srv/c/three.txt"});
      // The fallback waits for the failed call, so nothing has opened by the time
      // activateFileViewerSelecting returns.
      EXPECT_TRUE(opened_.empty()) << c.what;  // only once the answer has come
    }
    // The answer is handled after the workspace is gone, too.
    ASSERT_TRUE(waitUntil([&] { return opened_.size() >= 2; })) << c.what;
    // Three files in two folders give two opens. one.txt and two.txt share a parent, which opens
    // once, and the space is encoded as %20.
    EXPECT_EQ(opened_, (std::vector<std::string>{"file:///srv/a%20b", "file:///srv/c"})) << c.what;
  }
}

// Neither a file manager nor the folder's handler: the caller is told, once, that nothing showed
// the items; where a folder opened, it is not.
TEST_F(DesktopWorkspaceTest, WhenNeitherTheFileManagerNorTheFolderOpensTheCallerIsTold) {
  // Runs once with the folder opener failing and once with it succeeding; told counts failure
  // callbacks and asked counts opener calls.
  for (const bool folderOpens : {false, true}) {
    int told = 0;
    int asked = 0;
    DesktopWorkspace desktop("com.brellowfield.morvantide.test.NoFileManager", [&](const std::string&) {
      ++asked;
      return folderOpens;
    });
    desktop.activateFileViewerSelecting({"/srv/a/one.txt", "/srv/b/two.txt"}, [&] { ++told; });
    // Two files in different folders give two opener calls. The callback fires once for the whole
    // request, not per folder, and only when no folder opened.
    ASSERT_TRUE(waitUntil([&] { return asked == 2; })) << folderOpens;
    QThread::msleep(20);
    QCoreApplication::processEvents();
    EXPECT_EQ(told, folderOpens ? 0 : 1) << folderOpens;
    // The same for a folder of the file manager's own, the Trash.
    desktop.showFolder("trash:///", "/home/bob/.local/share/Trash/files", [&] { ++told; });
    ASSERT_TRUE(waitUntil([&] { return asked == 3; })) << folderOpens;
    QThread::msleep(20);
    QCoreApplication::processEvents();
    EXPECT_EQ(told, folderOpens ? 0 : 2) << folderOpens;
  }
}

TEST_F(DesktopWorkspaceTest, TheFileManagerShowsItsOwnFolderAddressElseTheFallbackFolderOpens) {
  auto desktop = workspace(service_);
  desktop.showFolder("trash:///", "/home/bob/.local/share/Trash/files");
  ASSERT_TRUE(waitUntil([&] { return server_->answers() == 1; }));
  // An address goes out by ShowFolders as the only URI, and after a successful answer the fallback
  // folder is not opened.
  EXPECT_EQ(server_->methods(), std::vector<QString>{QStringLiteral("ShowFolders")});
  EXPECT_EQ(server_->calls().front(), QStringList{QStringLiteral("trash:///")});
  QThread::msleep(50);
  QCoreApplication::processEvents();
  EXPECT_TRUE(opened_.empty());

  struct Case {
    const char* what;
    std::string service;
    FakeFileManager::Answer answer;
    std::string address;
  };
  // The fallback folder opens when nobody owns the name, when the answer is an error, or when no
  // address is given.
  const Case cases[] = {
      {"nobody on the bus", "com.brellowfield.morvantide.test.NoFileManager", FakeFileManager::Answer::reply,
       "trash:///"},
      {"an error answer", service_, FakeFileManager::Answer::error, "trash:///"},
      {"no address", service_, FakeFileManager::Answer::reply, ""},
  };
  for (const auto& c : cases) {
    opened_.clear();
    server_->setAnswer(c.answer);
    // The temporary workspace is destroyed at once, yet the fallback still arrives later.
    workspace(c.service).showFolder(c.address, "/home/bob/.local/share/Trash/files");
    ASSERT_TRUE(waitUntil([&] { return !opened_.empty(); })) << c.what;
    EXPECT_EQ(opened_, std::vector<std::string>{"file:///home/bob/.local/share/Trash/files"}) << c.what;
  }
}

TEST_F(DesktopWorkspaceTest, OpensAddressesAndFoldersAndDropsWhatDoesNotParse) {
  auto desktop = workspace(service_);
  // open passes on what parses as an address, with the space in the https one encoded, and drops
  // text with no scheme and the empty string. openFolder drops the trailing slash and encodes the
  // space. None of these reaches the file manager.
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
