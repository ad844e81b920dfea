/*
 * These tests check that the application palette follows the desktop's colour scheme as read from
 * the freedesktop settings portal. Each palette test runs on a private D-Bus daemon, on which a
 * stub object answers the portal's Read calls and the test sends SettingChanged signals.
 * followColorScheme turns a scheme, or none, into the application palette. VeskPalette::appearance
 * reports the result, and TearDown resets it for the next test. The last test decodes raw portal
 * values.
 */
#include "app/kit/desktop_palette.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QDBusVirtualObject>

#include <atomic>
#include <memory>
#include <optional>
#include <vector>

#include "app/app.h"
#include "app/kit/vesk_palette.h"
#include "platform/linux/portal_color_scheme.h"
#include "support/app_fixture.h"
#include "support/private_bus.h"

namespace morvantide::app {
namespace {

using platform::ColorScheme;
using platform::PortalColorScheme;

// The portal's well-known bus name, object path, and settings interface.
const QString kPortal = QStringLiteral("org.freedesktop.portal.Desktop");
const QString kPath = QStringLiteral("/org/freedesktop/portal/desktop");
const QString kSettings = QStringLiteral("org.freedesktop.portal.Settings");

// A stand-in for the desktop's settings portal: answers Read of the colour scheme as the portal
// does, the number in a variant inside the reply's variant.
class StubSettingsPortal final : public QDBusVirtualObject {
 public:
  explicit StubSettingsPortal(uint scheme) : scheme_(scheme) {}

  QString introspect(const QString&) const override { return {}; }

  // Returning false leaves every other interface and member unhandled.
  bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override {
    if (message.interface() != kSettings || message.member() != QLatin1String("Read")) return false;
    // Any other namespace or key gets a NotFound error.
    if (message.arguments() != QVariantList{QStringLiteral("org.freedesktop.appearance"), QStringLiteral("color-scheme")}) {
      connection.send(message.createErrorReply(QStringLiteral("org.freedesktop.portal.Error.NotFound"), {}));
      return true;
    }
    // The scheme is a variant nested inside the reply's variant, two levels deep in all.
    const QVariant inner = QVariant::fromValue(QDBusVariant(QVariant::fromValue(scheme_.load())));
    connection.send(message.createReply(QVariant::fromValue(QDBusVariant(inner))));
    return true;
  }

 private:
  // Read with load when a reply is built.
  std::atomic<uint> scheme_;
};

// The portal announcing a new value of `key` in `group` on its own connection.
void announce(const QString& group, const QString& key, uint value) {
  auto signal = QDBusMessage::createSignal(kPath, kSettings, QStringLiteral("SettingChanged"));
  signal << group << key << QVariant::fromValue(QDBusVariant(QVariant::fromValue(value)));
  // Sent on the connection named "stub-" plus the portal's name, not the default connection.
  QDBusConnection(QStringLiteral("stub-") + kPortal).send(signal);
}

// A window colour whose lightness is below one half counts as dark.
bool windowIsDark(const QWidget& widget) { return widget.palette().color(QPalette::Window).lightnessF() < 0.5; }

class DesktopPaletteTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Without a daemon the address is empty and the test is skipped rather than failed.
    if (bus_.address().empty()) GTEST_SKIP() << "dbus-daemon could not be started";
    ASSERT_EQ(VeskPalette::appearance(), Appearance::light) << "the toolkit's palette of the tests is light";
  }
  // The next test starts from the toolkit's palette again.
  void TearDown() override { followColorScheme(std::nullopt); }

  morvantide::testing::PrivateBus bus_;
  // Captured when the fixture is built, before the test changes anything. It is used to show the
  // toolkit's own palette has returned.
  const QPalette toolkit_ = QApplication::palette();
};

