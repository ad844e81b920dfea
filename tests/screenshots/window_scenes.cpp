// The window itself: a section with the way back to the Dashboard in the sidebar's header, and
// back on the Dashboard through it.
#include "screenshots/scene_tour.h"

namespace morvantide::screenshots {
namespace {

bool backToDashboard(Tour& tour) {
  tour.show(app::SidebarSection::settings);
  if (!tour.capture(QStringLiteral("window-section")) || !tour.click(QStringLiteral("backToDashboardButton"))) {
    return false;
  }
  if (!tour.waitUntil([&] { return tour.window().shownSection() == app::SidebarSection::dashboard; },
                      QStringLiteral("the Dashboard"), 5000)) {
    return false;
  }
  return tour.capture(QStringLiteral("window"));
}

const bool registered = registerScene("window", backToDashboard);

}  // namespace
}  // namespace morvantide::screenshots
