/*
 * Tests SingleInstanceGuard, which lets only one process listen on a local socket path. Later
 * starts connect to that socket and hand over a request with their arguments. The first call to
 * handOverOrListen on a free path returns false and starts listening. Later guards on the same
 * path return true, and unless they pass leaveAsIs, the listener emits activationRequested with
 * their arguments. Further cases cover socket permissions, a leftover socket file, two
 * simultaneous starts, and the real executable started twice inside a private home and runtime
 * directory.
 */
#include "app/single_instance_guard.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>

#include <future>
#include <latch>

#include "support/app_fixture.h"

namespace morvantide::app {
namespace {

using morvantide::testing::TempDir;
using morvantide::testing::waitUntil;

// Each test's TempDir gives it its own socket path, so tests never reach each other's listener.
QString socketIn(const TempDir& dir) { return QString::fromStdString((dir / "morvantide.socket").string()); }

// A later start runs in its own thread: its blocking hand-over needs the first one's event loop.
bool startAnother(const QString& socket, const QStringList& arguments = {},
                  SingleInstanceGuard::HandOver request = SingleInstanceGuard::HandOver::showWindow) {
  // The guard is built, used and destroyed inside the worker thread, while the main thread stays
  // free for the listener's events.
  auto later = std::async(std::launch::async, [socket, arguments, request] {
    SingleInstanceGuard guard(socket);
    return guard.handOverOrListen(request, arguments);
  });
  // Polls the future with a zero wait instead of blocking on it. If waitUntil gives up, get below
  // still blocks until the thread ends.
  waitUntil([&] { return later.wait_for(std::chrono::seconds(0)) == std::future_status::ready; }, 10'000);
  return later.get();
}

TEST(SingleInstanceGuard, ALaterStartAsksTheFirstToShowItsWindowAndEnds) {
  TempDir dir;
  SingleInstanceGuard first(socketIn(dir));
  int activations = 0;
  QObject::connect(&first, &SingleInstanceGuard::activationRequested, [&] { ++activations; });
  // False means nobody answered on the path, so this guard became the listener.
  EXPECT_FALSE(first.handOverOrListen());
  EXPECT_TRUE(first.isListening());

  EXPECT_TRUE(startAnother(socketIn(dir)));
  // The signal arrives some time after the later start has returned, so the count is awaited
  // rather than checked at once.
  ASSERT_TRUE(waitUntil([&] { return activations == 1; }));
  EXPECT_TRUE(startAnother(socketIn(dir)));
  ASSERT_TRUE(waitUntil([&] { return activations == 2; }));
  // Only the user may reach the socket.
  EXPECT_EQ(QFileInfo(socketIn(dir)).permissions() & (QFile::ReadGroup | QFile::WriteGroup | QFile::ReadOther |
                                                       QFile::WriteOther),
            QFile::Permissions());
}

// Arguments must reach the listener unchanged and in order. This includes an empty string, a
// space, a newline, a non-ASCII letter and a percent sequence, and an empty list must arrive as an
// empty list.
TEST(SingleInstanceGuard, ALaterStartHandsItsArgumentsOverWhole) {
  TempDir dir;
  SingleInstanceGuard first(socketIn(dir));
  std::vector<QStringList> received;
  QObject::connect(&first, &SingleInstanceGuard::activationRequested,
                   [&](const QStringList& arguments) { received.push_back(arguments); });
  EXPECT_FALSE(first.handOverOrListen());

  const QStringList unusual{QStringLiteral("-panel"), QStringLiteral("two words"), QString(),
                            QStringLiteral("line\nbreak \u00e4%20")};
  EXPECT_TRUE(startAnother(socketIn(dir), {QStringLiteral("-panel")}));
  EXPECT_TRUE(startAnother(socketIn(dir), unusual));
  EXPECT_TRUE(startAnother(socketIn(dir)));
  ASSERT_TRUE(waitUntil([&] { return received.size() == 3; }));
  // Each start completes before the next begins, so the received lists come in the order they were
  // sent.
  EXPECT_EQ(received, (std::vector<QStringList>{{QStringLiteral("-panel")}, unusual, {}}));
}

TEST(SingleInstanceGuard, AStartThatLeavesTheRunningInstanceAsItIsEndsWithoutAskingForItsWindow) {
  TempDir dir;
  SingleInstanceGuard first(socketIn(dir));
  int activations = 0;
  QObject::connect(&first, &SingleInstanceGuard::activationRequested, [&] { ++activations; });
  ASSERT_FALSE(first.handOverOrListen());
  // A leaveAsIs start still reports true, meaning it found a listener and should end, but it must
  // not trigger activationRequested.
  EXPECT_TRUE(startAnother(socketIn(dir), {}, SingleInstanceGuard::HandOver::leaveAsIs));
  // A plain start after it is still heard, so the quiet one's connection carried no request.
  EXPECT_TRUE(startAnother(socketIn(dir)));
  ASSERT_TRUE(waitUntil([&] { return activations == 1; }));
  // Lets any late delivery from the quiet start arrive before the count is checked again.
  morvantide::testing::processEvents();
  EXPECT_EQ(activations, 1);
}

TEST(SingleInstanceGuard, ASocketFileLeftByACrashedInstanceDoesNotStopTheNextStart) {
  TempDir dir;
  // A plain file left at the socket path has nothing listening behind it. The new guard must still
  // end up listening there.
  QFile leftover(socketIn(dir));
  ASSERT_TRUE(leftover.open(QIODevice::WriteOnly));
  leftover.close();
  SingleInstanceGuard guard(socketIn(dir));
  EXPECT_FALSE(guard.handOverOrListen());
  EXPECT_TRUE(guard.isListening());
}

// Without the start-up lock both would find no one listening, and the second would take the
// socket from under the first.
TEST(SingleInstanceGuard, TwoStartsAtTheSameMomentLeaveOneListening) {
  // The race is timing dependent, so it is repeated twenty times to give a wrong outcome a chance
  // to appear.
  for (int round = 0; round < 20; ++round) {
    TempDir dir;
    // ready releases both threads into handOverOrListen together. decided keeps both guards alive
    // until each has chosen.
    std::latch ready(2);
    std::latch decided(2);
    const auto start = [&] {
      SingleInstanceGuard guard(socketIn(dir));
      ready.arrive_and_wait();
      const bool handedOver = guard.handOverOrListen(SingleInstanceGuard::HandOver::leaveAsIs);
      const bool listening = guard.isListening();
      // Each stays until both have decided, as a running instance would.
      decided.arrive_and_wait();
      // True only for a guard that listens and did not hand over. A sum of one means exactly one
      // such guard per round.
      return handedOver != listening && listening;
    };
    auto one = std::async(std::launch::async, start);
    auto other = std::async(std::launch::async, start);
    EXPECT_EQ(one.get() + other.get(), 1) << "round " << round;
  }
}

// Runs the built program twice through the MORVANTIDE_EXECUTABLE path, with a private environment.
TEST(SingleInstanceGuard, TheApplicationStartedTwiceHandsOverAndTheSecondExitsWithZero) {
  TempDir home;
  const QString root = QString::fromStdString(home.path().string());
  QDir(root).mkpath(QStringLiteral("run"));
  // The runtime directory is owner-only, as the XDG base directory specification requires of
  // XDG_RUNTIME_DIR.
  QFile::setPermissions(root + QStringLiteral("/run"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  // Home, runtime, config, data and cache all point inside the temporary directory, so the real
  // user's files and socket are never touched. The offscreen platform lets the program run without
  // a display.
  environment.insert(QStringLiteral("HOME"), root);
  environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), root + QStringLiteral("/run"));
  environment.insert(QStringLiteral("XDG_CONFIG_HOME"), root + QStringLiteral("/.config"));
  environment.insert(QStringLiteral("XDG_DATA_HOME"), root + QStringLiteral("/.local/share"));
  environment.insert(QStringLiteral("XDG_CACHE_HOME"), root + QStringLiteral("/.cache"));
  environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));

  QProcess first;
  first.setProcessEnvironment(environment);
  first.start(QStringLiteral(MORVANTIDE_EXECUTABLE), {});
  ASSERT_TRUE(first.waitForStarted());
  // The socket file appearing under run/ is taken as the sign that the first instance is listening
  // before the second is started.
  ASSERT_TRUE(waitUntil([&] { return QFileInfo::exists(root + QStringLiteral("/run/morvantide.socket")); }, 20'000));

  QProcess second;
  second.setProcessEnvironment(environment);
  second.start(QStringLiteral(MORVANTIDE_EXECUTABLE), {});
  ASSERT_TRUE(second.waitForFinished(20'000));
  EXPECT_EQ(second.exitStatus(), QProcess::NormalExit);
  EXPECT_EQ(second.exitCode(), 0);
  // The second instance must exit normally with code zero while the first keeps running.
  EXPECT_EQ(first.state(), QProcess::Running);

  // Asks the first instance to end, and kills it if it is still running after 5'000.
  first.terminate();
  if (!first.waitForFinished(5'000)) {
    first.kill();
    first.waitForFinished();
  }
}

}  // namespace
}  // namespace morvantide::app
