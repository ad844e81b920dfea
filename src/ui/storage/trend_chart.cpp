/*
 * Finds the chart module's entry point and casts it to MakeTrendChart: openTrendChartModule
 * searches the program's usual module places, passing a text to report on failure;
 * openTrendChartModuleFrom searches one folder only.
 */
#include "ui/storage/trend_chart.h"

#include "app/program_module.h"

namespace morvantide::ui {
namespace {

constexpr char kModule[] = "morvantide-charts";

}  // namespace

MakeTrendChart openTrendChartModule() {
  return reinterpret_cast<MakeTrendChart>(
      app::moduleEntry(kModule, kMakeTrendChartSymbol, "no folder's size history can be charted"));
}

MakeTrendChart openTrendChartModuleFrom(const QString& moduleFolder) {
  return reinterpret_cast<MakeTrendChart>(app::moduleEntryFrom(moduleFolder, kModule, kMakeTrendChartSymbol));
}

}  // namespace morvantide::ui
