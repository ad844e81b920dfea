// The window itself: back on the Dashboard through the toolbar's button.
#include "screenshots/scene_tour.h"

namespace morvantide::screenshots {
namespace {

bool backToDashboard(Tour& tour) {
  tour.show(app::SidebarSection::settings);
  if (!tour.click(QStringLiteral("backToDashboardButton"))) return false;
  if (!tour.waitUntil([&] { return tour.window().shownSection() == app::SidebarSection::dashboard; },
                      QStringLiteral("the Dashboard"), 5000)) {
    return false;
  }
  return tour.capture(QStringLiteral("window"));
}

const bool registered = registerScene("window", backToDashboard);

}  // namespace
}  // namespace morvantide::screenshots
