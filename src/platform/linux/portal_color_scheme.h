#pragma once

#include <QString>
#include <QVariant>

#include <memory>
#include <string>

#include "platform/color_scheme_source.h"

namespace morvantide::platform {

// The colour preference of the desktop's settings portal (org.freedesktop.portal.Settings on the
// session bus, the key "color-scheme" of "org.freedesktop.appearance": 0 no preference, 1 dark,
// 2 light), which GNOME, KDE and other desktops keep. Read with a call that is not waited for and
// followed through the portal's SettingChanged signal; a bus or portal that does not answer
// leaves the preference unknown.
class PortalColorScheme final : public ColorSchemeSource {
 public:
  // `busAddress` is the bus to ask: empty for the session bus, else a D-Bus address (a test's
  // private bus).
  explicit PortalColorScheme(std::string busAddress = {});
  ~PortalColorScheme() override;

  void watch(Listener listener) override;

  // The preference a value of the portal's key stands for: the number, in as many variants as
  // the portal wraps it in. None for anything else.
  static std::optional<ColorScheme> fromPortalValue(const QVariant& value);

 private:
  class BusListener;  // hears the portal on the bus
  const std::string busAddress_;
  // The private bus's connection, once made.
  QString connectionName_;
  std::unique_ptr<BusListener> listener_;
};

}  // namespace morvantide::platform
