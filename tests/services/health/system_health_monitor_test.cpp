/*
 * Tests for SystemHealthMonitor. A scripted health source and a junk scanner of fixed sizes feed
 * the monitor, which reads storage, memory, processor ticks, battery and junk on each refresh. It
 * publishes one snapshot between a refreshing event and a done event. The processor share needs a
 * previous good tick reading as its baseline. Junk comes from the scan coordinator's stored scan
 * and includes system-wide items only when the access setting is on and the probe grants it. The
 * last two tests run the Linux source over a written proc/stat and over the real machine.
 */
#include "services/health/system_health_monitor.h"

#include <gtest/gtest.h>

#include <deque>
#include <string>
#include <vector>

#include "platform/defaults_keys.h"
#include "platform/linux/posix_machine_facts.h"
#include "platform/testing/fake_environment.h"
#include "platform/testing/fake_full_disk_access_probe.h"
#include "platform/testing/fake_machine_facts.h"
#include "platform/testing/recording_audit_log.h"
#include "services/health/linux/linux_system_health_source.h"
#include "support/temp_dir.h"

namespace morvantide::services {
namespace {

using engine::CleanableItem;
using engine::CleanCategory;

// Readings a test sets; the processor ticks are handed out one per reading, none once used up.
class ScriptedHealthSource final : public SystemHealthSource {
 public:
  StorageUsage readStorageUsage() const override { return storage; }
  double readMemoryUsage() const override { return memory; }
  std::optional<CpuLoadTicks> readCpuTicks() const override {
    if (ticks.empty()) return std::nullopt;
    auto next = ticks.front();
    ticks.pop_front();
    return next;
  }
  std::optional<BatteryReading> readBattery() const override { return battery; }

  StorageUsage storage{0.25, 750};
  double memory = 0.5;
  // Mutable because readCpuTicks is const yet pops one reading per call.
  mutable std::deque<std::optional<CpuLoadTicks>> ticks;
  std::optional<BatteryReading> battery;
};

// Finds junk of the sizes a test gives it and notes the flags of every scan.
class JunkOfSizes final : public engine::JunkScanBackend {
 public:
  std::vector<CleanableItem> scan(bool includeSystemWide, bool includeDeep, const CategoryCallback&,
                                  std::stop_token) override {
    // Records the system-wide and deep flags of each scan, so tests can see how many scans ran and
    // with which flags.
    scans.push_back({includeSystemWide, includeDeep});
    std::vector<CleanableItem> items;
    for (const auto size : sizes) items.emplace_back("/home/ann/Library/Caches/junk", CleanCategory::userCaches, size);
    return items;
  }
  engine::CleanOutcome cleanSingle(const CleanableItem&, const engine::CleanRules&) override { return engine::CleanOutcome::failed; }

  std::vector<std::int64_t> sizes;
  std::vector<std::pair<bool, bool>> scans;
};

// The last field, 32, is the counter width the share formula uses when a counter wraps.
CpuLoadTicks ticks(std::uint64_t user, std::uint64_t system, std::uint64_t idle, std::uint64_t nice) {
  return {user, system, idle, nice, 32};
}

class SystemHealthMonitorTest : public ::testing::Test {
 protected:
  // One callback records the refreshing flag and the other records each snapshot, both into one
  // event list so their order can be checked.
  SystemHealthMonitor::Publisher recordingPublisher() {
    return {[this](bool refreshing) { events_.push_back(refreshing ? "refreshing" : "done"); },
            [this](const SystemHealthSnapshot& snapshot) {
              events_.push_back("snapshot");
              published_.push_back(snapshot);
            }};
  }

