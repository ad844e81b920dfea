// The History screen, empty and with entries, and the Automation screen off and on.
#include <QCheckBox>
#include <QTreeWidget>

#include "screenshots/scene_tour.h"

namespace morvantide::screenshots {
namespace {

// Registered as keeping the home, so runScenes takes it before every changesHome scene,
// history-entries among them, and the History list has not yet been given this file's records.
bool historyEmpty(Tour& tour) {
  tour.show(app::SidebarSection::history);
  if (!tour.waitFor(QStringLiteral("emptyText"))) return false;
  return tour.capture(QStringLiteral("history-empty"));
}

// Records cleans of every kind, oldest first, then shows them with the newest opened.
bool historyEntries(Tour& tour) {
  auto& history = tour.app().services().cleanupHistory();
  history.record("Duplicate Finder", {"Beach copy.jpg", "Mountains.jpg"}, 5'000'000);
  history.record("Large File Finder", {"laptop-backup.tar"}, 120'000'000);
  history.record("App Uninstaller", {"Editor.app", "com.example.editor", "Editor Preferences.plist"}, 310'400'000);
  history.record("Menu Bar Quick Clean", {"Cache.db", "artwork.cache"}, 18'000'000);
  history.record("Deep Clean", {"DerivedData", "_cacache", "downloads"}, 44'000'000);
  history.record("Smart Scan", {"Installer-2.3.dmg"}, 48'000'000);
  history.record("Smart Clean", {"Cache.db", "blob-1", "artwork.cache", "data_1", "editor.log"}, 32'500'000);
  tour.show(app::SidebarSection::history);
  // The wait comes first because find would give null before the list appears, and the next lines
  // use the list and its item 0 without a check.
  if (!tour.waitFor(QStringLiteral("historyList"))) return false;
  auto* list = tour.find<QTreeWidget>(QStringLiteral("historyList"));
  list->topLevelItem(0)->setExpanded(true);
  // Lets the expanded rows lay out before the grab.
  tour.settle();
  return tour.capture(QStringLiteral("history-entries"));
}

// Polls for up to 10 s. Requiring isEnabled as well as the checked state means a following click,
// which Tour::click refuses on a disabled widget, finds the toggle ready.
bool toggleSettled(Tour& tour, bool on) {
  return tour.waitUntil(
      [&] {
        auto* toggle = tour.find<QCheckBox>(QStringLiteral("automationToggle"));
        return toggle != nullptr && toggle->isEnabled() && toggle->isChecked() == on;
      },
      on ? QStringLiteral("automation on") : QStringLiteral("automation off"), 10000);
}

bool automationOff(Tour& tour) {
  tour.show(app::SidebarSection::automation);
  if (!toggleSettled(tour, false)) return false;
  return tour.capture(QStringLiteral("automation-off"));
}

// Switches the schedule on (its files go into the fixture's configuration folder), shows it and
// switches it off again.
bool automationOn(Tour& tour) {
  tour.show(app::SidebarSection::automation);
  if (!toggleSettled(tour, false) || !tour.click(QStringLiteral("automationToggle")) || !toggleSettled(tour, true)) {
    return false;
  }
  // The result is kept aside so the schedule is switched off again even when the picture failed;
  // the scene fails if either step did.
  const bool captured = tour.capture(QStringLiteral("automation-on"));
  return tour.click(QStringLiteral("automationToggle")) && toggleSettled(tour, false) && captured;
}

// The changesHome scenes here run after all keepsHome ones; && stops registering at the first name
// already taken.
const bool registered = registerScene("history-empty", historyEmpty) &&
                        registerScene("history-entries", historyEntries, SceneEffect::changesHome) &&
                        registerScene("automation-off", automationOff) &&
                        registerScene("automation-on", automationOn, SceneEffect::changesHome);

}  // namespace
}  // namespace morvantide::screenshots
