// The Large File Finder with its results, a row ticked, and after moving it to the Trash.
#include "screenshots/scene_tour.h"

namespace morvantide::screenshots {
namespace {

// Shows a fresh screen, waits for its scan to end and ticks the first row.
bool showTicked(Tour& tour) {
  tour.show(app::SidebarSection::largeFileFinder);
  return tour.waitFor(QStringLiteral("largeFileList"), 60000) && tour.click(QStringLiteral("fileToggle"));
}

bool results(Tour& tour) {
  return showTicked(tour) && tour.capture(QStringLiteral("large-file-finder"));
}

bool moved(Tour& tour) {
  if (!showTicked(tour)) return false;
  auto* list = tour.find(QStringLiteral("largeFileList"));
  const auto rows = [list] { return list->findChildren<QWidget*>(QStringLiteral("largeFileRow")).size(); };
  const auto before = rows();
  if (!tour.click(QStringLiteral("moveToTrashButton")) ||
      !tour.waitUntil([&] { return rows() == before - 1; }, QStringLiteral("the moved row to leave"))) {
    return false;
  }
  return tour.capture(QStringLiteral("large-file-finder-moved"));
}

const bool registeredResults = registerScene("large-file-finder", results);
const bool registeredMoved = registerScene("large-file-finder-moved", moved, SceneEffect::changesHome);

}  // namespace
}  // namespace morvantide::screenshots
