#include "app/menu_bar_monitor_texts.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace morvantide::app {
namespace {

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
  EXPECT_EQ(metricRows(snapshot), (std::vector<MetricRow>{{"CPU", "12%"}, {"Memory", "34%"}, {"Storage", "60%"}}));
  snapshot.batteryFraction = 0.0;
  ASSERT_EQ(metricRows(snapshot).size(), 4u);
  EXPECT_EQ(metricRows(snapshot).back(), (MetricRow{"Battery", "0%"}));
}

TEST(MenuBarMonitorTexts, TheOutcomeOfAQuickClean) {
  EXPECT_EQ(quickCleanOutcome(0), "Nothing to clean right now.");
  EXPECT_EQ(quickCleanOutcome(-5), "Nothing to clean right now.");
  EXPECT_EQ(quickCleanOutcome(1), "Moved 1 byte to Trash.");
  EXPECT_EQ(quickCleanOutcome(2048), "Moved 2 KB to Trash.");
  EXPECT_EQ(quickCleanOutcome(1'500'000'000), "Moved 1.5 GB to Trash.");
}

TEST(MenuBarMonitorTexts, AQuickCleanCanBeAskedForWithJunkAndNoCleanRunning) {
  EXPECT_FALSE(canQuickClean(0, false));
  EXPECT_TRUE(canQuickClean(1, false));
  EXPECT_FALSE(canQuickClean(1, true));
  EXPECT_FALSE(canQuickClean(0, true));
}

}  // namespace
}  // namespace morvantide::app
