/*
 * Checks the pure text helpers behind the menu-bar panel. metricRows turns a health snapshot into
 * labelled percent rows, quickCleanOutcome phrases the bytes a quick clean moved, and actionStates
 * maps the scan and clean flags plus the junk figure to button titles and enabled flags. Each test
 * feeds values in directly and compares the whole result, with no widgets or threads involved.
 */
#include "app/menu_bar_monitor_texts.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace morvantide::app {
namespace {

// The percent is cut, not rounded: 0.999 gives "99%" and 0.0049 gives "0%". NaN and infinity give
// an em dash instead of a number. Every field takes the same fraction, so all four rows must carry
// the same text.
TEST(MenuBarMonitorTexts, MetricRowsTruncateThePercentAndShowADashForWhatIsNoNumber) {
  struct Case {
    double fraction;
    const char* shown;
  };
  const std::vector<Case> cases{
      {0.999, "99%"}, {1.0, "100%"}, {0.5, "50%"}, {0.0, "0%"}, {0.0049, "0%"},
      {std::nan(""), "\u2014"}, {std::numeric_limits<double>::infinity(), "\u2014"},
  };
  for (const auto& c : cases) {
    services::SystemHealthSnapshot snapshot;
    snapshot.cpuUsageFraction = c.fraction;
    snapshot.memoryUsedFraction = c.fraction;
    snapshot.storageUsedFraction = c.fraction;
    snapshot.batteryFraction = c.fraction;
    const QString shown = QString::fromUtf8(c.shown);
    // Streaming the fraction names the failing case in the test output.
    EXPECT_EQ(metricRows(snapshot), (std::vector<MetricRow>{{"CPU", shown},
                                                            {"Memory", shown},
                                                            {"Storage", shown},
                                                            {"Battery", shown}}))
        << c.fraction;
  }
}

TEST(MenuBarMonitorTexts, TheBatteryRowIsThereOnlyWithABatteryReading) {
  services::SystemHealthSnapshot snapshot;
  snapshot.cpuUsageFraction = 0.12;
  snapshot.memoryUsedFraction = 0.345;
  snapshot.storageUsedFraction = 0.6;
  // With no battery reading there are three rows. 0.345 shows as "34%", cut again rather than
  // rounded.
  EXPECT_EQ(metricRows(snapshot), (std::vector<MetricRow>{{"CPU", "12%"}, {"Memory", "34%"}, {"Storage", "60%"}}));
  // A battery of 0.0 is still a reading, so the fourth row appears even at zero.
  snapshot.batteryFraction = 0.0;
  ASSERT_EQ(metricRows(snapshot).size(), 4u);
  EXPECT_EQ(metricRows(snapshot).back(), (MetricRow{"Battery", "0%"}));
}

TEST(MenuBarMonitorTexts, TheOutcomeOfAQuickClean) {
  EXPECT_EQ(quickCleanOutcome(0), "Nothing to clean right now.");
  EXPECT_EQ(quickCleanOutcome(-5), "Nothing to clean right now.");
  EXPECT_EQ(quickCleanOutcome(1), "Moved 1 byte to Trash.");
  EXPECT_EQ(quickCleanOutcome(2048), "Moved 2 KB to Trash.");
  // Units step by 1000: 1,500,000,000 gives 1.5 GB, where 1024 steps would give about 1.4.
  EXPECT_EQ(quickCleanOutcome(1'500'000'000), "Moved 1.5 GB to Trash.");
}

TEST(MenuBarMonitorTexts, TheTwoOperationsAreBusyEachOnItsOwnAndTheQuickCleanNeedsJunk) {
  struct Case {
    bool scanning;
    bool cleaning;
    std::int64_t junk;
    ActionStates states;
  };
  const QString run = QStringLiteral("Run Smart Scan"), scanning = QStringLiteral("Scanning\u2026");
  const QString clean = QStringLiteral("Quick Clean Junk"), cleaning = QStringLiteral("Cleaning\u2026");
  // Each entry is smart-scan title, smart-scan enabled, clean title, clean enabled. Scanning
  // disables only the scan button. Cleaning or zero junk disables only the clean button.
  const std::vector<Case> cases{
      {false, false, 0, {run, true, clean, false}},
      {false, false, 1, {run, true, clean, true}},
      {true, false, 1, {scanning, false, clean, true}},
      {false, true, 1, {run, true, cleaning, false}},
      {true, true, 0, {scanning, false, cleaning, false}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(actionStates(c.scanning, c.cleaning, c.junk), c.states) << c.scanning << c.cleaning << c.junk;
  }
}

}  // namespace
}  // namespace morvantide::app
