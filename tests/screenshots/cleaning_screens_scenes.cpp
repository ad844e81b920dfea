// The Dashboard before a scan, with a smart scan's result, its confirmation and after the clean;
// Smart Clean and Deep Clean with their results, an open "Why is this here?" popup, and each
// after moving everything it listed but one item changed since the scan; Smart Clean with everything held back by safe mode. The cleans run in that order (Smart Clean, Deep Clean, the
// Dashboard), so that each still finds something in the fixture home.
#include <QMessageBox>
#include <QScrollBar>
#include <QStackedWidget>

#include <fcntl.h>
#include <sys/stat.h>

#include <utility>
#include <vector>

#include "app/app_scan_state.h"
#include "app/app_services.h"
#include "app/kit/clean_list_view.h"
#include "app/kit/elided_label.h"
#include "app/kit/why_is_this_here_button.h"
#include "app/main_window.h"
#include "app/system_health_monitor.h"
#include "engine/cleaning/scan_coordinator.h"
#include "screenshots/scene_tour.h"

namespace morvantide::screenshots {
namespace {

// A fresh Dashboard whose health figures have come in.
bool showDashboard(Tour& tour) {
  tour.show(app::SidebarSection::dashboard);
  return tour.waitUntil([&] { return !tour.app().healthMonitor().isRefreshing(); }, QStringLiteral("the figures"));
}

// A fresh Dashboard with the result of a smart scan run from it.
bool showScanned(Tour& tour) {
  if (!showDashboard(tour) || !tour.click(QStringLiteral("scanButton"))) return false;
  auto& state = tour.app().scanState();
  return tour.waitUntil([&] { return !state.isSmartScanning() && state.smartScanResult().has_value(); },
                        QStringLiteral("the smart scan"), 60000) &&
         tour.waitFor(QStringLiteral("scanResults"));
}

bool dashboard(Tour& tour) { return showDashboard(tour) && tour.capture(QStringLiteral("dashboard")); }

bool dashboardResults(Tour& tour) { return showScanned(tour) && tour.capture(QStringLiteral("dashboard-results")); }

// At the width of a 1440-pixel screen five tiles share a row: each says all it has to say.
bool dashboardResultsWide(Tour& tour) {
  const QSize size = tour.window().size();
  tour.window().resize(1440, size.height());
  const bool captured = showScanned(tour) && tour.capture(QStringLiteral("dashboard-results-1440"));
  tour.window().resize(size);
  tour.settle();
  return captured;
}

bool dashboardConfirm(Tour& tour) {
  if (!showScanned(tour) || !tour.click(QStringLiteral("moveToTrashButton")) ||
      !tour.waitFor(QStringLiteral("confirmationDialog"))) {
    return false;
  }
  auto* box = tour.find<QMessageBox>(QStringLiteral("confirmationDialog"));
  const bool captured = tour.capture(QStringLiteral("dashboard-confirm"), box);
  return tour.click(QStringLiteral("cancelButton")) && captured;
}

bool dashboardCleaned(Tour& tour) {
  if (!showScanned(tour) || !tour.click(QStringLiteral("moveToTrashButton")) ||
      !tour.waitFor(QStringLiteral("confirmationDialog")) || !tour.click(QStringLiteral("confirmButton"))) {
    return false;
  }
  return tour.waitFor(QStringLiteral("cleanBanner"), 60000) &&
         tour.waitUntil([&] { return !tour.app().scanState().isQuickCleaning(); }, QStringLiteral("the clean")) &&
         tour.capture(QStringLiteral("dashboard-cleaned"));
}

// The state a cleaning screen shows: "scanningView", "resultsView", "emptyState" or "successState".
QString stateOf(Tour& tour) {
  auto* states = tour.screen()->findChild<QStackedWidget*>();
  return states != nullptr ? states->currentWidget()->objectName() : QString();
}

bool waitForState(Tour& tour, const QString& state) {
  return tour.waitUntil([&] { return stateOf(tour) == state; }, state, 60000);
}

// A fresh screen of `section` once its scan has ended in the state named `state`.
bool showState(Tour& tour, app::SidebarSection section, const QString& state) {
  tour.show(section);
  return waitForState(tour, state);
}

bool smartCleanResults(Tour& tour) {
  return showState(tour, app::SidebarSection::smartClean, QStringLiteral("resultsView")) &&
         tour.capture(QStringLiteral("smart-clean-results"));
}

bool smartCleanWhy(Tour& tour) {
  if (!showState(tour, app::SidebarSection::smartClean, QStringLiteral("resultsView")) ||
      !tour.click(QStringLiteral("whyButton"))) {
    return false;
  }
  auto* button = tour.find<app::WhyIsThisHereButton>(QStringLiteral("whyButton"));
  if (!tour.waitUntil([&] { return button->isShowingExplanation(); }, QStringLiteral("the popup"))) return false;
  const bool captured = tour.capture(QStringLiteral("smart-clean-why-popup"), button->popup());
  button->popup()->close();
  return captured;
}

// Smart Clean on a day when everything it finds was just modified: safe mode holds all of it
// back, and the empty state says how much and offers the switch. The dates are put back after.
bool smartCleanHeldBack(Tour& tour) {
  const auto items = tour.app().services().scanCoordinator().junkScan(
      {.includeSystemWide = false, .includeDeep = false, .forceRefresh = false});
  std::vector<std::pair<std::filesystem::path, timespec>> dates;
  const timespec now[2] = {{0, UTIME_OMIT}, {0, UTIME_NOW}};
  for (const auto& item : items) {
    struct stat status {};
    if (::lstat(item.url.c_str(), &status) != 0) continue;
    dates.emplace_back(item.url, status.st_mtim);
    ::utimensat(AT_FDCWD, item.url.c_str(), now, AT_SYMLINK_NOFOLLOW);
  }
  // The kept scan holds the dates it read: the screen is shown over a scan that reads them anew.
  (void)tour.app().services().scanCoordinator().junkScan(
      {.includeSystemWide = false, .includeDeep = false, .forceRefresh = true});
  const bool captured = showState(tour, app::SidebarSection::smartClean, QStringLiteral("emptyState")) &&
                        tour.capture(QStringLiteral("smart-clean-safe-mode-held-back"));
  for (const auto& [url, modified] : dates) {
    const timespec before[2] = {{0, UTIME_OMIT}, modified};
    ::utimensat(AT_FDCWD, url.c_str(), before, AT_SYMLINK_NOFOLLOW);
  }
  (void)tour.app().services().scanCoordinator().junkScan(
      {.includeSystemWide = false, .includeDeep = false, .forceRefresh = true});
  return captured;
}

bool deepCleanResults(Tour& tour) {
  return showState(tour, app::SidebarSection::deepClean, QStringLiteral("resultsView")) &&
         tour.capture(QStringLiteral("deep-clean-results"));
}

// Scans afresh (earlier scenes may have moved what a kept scan lists), moves everything the
// screen lists but the last item, which is written to after the scan (the move leaves it, and the
// screen says so), and shows what was freed.
bool moveEverything(Tour& tour, app::SidebarSection section, const QString& picture) {
  const QString results = QStringLiteral("resultsView");
  if (!showState(tour, section, results) || !tour.click(QStringLiteral("rescanButton")) ||
      !waitForState(tour, results)) {
    return false;
  }
  const auto& listed = tour.screen()->findChild<app::CleanListView*>()->items();
  if (!listed.empty()) {
    const timespec now[2] = {{0, UTIME_OMIT}, {0, UTIME_NOW}};
    ::utimensat(AT_FDCWD, listed.back().url.c_str(), now, AT_SYMLINK_NOFOLLOW);
  }
  return tour.click(QStringLiteral("moveToTrashButton")) && waitForState(tour, QStringLiteral("successState")) &&
         tour.capture(picture);
}

bool smartCleanMoved(Tour& tour) {
  return moveEverything(tour, app::SidebarSection::smartClean, QStringLiteral("smart-clean-moved"));
}

bool deepCleanMoved(Tour& tour) {
  return moveEverything(tour, app::SidebarSection::deepClean, QStringLiteral("deep-clean-moved"));
}

// Smart Clean and Deep Clean on the junk home of tests/support/junk_home.h, which the tour plants
// in place of the usual home when MORVANTIDE_TOUR_JUNK_HOME is set (JUNK_HOME=1
// scripts/screenshots.sh OUT_DIR junk-home).
bool junkHomeSmartClean(Tour& tour) {
  return showState(tour, app::SidebarSection::smartClean, QStringLiteral("resultsView")) &&
         tour.capture(QStringLiteral("junk-home-smart-clean"));
}

bool junkHomeDeepClean(Tour& tour) {
  return showState(tour, app::SidebarSection::deepClean, QStringLiteral("resultsView")) &&
         tour.capture(QStringLiteral("junk-home-deep-clean"));
}

// The junk home's Smart Clean past its browsers: their card closed, then the list at its end.
bool junkHomeSmartCleanRest(Tour& tour) {
  if (!showState(tour, app::SidebarSection::smartClean, QStringLiteral("resultsView"))) return false;
  auto* list = tour.screen()->findChild<app::CleanListView*>();
  list->toggleCategory(engine::CleanCategory::browserData);
  tour.settle();
  const bool more = tour.capture(QStringLiteral("junk-home-smart-clean-more"));
  list->verticalScrollBar()->setValue(list->verticalScrollBar()->maximum());
  tour.settle();
  return more && tour.capture(QStringLiteral("junk-home-smart-clean-end"));
}

// The "Why is this here?" popup of a crash report of the junk home.
bool junkHomeCrashReportWhy(Tour& tour) {
  if (!showState(tour, app::SidebarSection::smartClean, QStringLiteral("resultsView"))) return false;
  for (auto* row : tour.screen()->findChildren<QWidget*>(QStringLiteral("itemRow"))) {
    if (!row->findChild<app::ElidedLabel*>(QStringLiteral("itemName"))->fullText().contains(QStringLiteral("Crash"))) {
      continue;
    }
    auto* button = row->findChild<app::WhyIsThisHereButton*>(QStringLiteral("whyButton"));
    tour.screen()->findChild<app::CleanListView*>()->ensureWidgetVisible(row);
    button->click();
    if (!tour.waitUntil([&] { return button->isShowingExplanation(); }, QStringLiteral("the popup"))) return false;
    const bool captured = tour.capture(QStringLiteral("junk-home-crash-report-why"), button->popup());
    button->popup()->close();
    return captured;
  }
  return false;
}

const bool junkHomeRegistered = !qEnvironmentVariableIsSet("MORVANTIDE_TOUR_JUNK_HOME") ||
                                (registerScene("junk-home-smart-clean", junkHomeSmartClean) &&
                                 registerScene("junk-home-smart-clean-rest", junkHomeSmartCleanRest) &&
                                 registerScene("junk-home-crash-report-why", junkHomeCrashReportWhy) &&
                                 registerScene("junk-home-deep-clean", junkHomeDeepClean));

const bool registered =
    registerScene("dashboard", dashboard) && registerScene("dashboard-results", dashboardResults) &&
    registerScene("dashboard-results-1440", dashboardResultsWide) &&
    registerScene("dashboard-confirm", dashboardConfirm) && registerScene("smart-clean-results", smartCleanResults) &&
    registerScene("smart-clean-why-popup", smartCleanWhy) &&
    registerScene("smart-clean-safe-mode-held-back", smartCleanHeldBack) &&
    registerScene("deep-clean-results", deepCleanResults) &&
    // Between them they move all the fixture's junk and old downloads: named to
    // run after every other scene that changes the home.
    registerScene("z-cleaning-1-smart-clean-moved", smartCleanMoved, SceneEffect::changesHome) &&
    registerScene("z-cleaning-2-deep-clean-moved", deepCleanMoved, SceneEffect::changesHome) &&
    registerScene("z-cleaning-3-dashboard-cleaned", dashboardCleaned, SceneEffect::changesHome);

}  // namespace
}  // namespace morvantide::screenshots
