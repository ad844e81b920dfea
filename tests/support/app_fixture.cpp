/*
 * Test helpers that drive the Qt event loop and build the application's shared objects over fakes.
 * waitUntil polls a condition while running events, and processEvents flushes pending and
 * deferred-delete events. fakePlatformServices assembles a PlatformServices of fakes rooted in a
 * home folder. AppFixture passes those services through an optional adjust step, keeps typed
 * pointers to some of the fakes, and builds the application objects in dependency order, each one
 * taking references to the ones built before it.
 */
#include "support/app_fixture.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEvent>
#include <QThread>

#include "platform/testing/fake_continuous_timer.h"
#include "platform/testing/fake_desktop_session.h"
#include "platform/testing/fake_drive_health.h"
#include "platform/testing/fake_held_file_probe.h"

namespace morvantide::testing {

// The condition is checked before the deadline, so it returns true at once if the condition
// already holds, even with timeoutMs 0. Each round runs events for at most 10 ms and then sleeps 1
// ms, so a condition set from another thread is noticed without a busy spin.
bool waitUntil(const std::function<bool()>& condition, int timeoutMs) {
  QDeadlineTimer deadline(timeoutMs);
  while (!condition()) {
    if (deadline.hasExpired()) return false;
    QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    QThread::msleep(1);
  }
  return true;
}

void processEvents() {
  for (int round = 0; round < 3; ++round) {
    // Deferred deletions posted at the current loop level are not run by processEvents alone, so
    // they are sent explicitly. Three rounds let events posted while earlier ones are handled run
    // as well.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
  }
}

app::PlatformServices fakePlatformServices(const std::filesystem::path& home, std::vector<std::string> arguments) {
  app::PlatformServices platform;
  // The real file system and machine facts are borrowed by address, not owned by the platform.
  platform.fileSystem = &platform::systemFileSystem();
  auto environment = std::make_unique<platform::testing::FakeEnvironment>(home);
  // The arguments go into the fake environment before ownership moves into the platform.
  environment->setArguments(std::move(arguments));
  platform.environment = std::move(environment);
  platform.auditLog = std::make_unique<platform::testing::RecordingAuditLog>();
  platform.notifier = std::make_unique<platform::testing::RecordingNotifier>();
  platform.commandRunner = std::make_unique<platform::testing::ScriptedCommandRunner>();
  platform.fullDiskAccessProbe = std::make_unique<platform::testing::FakeFullDiskAccessProbe>();
  platform.heldFileProbe = std::make_unique<platform::testing::FakeHeldFileProbe>();
  // The quarantine mark is asked through the scripted runner, which starts nothing.
  platform.quarantineProbe = std::make_unique<platform::XattrCommandQuarantineProbe>(*platform.commandRunner);
  platform.signatureProbe = std::make_unique<platform::UnavailableSignatureProbe>();
  platform.machineFacts = &platform::systemMachineFacts();
  platform.makeContinuousTimer = [] { return std::make_unique<platform::testing::FakeContinuousTimer>(); };
  platform.launchScheduler = std::make_unique<platform::testing::RecordingLaunchScheduler>();
  platform.workspace = std::make_unique<platform::testing::RecordingWorkspace>();
  platform.desktopSession = std::make_unique<platform::testing::FakeDesktopSession>();
  platform.driveHealth = std::make_unique<platform::testing::FakeDriveHealth>();
  platform.fileChooser = std::make_unique<ScriptedFileChooser>();
  // The macOS layout is rooted under home, so a test controls those folders by creating them
  // itself.
  platform.desktopLocations = engine::DesktopLocations::macOS(home / "Applications", home / "System/Library");
  // No mount table: the home Trash is the only one, whatever this machine has mounted.
  platform.mountInfo = home / "mountinfo";
  platform.executable = "/usr/bin/morvantide";
  return platform;
}

AppFixture::AppFixture(std::vector<std::string> arguments, const std::function<void(app::PlatformServices&)>& adjust) {
  // home_ is declared first, so it is constructed and its path is valid here.
  auto platform = fakePlatformServices(home_.path(), std::move(arguments));
  // The casts below assume that adjust left the environment, notifier, workspace, desktop session
  // and file chooser as the fakes made above.
  if (adjust) adjust(platform);
  // These pointers are taken before the platform moves into AppServices; the unique_ptrs move but
  // the objects do not, so the pointers stay valid while services_ lives.
  environment_ = static_cast<platform::testing::FakeEnvironment*>(platform.environment.get());
  notifier_ = static_cast<platform::testing::RecordingNotifier*>(platform.notifier.get());
  workspace_ = static_cast<platform::testing::RecordingWorkspace*>(platform.workspace.get());
  desktopSession_ = static_cast<platform::testing::FakeDesktopSession*>(platform.desktopSession.get());
  fileChooser_ = static_cast<ScriptedFileChooser*>(platform.fileChooser.get());
  services_ = std::make_unique<app::AppServices>(std::move(platform));
  jobs_ = std::make_unique<app::JobRunner>();
  // Members are declared in this construction order, so they are destroyed in reverse and each
  // dependent goes before the objects it references.
  healthMonitor_ = std::make_unique<app::SystemHealthMonitor>(
      services_->healthSource(), services_->scanCoordinator(), services_->fullDiskAccess(), *jobs_);
  scanState_ = std::make_unique<app::AppScanState>(app::scanStateServices(*services_, *jobs_));
  duplicateMoves_ =
      std::make_unique<app::DuplicateMoves>(*jobs_, services_->cleanupHistory(), services_->environment());
  // The delegate gets a factory, so every updater it makes is a CountingUpdater that a test can
  // inspect.
  delegate_ = std::make_unique<app::AppDelegate>([] { return std::make_unique<CountingUpdater>(); });
  updates_ = std::make_unique<app::UpdateManager>(*delegate_);
  // Built last because it takes references to every object above.
  screenServices_ = std::make_unique<app::ScreenServices>(
      app::makeScreenServices(*services_, *jobs_, *updates_, *healthMonitor_, *scanState_,
                              *duplicateMoves_));
}

}  // namespace morvantide::testing
