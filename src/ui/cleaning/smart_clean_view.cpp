/*
 * Builds the Smart Clean variant of the junk clean screen and hands it to the shared screen's
 * constructor. Its scan asks the scan coordinator for a junk scan that is never deep, and reaches
 * shared system folders only while full disk access is active for scanning. The scan then passes
 * what it found through safe mode and reports what safe mode held back. The subtitle, scan and
 * move callbacks all hold references into `services`, so those services must outlive the screen.
 */
#include "ui/cleaning/smart_clean_view.h"

#include "app/kit/cleaned_places.h"
#include "app/kit/vesk_palette.h"
#include "app/smart_scan_result.h"
#include "engine/common/safety_policy.h"
#include "platform/defaults_keys.h"

namespace morvantide::ui {
namespace {

JunkCleanScreen::Variant smartClean(const app::ScreenServices& services) {
  const auto& access = services.fullDiskAccess;
  return {
      .title = QStringLiteral("Smart Clean"),
      .scanningText = QStringLiteral("Scanning your home folder for caches and logs\u2026"),
      .scanningAccessibleName = QStringLiteral("Scanning your home folder for caches and logs"),
      .emptyText = QStringLiteral("Nothing significant found to clean right now."),
      .subtitle =
          [&access](const std::vector<engine::ElsewhereFolder>& elsewhere) {
            // Full disk access comes first: with it, the subtitle ignores the folders found
            // elsewhere.
            if (access.isActiveForScanning()) return QStringLiteral("Home folder + shared system caches and logs.");
            if (elsewhere.empty()) {
              return QStringLiteral(
                  "Scanning your home folder only \u2014 caches, logs, and developer build artifacts.");
            }
            return QStringLiteral("Scanning your home folder and ") + app::foldersElsewhereText(elsewhere) +
                   QStringLiteral(" \u2014 caches, logs, and developer build artifacts.");
          },
      .source = std::string(SmartCleanView::historySource),
      .scan =
          [&access, &coordinator = services.scanCoordinator, &fs = services.fileSystem, &env = services.environment,
           &defaults = services.defaults](bool forceRefresh, std::stop_token stop) {
            // Read once per scan, while `cleansSystemWide` asks again at each move, so the two can
            // differ if access changes in between.
            const bool systemWide = access.isActiveForScanning();
            const auto found = coordinator.junkScan(
                {.includeSystemWide = systemWide, .includeDeep = false, .forceRefresh = forceRefresh}, {}, stop);
            // Read right after the coordinator answers, so a stop asked for during the safe-mode
            // pass below does not count.
            const bool stopped = stop.stop_requested();
            // Safe mode promises to leave what changed within the last day alone, so what a
            // stopped scan found passes through it too.
            auto items = engine::SafeModeFilter::apply(fs, found, defaults.boolValue(platform::defaults_keys::safeMode),
                                                       env.now(), SmartCleanView::safeModeSkipInterval);
            // Held back is what the filter removed: 10 items of 500 MB found and 7 of 320 MB kept
            // give 3 items and 180 MB.
            const auto heldBackBytes = app::totalBytes(found) - app::totalBytes(items);
            const auto heldBackCount = found.size() - items.size();
            // `names` stays empty here and is filled in by the screen on the same worker.
            return JunkCleanScreen::ScanOutcome{std::move(items), stopped, heldBackCount, heldBackBytes};
          },
      .cleansSystemWide = [&access] { return access.isActiveForScanning(); },
      .firstSuggestion = {QStringLiteral("Run Deep Clean"),
                          QStringLiteral("Check developer and package-manager caches"), "bolt.shield",
                          app::VeskPalette::emerald, app::SidebarSection::deepClean,
                          QStringLiteral("whatsNextDeepClean")},
      .hasSafeModeToggle = true,
      .countsNotMoved = true,
      .describesRows = true,
  };
}

}  // namespace

// The base constructor starts the first scan, so it is already running before the object name is
// set.
SmartCleanView::SmartCleanView(const app::ScreenServices& services, app::AppNavigator& navigator, QWidget* parent)
    : JunkCleanScreen(services, navigator, smartClean(services), parent) {
  setObjectName(QStringLiteral("smartCleanView"));
}

}  // namespace morvantide::ui