  morvantide::testing::TempDir dir_;
  platform::testing::FakeEnvironment env_{dir_ / "home/ann"};
  platform::DefaultsStore defaults_{platform::systemFileSystem(), platform::defaultsFileIn(env_.configHome())};
  platform::testing::FakeFullDiskAccessProbe probe_{true};
  engine::FullDiskAccessChecker fullDiskAccess_{defaults_, probe_};
  platform::testing::RecordingAuditLog log_;
  JunkOfSizes junk_;
  engine::ScanCoordinator coordinator_{junk_, env_, log_};
  ScriptedHealthSource source_;
  std::vector<std::string> events_;
  std::vector<SystemHealthSnapshot> published_;
  // Declared last because members initialize in declaration order, and the monitor needs the
  // source, the coordinator, the access checker and the vectors its publisher writes to.
  SystemHealthMonitor monitor_{source_, coordinator_, fullDiskAccess_, recordingPublisher()};
};

TEST_F(SystemHealthMonitorTest, PublishesOneSnapshotOfAllReadingsBetweenRefreshingAndDone) {
  source_.battery = BatteryReading{0.9, true};
  junk_.sizes = {1000, 234};
  EXPECT_EQ(monitor_.snapshot(), SystemHealthSnapshot::zero());

  monitor_.refresh();

  EXPECT_EQ(events_, (std::vector<std::string>{"refreshing", "snapshot", "done"}));
  // Storage is 0.25 used with 750 free and memory is 0.5. The processor reads 0 because the first
  // refresh has no baseline. Battery is 0.9 and charging, and junk is 1000 + 234 = 1234 bytes.
  const SystemHealthSnapshot expected{0.25, 750, 0.5, 0, 0.9, true, 1234};
  EXPECT_EQ(published_, std::vector<SystemHealthSnapshot>{expected});
  EXPECT_EQ(monitor_.snapshot(), expected);
  EXPECT_FALSE(monitor_.isRefreshing());
}

TEST_F(SystemHealthMonitorTest, WithoutABatteryOrJunkTheSnapshotSaysNoBatteryNotChargingAndNoJunk) {
  monitor_.refresh();
  ASSERT_EQ(published_.size(), 1u);
  EXPECT_FALSE(published_[0].batteryFraction);
  EXPECT_FALSE(published_[0].isCharging);
  EXPECT_EQ(published_[0].junkFilesBytes, 0);
}

TEST_F(SystemHealthMonitorTest, ProcessorShareStartsAtZeroAndThenSpansSinceTheLastGoodReading) {
  source_.ticks = {ticks(100, 100, 100, 100),   // baseline
                   ticks(130, 110, 140, 120),   // 60 busy of 100
                   std::nullopt,                // failed: 0, baseline kept
                   ticks(180, 110, 190, 120),   // measured from the last good reading
                   ticks(180, 110, 190, 120)};  // no tick passed
  std::vector<double> shares;
  for (int i = 0; i < 5; ++i) {
    monitor_.refresh();
    shares.push_back(monitor_.snapshot().cpuUsageFraction);
  }
  // The fourth share is measured from the second reading: user rises 50 and idle rises 50, so 50
  // of 100 ticks are busy.
  EXPECT_EQ(shares, (std::vector<double>{0, 0.6, 0, 0.5, 0}));
}

TEST_F(SystemHealthMonitorTest, SystemWideJunkCountsOnlyWhenTheSettingIsOnAndAccessIsGranted) {
  monitor_.refresh();
  EXPECT_EQ(probe_.calls(), 0) << "with the setting off the access probe must not be asked";

  ASSERT_TRUE(defaults_.set(platform::defaults_keys::fullDiskAccessEnabled, true));
  probe_.setGranted(false);
  // The flags are still false and false, so without invalidating, the stored scan from the first
  // refresh would answer and no second scan would run.
  coordinator_.invalidateJunkCache();
  monitor_.refresh();
  EXPECT_EQ(probe_.calls(), 1);

  probe_.setGranted(true);
  monitor_.refresh();

  // Never the deep scan; the third refresh asks for a new pair of flags, so the cache cannot answer.
  EXPECT_EQ(junk_.scans, (std::vector<std::pair<bool, bool>>{{false, false}, {false, false}, {true, false}}));
}

// The second refresh reuses the coordinator's stored scan, so the changed sizes are never seen and
// junk stays at 500.
TEST_F(SystemHealthMonitorTest, RefreshesShareTheCoordinatorsStoredScan) {
  junk_.sizes = {500};
  monitor_.refresh();
  junk_.sizes = {700};
  monitor_.refresh();
  EXPECT_EQ(junk_.scans.size(), 1u);
  EXPECT_EQ(monitor_.snapshot().junkFilesBytes, 500);
}

TEST_F(SystemHealthMonitorTest, TwoReadingsOfProcStatGiveTheBusyShareOfTheirInterval) {
  const morvantide::testing::TempDir root;
  morvantide::testing::writeFile(root / "proc/stat", "cpu  4294967290 10 20 1000 5 1 2 3 0 0\n");
  const platform::testing::FakeMachineFacts facts;
  // The kernel files are rooted at the temporary directory, so proc/stat is read from the file
  // written above, and the first refresh only sets the baseline.
  const LinuxSystemHealthSource fixture(env_, facts, KernelFiles(platform::systemFileSystem(), root.path()));
  SystemHealthMonitor monitor(fixture, coordinator_, fullDiskAccess_);

  monitor.refresh();
  // user passes 2^32 without wrapping; 100 busy ticks (user 60, nice 10, irq, softirq and steal 30)
  // against 100 idle and iowait ticks.
  morvantide::testing::writeFile(root / "proc/stat", "cpu  4294967350 20 20 1090 15 11 12 13 0 0\n");
  monitor.refresh();
  EXPECT_DOUBLE_EQ(monitor.snapshot().cpuUsageFraction, 0.5);
}

// The real machine: this process's own busy loop between two refreshes must show.
TEST_F(SystemHealthMonitorTest, OnThisMachineTheFractionsAreInRangeAndTheSecondReadingMeasuresTheInterval) {
  const platform::PosixMachineFacts facts;
  LinuxSystemHealthSource machine(env_, facts, KernelFiles(platform::systemFileSystem(), "/"));
  morvantide::testing::makeDirectory(env_.homeDirectory());
  SystemHealthMonitor monitor(machine, coordinator_, fullDiskAccess_);

  monitor.refresh();
  const auto first = monitor.snapshot();
  EXPECT_EQ(first.cpuUsageFraction, 0);
  const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(200);
  // Volatile keeps the 200 ms busy loop from being optimized away, so this process adds processor
  // time between the two readings.
  volatile std::uint64_t spin = 0;
  while (std::chrono::steady_clock::now() < until) spin = spin + 1;
  monitor.refresh();
  const auto second = monitor.snapshot();

  for (const double fraction : {second.storageUsedFraction, second.memoryUsedFraction, second.cpuUsageFraction}) {
    EXPECT_GE(fraction, 0);
    EXPECT_LE(fraction, 1);
  }
  EXPECT_GT(second.storageUsedFraction, 0);
  EXPECT_GT(second.storageFreeBytes, 0);
  EXPECT_GT(second.memoryUsedFraction, 0);
  EXPECT_GT(second.cpuUsageFraction, 0);
  // Prints the readings for inspection only; nothing is asserted from this output.
  std::printf("this machine: storage %.4f used, %lld bytes free; memory %.4f; cpu %.4f; battery %s\n",
              second.storageUsedFraction, static_cast<long long>(second.storageFreeBytes), second.memoryUsedFraction,
              second.cpuUsageFraction, second.batteryFraction ? std::to_string(*second.batteryFraction).c_str() : "none");
}

}  // namespace
}  // namespace morvantide::services
