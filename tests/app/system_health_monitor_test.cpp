/*
 * Tests how the system health monitor refreshes its snapshot. A health source is used whose
 * storage reading can be held, so the refresh stays in progress and the test can look at that
 * state before releasing it. Storage and battery in the snapshot come from that source, and junk
 * bytes come from the scripted junk backend through the scan coordinator. The second test destroys
 * the monitor mid-refresh and checks that the background job still runs to its end.
 */
#include "app/system_health_monitor.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QThread>

#include <condition_variable>
#include <mutex>
#include <string>
#include <vector>

#include "platform/testing/fake_environment.h"
#include "platform/testing/fake_full_disk_access_probe.h"
#include "platform/testing/recording_audit_log.h"
#include "support/app_fixture.h"
#include "support/scripted_junk_backend.h"
#include "support/temp_dir.h"

namespace morvantide::app {
namespace {

using morvantide::testing::waitUntil;

// Fixed readings; the storage reading waits while the source is held.
class HeldHealthSource final : public services::SystemHealthSource {
 public:
  // The predicate form of wait blocks until held_ is false, even across spurious wakeups. A
  // refresh started while held therefore stays unfinished until hold(false) is called.
  services::StorageUsage readStorageUsage() const override {
    std::unique_lock lock(mutex_);
    released_.wait(lock, [this] { return !held_; });
    return {0.4, 600};
  }
  double readMemoryUsage() const override { return 0.3; }
  std::optional<services::CpuLoadTicks> readCpuTicks() const override { return std::nullopt; }
  std::optional<services::BatteryReading> readBattery() const override { return services::BatteryReading{0.8, true}; }

  // The flag is written under the lock and the notify comes after the lock is released, so any
  // woken reader sees the new value.
  void hold(bool held) {
    {
      std::lock_guard lock(mutex_);
      held_ = held;
    }
    released_.notify_all();
  }

 private:
  mutable std::mutex mutex_;
  mutable std::condition_variable released_;
  bool held_ = false;
};

class SystemHealthMonitorTest : public ::testing::Test {
 protected:
  // Releasing here means a test that fails while holding the source does not leave the refresh job
  // blocked on the condition variable.
  void TearDown() override { source_.hold(false); }

  // Members are built in declaration order, so each one comes after every object it receives by
  // reference.
  morvantide::testing::TempDir dir_;
  platform::testing::FakeEnvironment env_{dir_ / "home"};
  platform::testing::RecordingAuditLog log_;
  morvantide::testing::ScriptedJunkBackend junk_;
  engine::ScanCoordinator coordinator_{junk_, env_, log_};
  platform::DefaultsStore defaults_{platform::systemFileSystem(), platform::defaultsFileIn(env_.configHome())};
  platform::testing::FakeFullDiskAccessProbe probe_;
  engine::FullDiskAccessChecker fullDiskAccess_{defaults_, probe_};
  HeldHealthSource source_;
  JobRunner jobs_;
};

TEST_F(SystemHealthMonitorTest, PublishesARefreshOnTheGuiThreadInTheOrderItHappened) {
  junk_.setItems({engine::CleanableItem(dir_ / "home/Library/Caches/a", engine::CleanCategory::userCaches, 11)});
  SystemHealthMonitor monitor(source_, coordinator_, fullDiskAccess_, jobs_);
  std::vector<std::string> events;
  bool allOnGuiThread = true;
  const auto onGuiThread = [&] {
    allOnGuiThread = allOnGuiThread && QThread::currentThread() == QCoreApplication::instance()->thread();
  };
  QObject::connect(&monitor, &SystemHealthMonitor::isRefreshingChanged, [&] {
    onGuiThread();
    events.push_back(monitor.isRefreshing() ? "refreshing" : "done");
  });
  QObject::connect(&monitor, &SystemHealthMonitor::snapshotChanged, [&] {
    onGuiThread();
    events.push_back("snapshot");
  });
  EXPECT_EQ(monitor.snapshot(), services::SystemHealthSnapshot::zero());

  source_.hold(true);
  monitor.refresh();
  // Asserting that the refresh is under way before releasing makes the next check see the
  // in-between state, where the snapshot is still zero.
  ASSERT_TRUE(waitUntil([&] { return monitor.isRefreshing(); }));
  EXPECT_EQ(monitor.snapshot(), services::SystemHealthSnapshot::zero());
  source_.hold(false);
  // Three events are expected: refreshing turns on, the snapshot arrives, then refreshing turns
  // off. The order check shows the snapshot is published before the flag clears.
  ASSERT_TRUE(waitUntil([&] { return events.size() == 3; }));
  EXPECT_EQ(events, (std::vector<std::string>{"refreshing", "snapshot", "done"}));
  EXPECT_TRUE(allOnGuiThread);
  EXPECT_FALSE(monitor.isRefreshing());
  EXPECT_EQ(monitor.snapshot().storageUsedFraction, 0.4);
  EXPECT_EQ(monitor.snapshot().batteryFraction, 0.8);
  // 11 is the size of the single scripted junk item set at the start of the test.
  EXPECT_EQ(monitor.snapshot().junkFilesBytes, 11);
}

TEST_F(SystemHealthMonitorTest, ARefreshThatEndsAfterTheMonitorIsGoneIsDropped) {
  auto monitor = std::make_unique<SystemHealthMonitor>(source_, coordinator_, fullDiskAccess_, jobs_);
  source_.hold(true);
  monitor->refresh();
  ASSERT_TRUE(waitUntil([&] { return monitor->isRefreshing(); }));
  // The monitor is destroyed while the source still holds the job, so the job ends with no monitor
  // left to receive it.
  monitor.reset();
  source_.hold(false);
  // Waiting for the runner to go idle, then processing events, lets any queued delivery run now
  // rather than after the test.
  jobs_.waitForIdle();
  morvantide::testing::processEvents();
  // One scan shows the job reached the junk scan even though the monitor was already gone.
  EXPECT_EQ(junk_.scans().size(), 1u) << "the refresh ran to its end without the monitor";
}

}  // namespace
}  // namespace morvantide::app
