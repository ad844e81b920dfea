/*
 * Builds the services the cleaning screens run on in tests: the application fixture's own
 * services, with the job runner, scan coordinator, full-disk-access checker, health monitor and
 * shared scan state replaced by real objects wired to scripted fakes that a test can set or hold.
 * Members are declared so that each one built in place can take the members above it, and they are
 * destroyed in reverse order. The destructor lifts the junk scanner's and the smart scan's holds
 * before waiting for the job runner to go idle. A test that ends with a scan or move still held
 * therefore does not leave its job waiting on a hold.
 */
#pragma once

#include <mutex>
#include <optional>

#include "app/app_navigator.h"
#include "app/app_scan_state.h"
#include "app/job_runner.h"
#include "app/screen_services.h"
#include "app/system_health_monitor.h"
#include "platform/testing/fake_continuous_timer.h"
#include "platform/testing/fake_full_disk_access_probe.h"
#include "platform/testing/recording_audit_log.h"
#include "support/app_fixture.h"
#include "support/screen_services_overrides.h"
#include "support/scripted_junk_backend.h"
#include "support/scripted_smart_scan.h"

namespace morvantide::testing {

// Health readings a test sets.
class FakeHealthSource final : public services::SystemHealthSource {
 public:
  // Each reading takes the same mutex as set, so a reader never sees a mix of old and new values.
  services::StorageUsage readStorageUsage() const override {
    std::lock_guard lock(mutex_);
    return storage_;
  }
  double readMemoryUsage() const override {
    std::lock_guard lock(mutex_);
    return memory_;
  }
  // No processor reading is ever given; the dashboard test's expected health score of 75 counts
  // the processor as idle in this case.
  std::optional<services::CpuLoadTicks> readCpuTicks() const override { return std::nullopt; }
  std::optional<services::BatteryReading> readBattery() const override {
    std::lock_guard lock(mutex_);
    return battery_;
  }
  // Replaces all three readings under one lock, so the next refresh sees either the old set or the
  // new one.
  void set(services::StorageUsage storage, double memory, std::optional<services::BatteryReading> battery) {
    std::lock_guard lock(mutex_);
    storage_ = storage;
    memory_ = memory;
    battery_ = battery;
  }

 private:
  mutable std::mutex mutex_;
  // The defaults put storage at fraction 0.5 and memory at 0.25 with no battery, which gives the
  // dashboard four figure cards on its first refresh.
  services::StorageUsage storage_{0.5, 100'000'000'000};
  double memory_ = 0.25;
  std::optional<services::BatteryReading> battery_;
};

// The cleaning screens' services over fakes: a scripted junk scanner behind a real scan
// coordinator, an access probe the test sets, a scripted smart scan behind a real shared scan
// state, a health monitor over readings the test sets, and the rest of the application's fakes
// over a fixture home (the cleanup history and the settings among them).
class CleaningScreenFixture {
 public:
  // The initializer list runs in declaration order: probe_ exists before access_ is built from it,
  // and services_ comes last, after every member that withCleaningEngines points at.
  CleaningScreenFixture()
      : access_(app_.services().defaults(), probe_), services_(withCleaningEngines(app_.screenServices())) {}
  // Lifts the holds first, so a scripted scan or move that a test left held can return before
  // waitForIdle waits for its job.
  ~CleaningScreenFixture() {
    junk_.holdScans(false);
    junk_.holdMoves(false);
    smartScan_.hold(false);
    jobs_.waitForIdle();
  }

  std::filesystem::path home() const { return app_.home().path(); }
  AppFixture& app() { return app_; }
  ScriptedJunkBackend& junk() { return junk_; }
  engine::ScanCoordinator& coordinator() { return coordinator_; }
  platform::testing::FakeFullDiskAccessProbe& probe() { return probe_; }
  platform::DefaultsStore& defaults() { return app_.services().defaults(); }
  engine::CleanupHistoryStore& history() { return app_.services().cleanupHistory(); }
  ScriptedSmartScan& smartScan() { return smartScan_; }
  FakeHealthSource& health() { return health_; }
  app::JobRunner& jobs() { return jobs_; }
  app::SystemHealthMonitor& monitor() { return monitor_; }
  app::AppScanState& scanState() { return scanState_; }
  app::AppNavigator& navigator() { return navigator_; }
  const app::ScreenServices& services() const { return services_; }

 private:
  // Five services are replaced by this fixture's members; the file system, cleanup history,
  // settings and the rest stay those of the application fixture.
  app::ScreenServices withCleaningEngines(const app::ScreenServices& base) {
    return withOverrides(base, {.jobs = &jobs_,
                                .scanCoordinator = &coordinator_,
                                .fullDiskAccess = &access_,
                                .healthMonitor = &monitor_,
                                .scanState = &scanState_});
  }

  AppFixture app_;
  platform::testing::RecordingAuditLog log_;
  ScriptedJunkBackend junk_;
  // A real coordinator that scans and moves through the scripted backend and writes to the
  // recording log.
  engine::ScanCoordinator coordinator_{junk_, app_.environment(), log_};
  platform::testing::FakeFullDiskAccessProbe probe_;
  engine::FullDiskAccessChecker access_;
  ScriptedSmartScan smartScan_;
  FakeHealthSource health_;
  // Supplies the timers that the scan state's makeTimer asks for.
  platform::testing::FakeContinuousTimers timers_;
  // After everything its jobs use: it is destroyed first and waits for them.
  app::JobRunner jobs_;
  // Built after the health fake, coordinator, checker and job runner it is given, so all of them
  // outlive it.
  app::SystemHealthMonitor monitor_{health_, coordinator_, access_, jobs_};
  app::AppScanState scanState_{app::AppScanState::Services{
      .fileSystem = app_.services().fileSystem(),
      .environment = app_.environment(),
      .defaults = app_.services().defaults(),
      .fullDiskAccess = access_,
      .scanCoordinator = coordinator_,
      .cleanupHistory = app_.services().cleanupHistory(),
      .jobs = jobs_,
      .smartScan = [this](bool includeSystemWide, bool safeMode,
                          const app::SmartScanOrchestrator::PhaseCallback& onPhase,
                          std::stop_token) { return smartScan_.run(includeSystemWide, safeMode, onPhase); },
      .makeTimer = [this] { return timers_.make(); },
  }};
  app::AppNavigator navigator_;
  // Holds copies of the overriding members' addresses, so it must stay the last member, built
  // after all of them and destroyed before any.
  app::ScreenServices services_;
};

}  // namespace morvantide::testing
