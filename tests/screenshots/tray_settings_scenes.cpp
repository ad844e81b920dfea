// The tray's panel, shown in a window of its own since the virtual display has no tray, its
// quick-clean confirmation and outcome, the real popup, and the Settings window.
#include <QCheckBox>
#include <QFrame>
#include <QMessageBox>
#include <QPushButton>
#include <QVBoxLayout>

#include <memory>

#include "app/menu_bar_monitor_view.h"
#include "app/settings_view.h"
#include "screenshots/scene_tour.h"

namespace morvantide::screenshots {
namespace {

// A window holding a panel over the application's shared objects; its actions do nothing.
std::unique_ptr<QWidget> panelWindow(Tour& tour) {
  // The layout and the view are children of the window, so destroying the returned window when the
  // scene's pointer goes out of scope destroys them too.
  auto window = std::make_unique<QWidget>();
  window->setObjectName(QStringLiteral("trayPanelWindow"));
  window->setWindowTitle(QStringLiteral("Morvantide"));
  auto* layout = new QVBoxLayout(window.get());
  layout->setContentsMargins(0, 0, 0, 0);
  // A fixed-size constraint makes the window take exactly the panel's size hint, so the picture
  // holds the panel with no margin around it.
  layout->setSizeConstraint(QLayout::SetFixedSize);
  auto* view = new app::MenuBarMonitorView(tour.app().healthMonitor(), tour.app().scanState(), {}, window.get());
  layout->addWidget(view);
  window->show();
  view->appear();
  return window;
}

// Presses a button of `window` the way a user would.
bool press(Tour& tour, QWidget* window, const char* name) {
  auto* button = window->findChild<QPushButton*>(QString::fromLatin1(name));
  // A missing or disabled button fails the press without clicking, so the scene stops instead of
  // waiting for a dialog that cannot come.
  if (button == nullptr || !button->isEnabled()) return false;
  button->click();
  tour.settle(100);
  return true;
}

bool junkShown(Tour& tour) {
  // The figures are final only once the scan state holds a junk size above zero and the health
  // monitor is not refreshing; on a home without junk this wait ends after its 30000 ms default
  // and fails.
  return tour.waitUntil([&] { return tour.app().scanState().menuBarJunkBytes() > 0 && !tour.app().healthMonitor().isRefreshing(); },
                        QStringLiteral("the junk figure"));
}

bool panel(Tour& tour) {
  auto window = panelWindow(tour);
  if (!junkShown(tour)) return false;
  tour.settle();
  return tour.capture(QStringLiteral("tray-panel"), window.get());
}

bool popup(Tour& tour) {
  auto& extra = tour.app().menuBarExtra();
  extra.showPanelAt(QPoint(1400, 24));
  if (!junkShown(tour)) return false;
  tour.settle();
  const bool ok = tour.capture(QStringLiteral("tray-popup"), &extra.panel());
  // The popup is hidden after its picture so that it does not stay over the window in later
  // scenes.
  extra.hidePanel();
  return ok;
}

bool confirmation(Tour& tour) {
  auto window = panelWindow(tour);
  if (!junkShown(tour) || !press(tour, window.get(), "quickCleanButton")) return false;
  // The box is looked up through the tour rather than the panel window, because find also searches
  // the application's other windows.
  auto* box = tour.find<QMessageBox>(QStringLiteral("confirmationDialog"));
  if (box == nullptr || !tour.waitFor(QStringLiteral("confirmButton"))) return false;
  const bool ok = tour.capture(QStringLiteral("tray-quick-clean-confirmation"), box);
  // Cancel is pressed after the picture so that nothing is cleaned; this is why the scene can keep
  // the default keepsHome effect.
  return tour.click(QStringLiteral("cancelButton")) && ok;
}

bool outcome(Tour& tour) {
  auto window = panelWindow(tour);
  if (!junkShown(tour) || !press(tour, window.get(), "quickCleanButton") ||
      !tour.waitFor(QStringLiteral("confirmButton")) || !tour.click(QStringLiteral("confirmButton"))) {
    return false;
  }
  auto* message = window->findChild<QWidget*>(QStringLiteral("quickCleanMessage"));
  // The outcome counts as shown only when the message is visible and the quick clean has ended, so
  // the picture does not catch it halfway.
  if (!tour.waitUntil([&] { return message->isVisible() && !tour.app().scanState().isQuickCleaning(); },
                      QStringLiteral("the outcome"))) {
    return false;
  }
  tour.settle();
  return tour.capture(QStringLiteral("tray-quick-clean-outcome"), window.get());
}

bool settingsWindow(Tour& tour) {
  tour.app().showSettingsWindow();
  auto* window = tour.app().settingsWindow();
  tour.settle();
  if (!tour.capture(QStringLiteral("settings-window"), window)) return false;
  // Automatic scans on, with their frequency, and the note the Full Disk Access button shows.
  auto* autoScan = window->findChild<QCheckBox*>(QStringLiteral("autoScanToggle"));
  auto* open = window->findChild<QPushButton*>(QStringLiteral("openFullDiskAccessButton"));
  if (autoScan == nullptr || open == nullptr) return false;
  // Clicking toggles automatic scans on; the second click further down toggles them back, so later
  // scenes find the setting as it was.
  autoScan->click();
  open->click();
  tour.settle();
  // The form is scrolled so that the Full Disk Access button and its note are in sight for the
  // picture.
  window->form().ensureWidgetVisible(open);
  tour.settle();
  bool ok = tour.capture(QStringLiteral("settings-window-automatic-scans"), window);
  // The end of the form: the scope, the version and the updates.
  window->form().ensureWidgetVisible(window->findChild<QWidget*>(QStringLiteral("checkForUpdatesNowButton")));
  tour.settle();
  ok = tour.capture(QStringLiteral("settings-window-end"), window) && ok;
  autoScan->click();
  window->close();
  return ok;
}

const bool registeredPanel = registerScene("tray-panel", panel);
const bool registeredPopup = registerScene("tray-popup", popup);
const bool registeredConfirmation = registerScene("tray-quick-clean-confirmation", confirmation);
// Confirming the quick clean removes junk from the fixture home, so this scene must run after
// every scene that waits for the junk figure.
const bool registeredOutcome = registerScene("tray-quick-clean-outcome", outcome, SceneEffect::changesHome);
const bool registeredSettings = registerScene("settings-window", settingsWindow);

}  // namespace
}  // namespace morvantide::screenshots
