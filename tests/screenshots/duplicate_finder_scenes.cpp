// The Duplicate Finder on the fixture home: its groups with Smart Select's proposal, then the
// list after moving all but one of the proposed copies.
#include <QCheckBox>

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
                        registerScene("duplicate-finder-after-move", afterPartialMove, SceneEffect::changesHome);

}  // namespace
}  // namespace morvantide::screenshots
