/*
 * Sets up the Deep Clean screen by filling a JunkCleanScreen Variant: its texts, the history
 * source name, a scan that adds the developer caches and always forces a refresh, and Smart Clean
 * as the first suggestion.
 */
#include "ui/cleaning/deep_clean_view.h"

#include "app/kit/vesk_palette.h"
#include "ui/cleaning/cleaning_screen_texts.h"

namespace morvantide::ui {
namespace {

// Designated initializers must follow the Variant's declaration order; fields left out keep their
// defaults.
JunkCleanScreen::Variant deepClean(const app::ScreenServices& services) {
  return {
      .title = QStringLiteral("Deep Clean"),
      .scanningText = QStringLiteral("Scanning developer and package-manager caches\u2026"),
      .scanningAccessibleName = {},
      .emptyText = QStringLiteral("No significant developer caches found."),
      .subtitle =
          [](const std::vector<engine::ElsewhereFolder>&) {
            return cleaning_texts::fixed(
                "Homebrew, Yarn, CocoaPods, Gradle, Swift Package, Xcode Simulator, Android, VS Code, and Cursor "
                "caches.");
          },
      .source = std::string(DeepCleanView::historySource),
      // Every scan is fresh; "Rescan" is the same scan.
      .scan =
          [&coordinator = services.scanCoordinator](bool, std::stop_token stop) {
            auto items =
                coordinator.junkScan({.includeSystemWide = false, .includeDeep = true, .forceRefresh = true}, {}, stop);
            // The stop token is read after the scan returns, so a stop during the scan marks the
            // outcome as stopped.
            return JunkCleanScreen::ScanOutcome{std::move(items), stop.stop_requested()};
          },
      .cleansSystemWide = [] { return false; },
      .firstSuggestion = {QStringLiteral("Run Smart Clean"),
                          QStringLiteral("Check caches and logs in your home folder"), "wand.and.stars",
                          app::VeskPalette::gold, app::SidebarSection::smartClean,
                          QStringLiteral("whatsNextSmartClean")},
  };
}

}  // namespace

DeepCleanView::DeepCleanView(const app::ScreenServices& services, app::AppNavigator& navigator, QWidget* parent)
    : JunkCleanScreen(services, navigator, deepClean(services), parent) {
  setObjectName(QStringLiteral("deepCleanView"));
}

}  // namespace morvantide::ui
