// The window when the desktop is switched to dark through its settings portal, with no GTK theme
// or other platform theme to tell the toolkit: the application follows the portal by itself.
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVariant>

#include "app/kit/vesk_palette.h"
#include "screenshots/scene_tour.h"

namespace morvantide::screenshots {
namespace {

// What the settings portal announces when the user picks a colour scheme: 0 none, 1 dark, 2 light.
void announceColorScheme(uint scheme) {
  auto bus = QDBusConnection::connectToBus(QDBusConnection::SessionBus, QStringLiteral("tour-settings-portal"));
  auto signal = QDBusMessage::createSignal(QStringLiteral("/org/freedesktop/portal/desktop"),
                                           QStringLiteral("org.freedesktop.portal.Settings"),
                                           QStringLiteral("SettingChanged"));
  signal << QStringLiteral("org.freedesktop.appearance") << QStringLiteral("color-scheme")
         << QVariant::fromValue(QDBusVariant(QVariant::fromValue(scheme)));
  bus.send(signal);
}

bool desktopDark(Tour& tour) {
  tour.show(app::SidebarSection::dashboard);
  announceColorScheme(1);
  if (!tour.waitUntil([] { return app::VeskPalette::appearance() == app::Appearance::dark; },
                      QStringLiteral("the dark appearance"), 5000)) {
    return false;
  }
  tour.settle();
  const bool taken = tour.captureAsIs(QStringLiteral("desktop-dark"));
  announceColorScheme(0);
  tour.waitUntil([] { return app::VeskPalette::appearance() == app::Appearance::light; },
                 QStringLiteral("the toolkit's palette again"), 5000);
  return taken;
}

const bool registered = registerScene("desktop-dark", desktopDark);

}  // namespace
}  // namespace morvantide::screenshots
