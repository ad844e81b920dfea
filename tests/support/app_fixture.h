#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/app_delegate.h"
#include "app/app_scan_state.h"
#include "app/app_services.h"
#include "app/duplicate_moves.h"
#include "app/job_runner.h"
#include "app/screen_services.h"
#include "app/system_health_monitor.h"
#include "platform/testing/fake_desktop_session.h"
#include "platform/testing/fake_environment.h"
#include "platform/testing/fake_full_disk_access_probe.h"
#include "platform/testing/recording_audit_log.h"
#include "platform/testing/recording_launch_scheduler.h"
#include "platform/testing/recording_notifier.h"
#include "platform/testing/recording_workspace.h"
#include "platform/testing/scripted_command_runner.h"
#include "support/scripted_file_chooser.h"
#include "support/temp_dir.h"

namespace morvantide::testing {

// Runs the event loop until `condition` holds; false when `timeoutMs` passed first.
bool waitUntil(const std::function<bool()>& condition, int timeoutMs = 5000);
// Runs the event loop, deferred deletions included, until nothing more is waiting.
void processEvents();

// An updater that only counts what it is asked.
class CountingUpdater final : public app::Updater {
 public:
  void start() override { ++starts; }
  void checkForUpdates() override { ++checks; }
  bool automaticallyChecksForUpdates() const override { return automatic; }
  Status setAutomaticallyChecksForUpdates(bool enabled) override {
    automatic = enabled;
    return {};
  }

  int starts = 0;
  int checks = 0;
  bool automatic = false;
};

// The platform of the application as fakes over `home`: the system's file system and machine
// facts, a fake environment with the given process arguments, recording notifier, log and
// workspace, a scripted command runner and file chooser, a probe that denies access, a
// quarantine probe that asks the scripted runner, no signature check, continuous timers that
// never fire, a scripted desktop session without applications or processes, and the
// applications folder and the system's Library as home/Applications and home/System/Library
// (neither exists until a test makes it), and a mount table at home/mountinfo (none until a test
// writes one).
app::PlatformServices fakePlatformServices(const std::filesystem::path& home, std::vector<std::string> arguments);

// The application's shared objects over a fixture home in a temporary folder, with recording
// fakes in place of the desktop's services: what the App builds, without the window.
class AppFixture {
 public:
  // `adjust` may replace what the fixture does not hand out (the launch scheduler, the command
  // runner, the access probe) before the services are built over the platform.
  explicit AppFixture(std::vector<std::string> arguments = {"morvantide"},
                      const std::function<void(app::PlatformServices&)>& adjust = {});

  const TempDir& home() const { return home_; }
  platform::testing::FakeEnvironment& environment() { return *environment_; }
  platform::testing::RecordingNotifier& notifier() { return *notifier_; }
  platform::testing::RecordingWorkspace& workspace() { return *workspace_; }
  // The desktop's applications and processes, as the test scripts them.
  platform::testing::FakeDesktopSession& desktopSession() { return *desktopSession_; }
  ScriptedFileChooser& fileChooser() { return *fileChooser_; }
  app::AppServices& services() { return *services_; }
  app::JobRunner& jobs() { return *jobs_; }
  app::SystemHealthMonitor& healthMonitor() { return *healthMonitor_; }
  app::AppScanState& scanState() { return *scanState_; }
  app::DuplicateMoves& duplicateMoves() { return *duplicateMoves_; }
  app::AppDelegate& delegate() { return *delegate_; }
  const app::ScreenServices& screenServices() const { return *screenServices_; }

 private:
  TempDir home_;
  platform::testing::FakeEnvironment* environment_ = nullptr;
  platform::testing::RecordingNotifier* notifier_ = nullptr;
  platform::testing::RecordingWorkspace* workspace_ = nullptr;
  platform::testing::FakeDesktopSession* desktopSession_ = nullptr;
  ScriptedFileChooser* fileChooser_ = nullptr;
  std::unique_ptr<app::AppServices> services_;
  std::unique_ptr<app::JobRunner> jobs_;
  std::unique_ptr<app::SystemHealthMonitor> healthMonitor_;
  std::unique_ptr<app::AppScanState> scanState_;
  std::unique_ptr<app::DuplicateMoves> duplicateMoves_;
  std::unique_ptr<app::AppDelegate> delegate_;
  std::unique_ptr<app::UpdateManager> updates_;
  std::unique_ptr<app::ScreenServices> screenServices_;
};

}  // namespace morvantide::testing
