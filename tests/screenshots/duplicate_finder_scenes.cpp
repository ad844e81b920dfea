// The Duplicate Finder on the fixture home: its groups with Smart Select's proposal, the search
// stopped at its limit of groups, then the list after moving all but one of the proposed copies.
#include <QCheckBox>

#include <filesystem>
#include <fstream>
#include <string>

#include "app/app_services.h"
#include "ui/storage/duplicate_finder_view.h"

#include "screenshots/scene_tour.h"

namespace morvantide::screenshots {
namespace {

bool showResults(Tour& tour) {
  tour.show(app::SidebarSection::duplicateFinder);
  return tour.waitFor(QStringLiteral("duplicateList"));
}

bool results(Tour& tour) {
  return showResults(tour) && tour.capture(QStringLiteral("duplicate-finder-results"));
}

// A search that stops at its limit: a folder of pairs of small files, one length for each pair and
// more pairs than the limit, made for the picture and removed after it.
bool stoppedAtLimit(Tour& tour) {
  const auto folder = tour.app().services().environment().homeDirectory() / "Documents/Exports";
  const int pairs = static_cast<int>(ui::DuplicateFinderView::maxGroups) + 40;
  for (const char* copy : {"a", "b"}) {
    std::filesystem::create_directories(folder / copy);
    for (int i = 0; i < pairs; ++i) {
      std::ofstream(folder / copy / ("export-" + std::to_string(i) + ".csv")) << std::string(200 + i, 'x');
    }
  }
  tour.show(app::SidebarSection::duplicateFinder);
  const bool captured = tour.waitFor(QStringLiteral("stoppedAtLimitNote")) &&
                        tour.capture(QStringLiteral("duplicate-finder-stopped-at-limit"));
  std::filesystem::remove_all(folder);
  return captured;
}

bool afterPartialMove(Tour& tour) {
  if (!showResults(tour)) return false;
  // Keeps one proposed copy: its group stays with two files, the others go.
  auto* keep = tour.find<QCheckBox>(QStringLiteral("copyCheckBox"));
  if (keep == nullptr) return false;
  keep->setChecked(false);
  if (!tour.click(QStringLiteral("moveToTrashButton"))) return false;
  if (!tour.waitUntil([&] { return tour.find<QCheckBox>(QStringLiteral("copyCheckBox")) != nullptr &&
                                   !tour.find<QWidget>(QStringLiteral("moveToTrashButton"))->isEnabled(); },
                      QStringLiteral("the list after the move"))) {
    return false;
  }
  return tour.capture(QStringLiteral("duplicate-finder-after-move"));
}

const bool registered = registerScene("duplicate-finder-results", results) &&
                        registerScene("duplicate-finder-stopped-at-limit", stoppedAtLimit) &&
                        registerScene("duplicate-finder-after-move", afterPartialMove, SceneEffect::changesHome);

}  // namespace
}  // namespace morvantide::screenshots
