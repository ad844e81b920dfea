/*
 * Checks a one-shot timer that delivers its callback through the Qt event loop. Arming it again
 * replaces the pending delay and callback, stopping it cancels the callback, and a callback may
 * destroy its own timer. The spin helper pumps events until a condition holds or a deadline
 * passes.
 */
#include "platform/linux/boot_time_timer.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDeadlineTimer>

#include <chrono>
#include <memory>
#include <vector>

namespace morvantide::platform {
namespace {

using namespace std::chrono_literals;

// Turns the event loop for `time`, or until `done` holds.
template <typename Condition>
bool spin(std::chrono::milliseconds time, Condition done) {
  QDeadlineTimer deadline(time.count());
  while (!done()) {
    if (deadline.hasExpired()) return false;
    // WaitForMoreEvents blocks for at most 5 ms, so the loop sleeps between events but still
    // checks the deadline often.
    QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
  }
  return true;
}

TEST(BootTimeTimer, FiresOnceAfterItsDelayFromTheEventLoopUnlessStoppedOrArmedAgain) {
  // Static because QCoreApplication requires argc and argv to stay valid for as long as it exists.
  static int argc = 1;
  static char name[] = "platform_tests";
  static char* argv[] = {name, nullptr};
  if (QCoreApplication::instance() == nullptr) new QCoreApplication(argc, argv);

  auto timer = std::make_unique<BootTimeTimer>();
  std::vector<char> fired;
  const auto start = std::chrono::steady_clock::now();
  timer->start(5s, [&] { fired.push_back('a'); });
  timer->start(30ms, [&] { fired.push_back('b'); });
  EXPECT_TRUE(timer->isActive());
  ASSERT_TRUE(spin(5s, [&] { return !fired.empty(); }));
  EXPECT_GE(std::chrono::steady_clock::now() - start, 30ms);
  EXPECT_EQ(fired, std::vector<char>{'b'}) << "arming again replaces the earlier delay and callback";
  EXPECT_FALSE(timer->isActive());
  // The condition is never true, so this simply waits the full 50 ms to catch any second firing.
  spin(50ms, [] { return false; });
  EXPECT_EQ(fired.size(), 1u) << "one shot";

  timer->start(10ms, [&] { fired.push_back('c'); });
  timer->stop();
  EXPECT_FALSE(timer->isActive());
  spin(60ms, [] { return false; });
  EXPECT_EQ(fired.size(), 1u) << "a stopped timer never calls back";

  // A callback may let its own timer go, as a loop that ends does.
  timer->start(0ns, [&] {
    fired.push_back('d');
    timer.reset();
  });
  // The timer counts as done once the callback has reset the pointer, and destroying the timer
  // inside its own callback must neither crash nor hang the loop.
  ASSERT_TRUE(spin(5s, [&] { return timer == nullptr; }));
  EXPECT_EQ(fired.back(), 'd');
}

}  // namespace
}  // namespace morvantide::platform
