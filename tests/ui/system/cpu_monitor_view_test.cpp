/*
 * Tests that CPUMonitorView reads the process list as soon as it is built, and arms its single
 * fake timer for one period only after each reading ends. They also check that the view only
 * wakes, without reading, while live is off, and that it stops once destroyed. A gate on the fake
 * process source holds a reading open, so a test can look at the view while the reading runs. The
 * fixture's list of armed timers shows whether the loop is sleeping. Counting the shared health
 * monitor's snapshotChanged signals shows which passes asked it to refresh.
 */
#include "ui/system/cpu_monitor_view.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QTest>
#include <memory>

#include "app/system_health_monitor.h"
#include "ui/system/system_screen_fixture.h"
#include "ui/system/system_screen_parts.h"

namespace morvantide::ui {
namespace {

using morvantide::testing::processEvents;
using morvantide::testing::waitUntil;
using namespace std::chrono_literals;

class CPUMonitorViewTest : public ::testing::Test {
 protected:
  testing::SystemScreenFixture fixture;
  int snapshots = 0;

  void SetUp() override {
    // Shares are shown with one decimal and the highest first: 250 becomes "250.0%" and 12.34
    // becomes "12.3%", so values above 100 are not capped.
    fixture.processes().listing = {{7, "compiler", 0, 12.34, std::nullopt}, {8, "render", 0, 250, std::nullopt}};
    // Each emitted snapshot is counted, so a test can check how many live passes asked the shared
    // monitor to refresh.
    QObject::connect(&fixture.app().healthMonitor(), &app::SystemHealthMonitor::snapshotChanged,
                     [this] { ++snapshots; });
  }

  // The single armed timer of the loop; none when the loop is not sleeping.
  platform::testing::FakeContinuousTimer* sleeping() {
    const auto armed = fixture.timers().active();
    // Two or more armed timers also give nullptr, so a test that expects sleep fails rather than
    // firing the wrong one.
    return armed.size() == 1 ? armed.front() : nullptr;
  }

  // Lets every reading and refresh under way end and deliver.
  void settle() {
    // The jobs finish first, so their results are already posted; processEvents then delivers them
    // to the view.
    fixture.app().jobs().waitForIdle();
    processEvents();
  }

  static QStringList rows(CPUMonitorView& view) {
    QStringList texts;
    for (auto* row : view.findChildren<QWidget*>(QStringLiteral("processRow"))) {
      // Each row is expected to contain a processShare label; the texts keep the order in which
      // the rows were found.
      texts << row->findChild<QLabel*>(QStringLiteral("processShare"))->text();
    }
    return texts;
  }
};

TEST_F(CPUMonitorViewTest, ReadsAtOnceThenOneIntervalAfterEachReadingEnds) {
  // With the gate closed, the first reading cannot finish until the test opens it.
  fixture.processes().gate.close();
  CPUMonitorView view(fixture.services());
  ASSERT_TRUE(waitUntil([&] { return fixture.processes().readings == 1; }));
  // While the reading runs the loop does not sleep: its period starts when the reading ends.
  processEvents();
  EXPECT_TRUE(view.isReading());
  EXPECT_EQ(sleeping(), nullptr);

  fixture.processes().gate.open();
  ASSERT_TRUE(waitUntil([&] { return !view.isReading(); }));
  EXPECT_EQ(rows(view), (QStringList{"250.0%", "12.3%"}));
  auto* timer = sleeping();
  ASSERT_NE(timer, nullptr);
  // Exactly one 2s delay shows the period was armed once, after the reading had ended.
  EXPECT_EQ(timer->delays(), (std::vector<std::chrono::nanoseconds>{2s}));
  settle();
  EXPECT_EQ(snapshots, 1) << "each live pass asks the shared monitor to refresh";

  // Firing the sleeping timer starts the second pass, which reads again and refreshes the monitor
  // again.
  ASSERT_TRUE(timer->fire());
  ASSERT_TRUE(waitUntil([&] { return fixture.processes().readings == 2 && !view.isReading(); }));
  settle();
  EXPECT_EQ(snapshots, 2);
  EXPECT_NE(sleeping(), nullptr);
}

TEST_F(CPUMonitorViewTest, WithLiveOffItOnlyWakesAndTurningItOnReadsAtTheNextWake) {
  CPUMonitorView view(fixture.services());
  ASSERT_TRUE(waitUntil([&] { return sleeping() != nullptr; }));
  settle();
  // The view starts live; this click turns it off.
  QTest::mouseClick(view.findChild<system_parts::SwitchToggle*>(QStringLiteral("liveToggle")), Qt::LeftButton);
  ASSERT_FALSE(view.isLive());

  for (int wake = 0; wake < 3; ++wake) {
    ASSERT_NE(sleeping(), nullptr);
    ASSERT_TRUE(sleeping()->fire());
    settle();
  }
  // Three wakes with live off add no reading to the first one.
  EXPECT_EQ(fixture.processes().readings, 1);
  EXPECT_EQ(snapshots, 1) << "the card's source is not refreshed by this screen";

  view.setLive(true);
  EXPECT_EQ(fixture.processes().readings, 1) << "on again takes effect at the next wake";
  // The wake that was already armed when live turned on is the one that reads.
  ASSERT_TRUE(sleeping()->fire());
  ASSERT_TRUE(waitUntil([&] { return fixture.processes().readings == 2; }));
}

TEST_F(CPUMonitorViewTest, NothingIsReadOnceTheScreenIsGone) {
  fixture.processes().gate.close();
  auto view = std::make_unique<CPUMonitorView>(fixture.services());
  ASSERT_TRUE(waitUntil([&] { return fixture.processes().readings == 1; }));
  // Left while its reading runs: the reading ends, and no further one starts.
  view.reset();
  fixture.processes().gate.open();
  settle();
  // No timer is armed once the reading has ended without a view.
  EXPECT_TRUE(fixture.timers().active().empty());
  EXPECT_EQ(fixture.processes().readings, 1);
}

}  // namespace
}  // namespace morvantide::ui
