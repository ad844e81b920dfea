/*
 * Tests the folder trend sheet and the curve smoothing behind its chart. Each sheet case moves the
 * fixture clock back to record sizes of the home Movies folder into the storage history, then
 * restores the clock. It then opens a FolderTrendView on a throwaway parent, waits until it
 * reports loaded, and checks whether a chart or a text label appeared. The module test hands the
 * sheet a loader pointed at a folder with or without the installed charts module. The last test
 * checks TrendCurve::smoothed on fixed points.
 */
#include "ui/storage/folder_trend_view.h"

#include <gtest/gtest.h>

#include <QAreaSeries>
#include <QChart>
#include <QChartView>
#include <QLabel>
#include <QLineSeries>
#include <QValueAxis>

#include "app/program_module.h"
#include "support/app_fixture.h"
#include "support/install_component.h"
#include "support/temp_dir.h"
#include "ui/storage/trend_curve.h"

namespace morvantide::ui {
namespace {

using namespace std::chrono_literals;
using morvantide::testing::processEvents;
using morvantide::testing::waitUntil;

// One sheet scenario: its SCOPED_TRACE label, the Movies measurements to record, and the values
// the chart should plot.
struct TrendCase {
  const char* what;
  // The days before now at which Movies was measured, with its size then.
  std::vector<std::pair<int, std::int64_t>> measured;
  // The sizes plotted, in gigabytes, oldest first; none: the not-enough-history text.
  std::vector<double> plotted;
};

TEST(FolderTrendView, ChartsTwoOrMoreMeasurementsOfTheLastMonthInDecimalGigabytes) {
  // Sizes are divided by 10^9, so 2'500'000'000 bytes plots as 2.5. Measurements 40 or 45 days
  // back fall outside the month. That leaves "older ones left out" with 1.25 and 2.5, and "only
  // one within the month" with a single point, which gets the text.
  const std::vector<TrendCase> cases{
      {"no measurement", {}, {}},
      {"one measurement", {{0, 2'500'000'000}}, {}},
      {"only one within the month", {{40, 900'000'000}, {1, 2'500'000'000}}, {}},
      {"two measurements", {{3, 1'000'000'000}, {0, 2'500'000'000}}, {1.0, 2.5}},
      {"older ones left out", {{45, 100'000'000}, {12, 1'250'000'000}, {2, 2'500'000'000}}, {1.25, 2.5}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    morvantide::testing::AppFixture fixture;
    auto& environment = fixture.environment();
    const auto now = environment.now();
    for (const auto& [daysAgo, bytes] : c.measured) {
      // Moving the clock back makes recordSnapshot stamp the measurement daysAgo days before now;
      // 3 gives now minus 72 hours.
      environment.setNow(now - 24h * daysAgo);
      engine::StorageScanner::TopLevelFolders measured;
      measured.folders.emplace_back(fixture.home().path() / "Movies", bytes);
      fixture.screenServices().storageHistory.recordSnapshot(measured);
    }
    // The clock goes back to now before the sheet opens, so the month it looks at ends at the
    // original time.
    environment.setNow(now);

    QWidget screen;
    auto* sheet = new FolderTrendView(fixture.screenServices(), "Movies", &screen);
    sheet->open();
    // isLoaded is polled rather than read once right after open().
    ASSERT_TRUE(waitUntil([&] { return sheet->isLoaded(); }));
    // Pending events run so sizes and visibility are settled before they are checked.
    processEvents();
    EXPECT_EQ(sheet->width(), FolderTrendView::sheetWidth);
    EXPECT_EQ(sheet->findChild<QLabel*>(QStringLiteral("trendTitle"))->text(), QStringLiteral("Movies"));

    auto* chart = sheet->findChild<QChartView*>(QStringLiteral("trendChart"));
    auto* text = sheet->findChild<QLabel*>(QStringLiteral("notEnoughHistory"));
    // An empty expectation means no chart at all, only the text label.
    if (c.plotted.empty()) {
      EXPECT_EQ(chart, nullptr);
      ASSERT_NE(text, nullptr);
      EXPECT_TRUE(text->isVisible());
      EXPECT_EQ(text->text(), QStringLiteral("Not enough history yet — check back after Morvantide has been opened "
                                             "on a few different days."));
      continue;
    }
    EXPECT_EQ(text, nullptr);
    ASSERT_NE(chart, nullptr);
    EXPECT_TRUE(chart->isVisible());
    EXPECT_EQ(chart->height(), 200);
    auto* area = chart->chart()->findChild<QAreaSeries*>(QStringLiteral("trendArea"));
    ASSERT_NE(area, nullptr);
    std::vector<double> sizes;
    for (const auto& point : area->upperSeries()->points()) sizes.push_back(point.y());
    EXPECT_EQ(sizes, c.plotted);
    auto* line = chart->chart()->findChild<QLineSeries*>(QStringLiteral("trendLine"));
    ASSERT_NE(line, nullptr);
    // The line and the filled area must start and end at the same points.
    EXPECT_EQ(line->points().front(), area->upperSeries()->points().front());
    EXPECT_EQ(line->points().back(), area->upperSeries()->points().back());
    auto* axis = chart->chart()->findChild<QValueAxis*>(QStringLiteral("trendSizeAxis"));
    ASSERT_NE(axis, nullptr);
    EXPECT_EQ(axis->titleText(), QStringLiteral("GB"));
    // The size axis starts at or below zero and reaches at least the newest size.
    EXPECT_LE(axis->min(), 0);
    EXPECT_GE(axis->max(), c.plotted.back());
  }
}

TEST(FolderTrendView, DrawsThroughTheChartModuleBesideAnInstalledProgramAndSaysSoWhereItIsMissing) {
  // The prefix given at install, not the configured one, as `cmake --install build --prefix
  // ~/.local` does: the program finds the module from its own folder.
  morvantide::testing::TempDir prefix;
  // Only the charts component is installed, under the temporary prefix.
  ASSERT_EQ(morvantide::testing::installComponent("charts", prefix.path()), "");
  const QString installed =
      app::installedModuleFolder(QString::fromStdString(prefix / MORVANTIDE_INSTALL_BINDIR));
  // A program installed without its modules, under a prefix of its own.
  morvantide::testing::TempDir bare;
  // Nothing is installed under this prefix, so its module folder holds no chart module.
  const QString missing = app::installedModuleFolder(QString::fromStdString(bare / MORVANTIDE_INSTALL_BINDIR));

  for (const bool moduleThere : {true, false}) {
    SCOPED_TRACE(moduleThere ? "module installed" : "module missing");
    morvantide::testing::AppFixture fixture;
    auto& environment = fixture.environment();
    const auto now = environment.now();
    for (const int daysAgo : {2, 0}) {
      environment.setNow(now - 24h * daysAgo);
      engine::StorageScanner::TopLevelFolders measured;
      measured.folders.emplace_back(fixture.home().path() / "Movies", 1'000'000'000);
      fixture.screenServices().storageHistory.recordSnapshot(measured);
    }
    environment.setNow(now);

    QWidget screen;
    auto* sheet = new FolderTrendView(fixture.screenServices(), "Movies", &screen,
                                      [&] { return openTrendChartModuleFrom(moduleThere ? installed : missing); });
    sheet->open();
    ASSERT_TRUE(waitUntil([&] { return sheet->isLoaded(); }));
    processEvents();
    auto* chart = sheet->findChild<QChartView*>(QStringLiteral("trendChart"));
    auto* text = sheet->findChild<QLabel*>(QStringLiteral("chartModuleMissing"));
    if (moduleThere) {
      ASSERT_NE(chart, nullptr);
      EXPECT_TRUE(chart->isVisible());
      // Measurements two days ago and today give two plotted points.
      EXPECT_EQ(chart->chart()->findChild<QAreaSeries*>(QStringLiteral("trendArea"))->upperSeries()->count(), 2);
      EXPECT_EQ(text, nullptr);
    } else {
      EXPECT_EQ(chart, nullptr);
      ASSERT_NE(text, nullptr);
      EXPECT_TRUE(text->isVisible());
      EXPECT_TRUE(text->text().contains(QStringLiteral("morvantide-charts"))) << text->text().toStdString();
    }
  }
}

TEST(TrendCurve, PassesThroughEveryPointAndNeverRunsBackInTime) {
  const std::vector<QList<QPointF>> cases{
      {{0, 1}, {10, 3}},
      {{0, 1}, {1, 5}, {2, 2}, {3, 2}},
      // Measurements a day apart, then weeks apart.
      {{0, 0.1}, {1, 0.1}, {30, 0.4}, {31, 0.1}},
  };
  for (const auto& points : cases) {
    // Asks for 16 samples per gap between neighbouring points.
    const auto curve = TrendCurve::smoothed(points, 16);
    // Each gap yields 16 samples, plus the final point: 4 points give 3 * 16 + 1 = 49.
    ASSERT_EQ(curve.size(), (points.size() - 1) * 16 + 1);
    // Every 16th sample is exactly an input point.
    for (qsizetype i = 0; i < points.size(); ++i) EXPECT_EQ(curve[i * 16], points[i]);
    // x must not decrease, even where the spacing in the third case jumps from one day to 29 days.
    for (qsizetype i = 1; i < curve.size(); ++i) EXPECT_GE(curve[i].x(), curve[i - 1].x()) << i;
  }
  // Between two points the line is straight.
  for (const auto& point : TrendCurve::smoothed({{0, 1}, {10, 3}}, 8)) EXPECT_NEAR(point.y(), 1 + point.x() / 5, 1e-9);
}

}  // namespace
}  // namespace morvantide::ui
