// Every section once, as it shows when chosen: NN-section-name, in the sidebar's order.
#include "app/kit/text_formats.h"
#include "screenshots/scene_tour.h"

namespace morvantide::screenshots {
namespace {

bool everySection(Tour& tour) {
  bool ok = true;
  int index = 0;
  for (const auto section : allCases<app::SidebarSection>()) {
    tour.show(section);
    QString name = app::toQString(app::id(section)).toLower();
    name.replace(QLatin1Char(' '), QLatin1Char('-'));
    ok = tour.capture(QStringLiteral("%1-%2").arg(index++, 2, 10, QLatin1Char('0')).arg(name)) && ok;
  }
  return ok;
}

const bool registered = registerScene("sections", everySection);

}  // namespace
}  // namespace morvantide::screenshots
