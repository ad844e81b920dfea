// The system screens in states this machine does not show by itself: SSD Health with a SMART state
// (a scripted reading, since the virtual display's machine has no disk service), Privacy as a GNOME
// session sees it (and one of its pages not opening), and the tray's panel in the window that stands
// in for it without a tray.
#include <QAbstractButton>
#include <QAction>
#include <QFrame>
#include <QMenuBar>

#include <cstdlib>
#include <unistd.h>
#include <memory>
#include <optional>
#include <string>

#include "app/main_window.h"
#include "platform/linux/linux_desktop_session.h"
#include "platform/testing/scripted_command_runner.h"
#include "screenshots/scene_tour.h"
#include "services/health/hardware_status_reader.h"
#include "services/health/system_health_source.h"
#include "support/screen_services_overrides.h"

namespace morvantide::screenshots {
namespace {

// The disk as UDisks2 would report a drive's SMART data, with the real capacity of "/".
class ScriptedDisk final : public services::HardwareStatusReader {
 public:
  explicit ScriptedDisk(bool failing) : failing_(failing) {}

  BatteryDetail readBattery() const override { return {}; }
  DiskHealth readDisk() const override {
    DiskHealth disk;
    disk.smartStatus = std::string(failing_ ? failingStatus : verifiedStatus);
    if (const auto capacity = platform::systemMachineFacts().volumeCapacity("/")) {
      disk.totalBytes = services::userCapacity(*capacity);
      disk.freeBytes = capacity->availableBytes;
    }
    disk.isSolidState = true;
    disk.temperatureCelsius = failing_ ? 54.0 : 36.0;
    disk.powerOnSeconds = std::int64_t{3600} * (failing_ ? 31'220 : 4'318);
    return disk;
  }

 private:
  bool failing_;
};

bool ssdWithSmart(Tour& tour, bool failing, const QString& name) {
  const ScriptedDisk disk(failing);
  const auto services = testing::withOverrides(tour.app().screenServices(), {.hardwareStatus = &disk});
  auto window = windowWith(tour, services, app::SidebarSection::ssdHealth);
  const auto cardsShown = [&] {
    auto* cards = window->currentScreen()->findChild<QWidget*>(QStringLiteral("diskCards"));
    return cards != nullptr && cards->isVisible();
  };
  if (!tour.waitUntil(cardsShown, QStringLiteral("the disk's cards"))) return false;
  tour.settle();
  return tour.capture(name, window.get());
}

bool ssdVerified(Tour& tour) { return ssdWithSmart(tour, false, QStringLiteral("system-ssd-health-smart")); }
bool ssdFailing(Tour& tour) { return ssdWithSmart(tour, true, QStringLiteral("system-ssd-health-smart-failing")); }

// A GNOME session, whose Settings pages the fixture installs beside the home
// (scripts/screenshots.sh): the program in the fixture's bin folder, the pages' entries in the
// home's applications folder. The environment is read once at the start, so the session is made
// with these facts rather than from changed variables.
platform::LinuxDesktopSession gnomeSession(Tour& tour) {
  auto& app = tour.app().services();
  const auto home = app.environment().homeDirectory();
  platform::LinuxDesktopSession::Layout layout;
  layout.applicationFolders = {home / ".local/share/applications"};
  layout.searchPath = app.environment().searchPath();
  layout.searchPath.insert(layout.searchPath.begin(), home.parent_path() / "bin");
  layout.currentDesktops = {"GNOME"};
  layout.userId = ::getuid();
  layout.ownProcessId = ::getpid();
  return platform::LinuxDesktopSession(app.fileSystem(), std::move(layout));
}

// The Privacy screen of the GNOME session over `services`, once its shortcuts are shown.
std::unique_ptr<app::MainWindow> privacyWindow(Tour& tour, const app::ScreenServices& services) {
  auto window = windowWith(tour, services, app::SidebarSection::privacy);
  if (!tour.waitUntil(
          [&] {
            auto* cell = window->currentScreen()->findChild<QAbstractButton*>(QStringLiteral("privacyCell"));
            return cell != nullptr && cell->isVisible();
          },
          QStringLiteral("the GNOME Settings pages"))) {
    return nullptr;
  }
  tour.settle();
  return window;
}

bool privacyOnGnome(Tour& tour) {
  const auto session = gnomeSession(tour);
  const auto services = testing::withOverrides(tour.app().screenServices(), {.desktopSession = &session});
  auto window = privacyWindow(tour, services);
  return window != nullptr && tour.capture(QStringLiteral("system-privacy-gnome"), window.get());
}

// A shortcut whose page did not open: neither systemd-run nor the settings program itself could
// be started.
bool privacyPageNotOpened(Tour& tour) {
  const auto session = gnomeSession(tour);
  platform::testing::ScriptedCommandRunner nothingStarts;
  nothingStarts.setDefaultOutcome(std::nullopt);
  const auto services = testing::withOverrides(tour.app().screenServices(),
                                               {.commandRunner = &nothingStarts, .desktopSession = &session});
  auto window = privacyWindow(tour, services);
  if (window == nullptr) return false;
  window->currentScreen()->findChild<QAbstractButton*>(QStringLiteral("privacyCell"))->click();
  if (!tour.waitUntil(
          [&] {
            auto* note = window->currentScreen()->findChild<QWidget*>(QStringLiteral("openFailure"));
            return note != nullptr && note->isVisible();
          },
          QStringLiteral("the note of the page that did not open"))) {
    return false;
  }
  tour.settle();
  return tour.capture(QStringLiteral("system-privacy-gnome-page-not-opened"), window.get());
}

bool panelWindow(Tour& tour) {
  if (tour.app().menuBarExtra().usesTray()) {
    std::fprintf(stderr, "this display has a tray: the panel is its popup, not a window\n");
    return true;
  }
  QAction* show = nullptr;
  for (auto* action : tour.window().menuBar()->findChildren<QAction*>()) {
    if (action->objectName() == QStringLiteral("showPanelAction")) show = action;
  }
  if (show == nullptr) return false;
  show->trigger();
  auto& panel = tour.app().menuBarExtra().panel();
  const auto figuresShown = [&] {
    return panel.isVisible() && tour.app().scanState().menuBarJunkBytes() > 0 &&
           !tour.app().healthMonitor().isRefreshing();
  };
  if (!tour.waitUntil(figuresShown, QStringLiteral("the panel's figures"))) return false;
  tour.settle();
  const bool ok = tour.capture(QStringLiteral("tray-less-panel-window"), &panel);
  panel.close();
  tour.settle();
  return ok;
}

const bool registeredSsdVerified = registerScene("system-ssd-health-smart", ssdVerified);
const bool registeredSsdFailing = registerScene("system-ssd-health-smart-failing", ssdFailing);
const bool registeredPrivacyGnome = registerScene("system-privacy-gnome", privacyOnGnome);
const bool registeredPrivacyNotOpened = registerScene("system-privacy-gnome-page-not-opened", privacyPageNotOpened);
const bool registeredPanelWindow = registerScene("tray-less-panel-window", panelWindow);

}  // namespace
}  // namespace morvantide::screenshots