TEST_F(DesktopPaletteTest, AnOpenWindowFollowsThePortalFromDarkAtTheStartToLightAndBack) {
  // The stub answers 1, which fromPortalValue reads as dark.
  StubSettingsPortal portal(1);
  morvantide::testing::BusStub stub(bus_, portal, kPath, kPortal);
  ASSERT_TRUE(stub.registered());
  morvantide::testing::TempDir home;
  auto platform = morvantide::testing::fakePlatformServices(home.path(), {"morvantide"});
  platform.colorScheme = std::make_unique<PortalColorScheme>(bus_.address());
  // Each sidebar section gets an empty widget, so App can build its window without the real
  // screens.
  std::vector<ScreenRow> rows;
  for (const auto section : allCases<SidebarSection>()) {
    rows.push_back({section, [](const ScreenServices&, AppNavigator&) { return new QWidget; }});
  }
  App app(std::move(platform), rows);
  app.start();
  auto& window = *app.mainWindow();

  // Dark from the portal's first answer, though the toolkit's palette is light.
  ASSERT_TRUE(morvantide::testing::waitUntil([&] { return windowIsDark(window); }));
  EXPECT_EQ(VeskPalette::appearance(), Appearance::dark);
  EXPECT_EQ(QApplication::palette().color(QPalette::Window), darkPalette().color(QPalette::Window));

  // The user switches the desktop to light: the same window turns light.
  announce(QStringLiteral("org.freedesktop.appearance"), QStringLiteral("color-scheme"), 2);
  ASSERT_TRUE(morvantide::testing::waitUntil([&] { return !windowIsDark(window); }));
  EXPECT_EQ(VeskPalette::appearance(), Appearance::light);
  EXPECT_EQ(QApplication::palette(), toolkit_);

  // Another setting of the portal changes nothing.
  announce(QStringLiteral("org.gnome.desktop.interface"), QStringLiteral("color-scheme"), 1);
  announce(QStringLiteral("org.freedesktop.appearance"), QStringLiteral("accent-color"), 1);
  // There is no change to wait for, so pending events are run once before checking.
  morvantide::testing::processEvents();
  EXPECT_EQ(VeskPalette::appearance(), Appearance::light);

  // Dark again, then no preference: the toolkit's own palette comes back.
  announce(QStringLiteral("org.freedesktop.appearance"), QStringLiteral("color-scheme"), 1);
  ASSERT_TRUE(morvantide::testing::waitUntil([&] { return windowIsDark(window); }));
  // 0 means no preference, which must bring back the toolkit's palette, not a light palette of its
  // own.
  announce(QStringLiteral("org.freedesktop.appearance"), QStringLiteral("color-scheme"), 0);
  ASSERT_TRUE(morvantide::testing::waitUntil([&] { return !windowIsDark(window); }));
  EXPECT_EQ(QApplication::palette(), toolkit_);
  window.hide();
}

TEST_F(DesktopPaletteTest, WithoutAPortalOrABusThePaletteIsTheToolkits) {
  // A dark palette set for an earlier answer goes with the portal's silence.
  for (const std::string& address : {bus_.address(), std::string("unix:path=/nonexistent/bus")}) {
    SCOPED_TRACE(address);
    // Starts dark so the test can see the silent portal undo it.
    followColorScheme(ColorScheme::dark);
    ASSERT_EQ(VeskPalette::appearance(), Appearance::dark);
    PortalColorScheme source(address);
    std::vector<std::optional<ColorScheme>> answers;
    source.watch([&](std::optional<ColorScheme> scheme) {
      answers.push_back(scheme);
      followColorScheme(scheme);
    });
    ASSERT_TRUE(morvantide::testing::waitUntil([&] { return !answers.empty(); }));
    // The silent portal yields exactly one answer, and that answer is empty.
    EXPECT_EQ(answers, std::vector<std::optional<ColorScheme>>{std::nullopt});
    EXPECT_EQ(QApplication::palette(), toolkit_);
    EXPECT_EQ(VeskPalette::appearance(), Appearance::light);
  }
}

// Unsigned 0, 1 and 2 are read through zero, one or two variant layers. Out-of-range 3, a signed
// int, a string and an empty variant give no scheme.
TEST(PortalColorScheme, ReadsTheNumberInAsManyVariantsAsItComesIn) {
  const auto wrapped = [](const QVariant& value) { return QVariant::fromValue(QDBusVariant(value)); };
  const struct {
    QVariant value;
    std::optional<ColorScheme> scheme;
  } cases[] = {
      {QVariant::fromValue(0u), ColorScheme::noPreference},
      {wrapped(QVariant::fromValue(1u)), ColorScheme::dark},
      {wrapped(wrapped(QVariant::fromValue(2u))), ColorScheme::light},
      {QVariant::fromValue(3u), std::nullopt},
      {QVariant::fromValue(1), std::nullopt},
      {QVariant(QStringLiteral("dark")), std::nullopt},
      {QVariant(), std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(PortalColorScheme::fromPortalValue(c.value), c.scheme) << c.value.typeName();
}

}  // namespace
}  // namespace morvantide::app
