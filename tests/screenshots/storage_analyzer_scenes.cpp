// The Storage Analyzer with its measurement done, in both modes, and a folder's size history.
#include <QAbstractButton>
#include <QDialog>

#include "screenshots/scene_tour.h"

namespace morvantide::screenshots {
namespace {

// Shows a fresh analyzer and waits for its measurement to end.
bool showMeasured(Tour& tour) {
  tour.show(app::SidebarSection::storageAnalyzer);
  return tour.waitFor(QStringLiteral("results"), 60000);
}

bool spaceMap(Tour& tour) {
  if (!showMeasured(tour)) return false;
  return tour.capture(QStringLiteral("storage-analyzer-space-map"));
}

bool list(Tour& tour) {
  if (!showMeasured(tour) || !tour.click(QStringLiteral("listMode"))) return false;
  return tour.capture(QStringLiteral("storage-analyzer-list"));
}

bool trend(Tour& tour) {
  if (!showMeasured(tour) || !tour.click(QStringLiteral("listMode"))) return false;
  // The first row is the largest folder, Videos, whose history the fixture holds.
  if (!tour.click(QStringLiteral("trendButton")) || !tour.waitFor(QStringLiteral("trendChart"))) return false;
  tour.settle(300);
  auto* sheet = tour.find<QDialog>(QStringLiteral("folderTrend"));
  const bool ok = tour.capture(QStringLiteral("storage-analyzer-trend"), sheet);
  if (sheet != nullptr) sheet->close();
  return ok;
}

const bool registeredSpaceMap = registerScene("storage-analyzer-space-map", spaceMap);
const bool registeredList = registerScene("storage-analyzer-list", list);
const bool registeredTrend = registerScene("storage-analyzer-trend", trend);

}  // namespace
}  // namespace morvantide::screenshots
