/*
 * Tests the palette's named colours in light and dark appearances. Each is compared to a table of
 * expected components, within 1e-4 per channel and for alpha. The appearance comes from an
 * override when one is set, and otherwise from the application palette's window colour. The
 * fixture saves the application palette and restores it, along with clearing the override, so
 * neither leaks into later tests.
 */
#include "app/vesk_palette.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QPalette>

#include <functional>
#include <vector>

namespace morvantide::app {
namespace {

struct Rgb {
  double red, green, blue;
};

struct ColourCase {
  const char* name;
  std::function<QColor()> colour;
  Rgb light;
  Rgb dark;
};

// Channels are compared as fractions between 0 and 1, with the colour's name attached to any
// failure.
void expectColour(const QColor& actual, const Rgb& expected, double alpha, const char* name) {
  EXPECT_NEAR(actual.redF(), expected.red, 1e-4) << name;
  EXPECT_NEAR(actual.greenF(), expected.green, 1e-4) << name;
  EXPECT_NEAR(actual.blueF(), expected.blue, 1e-4) << name;
  EXPECT_NEAR(actual.alphaF(), alpha, 1e-4) << name;
}

class VeskPaletteTest : public ::testing::Test {
 protected:
  // Without this reset, the override and the palette set by one test would decide the appearance
  // in the next.
  ~VeskPaletteTest() override {
    VeskPalette::setAppearanceOverride(std::nullopt);
    QApplication::setPalette(original_);
  }
  // Captured at construction, before any test changes the application palette.
  QPalette original_ = QApplication::palette();
};

TEST_F(VeskPaletteTest, EveryColourHasItsLightAndItsDarkComponents) {
  const std::vector<ColourCase> cases{
      {"gold", VeskPalette::gold, {0.8, 0.42, 0.05}, {1.0, 0.62, 0.2}},
      {"emerald", VeskPalette::emerald, {0.13, 0.4, 0.32}, {0.3, 0.62, 0.52}},
      {"sapphire", VeskPalette::sapphire, {0.16, 0.27, 0.46}, {0.38, 0.55, 0.78}},
      {"amethyst", VeskPalette::amethyst, {0.36, 0.26, 0.46}, {0.58, 0.46, 0.72}},
      {"garnet", VeskPalette::garnet, {0.47, 0.18, 0.24}, {0.74, 0.36, 0.42}},
      {"amber", VeskPalette::amber, {0.55, 0.36, 0.08}, {0.8, 0.58, 0.24}},
      {"slate", VeskPalette::slate, {0.24, 0.3, 0.33}, {0.55, 0.62, 0.66}},
      {"appBackground", VeskPalette::appBackground, {0.97, 0.96, 0.95}, {0.07, 0.07, 0.08}},
      {"iconGradientStops[0]", [] { return VeskPalette::iconGradientStops()[0]; }, {0.78, 0.3, 0.02}, {0.91, 0.35, 0.05}},
      {"iconGradientStops[1]", [] { return VeskPalette::iconGradientStops()[1]; }, {0.85, 0.6, 0.05}, {1.0, 0.84, 0.2}},
  };
  // The override is set before each call because the colour is read at call time for the current
  // appearance.
  for (const auto& row : cases) {
    VeskPalette::setAppearanceOverride(Appearance::light);
    expectColour(row.colour(), row.light, 1.0, row.name);
    VeskPalette::setAppearanceOverride(Appearance::dark);
    expectColour(row.colour(), row.dark, 1.0, row.name);
  }
  // The card border is gold at 16 % in both appearances.
  expectColour(VeskPalette::cardBorder(), {1.0, 0.62, 0.2}, 0.16, "cardBorder");
  VeskPalette::setAppearanceOverride(Appearance::light);
  expectColour(VeskPalette::cardBorder(), {0.8, 0.42, 0.05}, 0.16, "cardBorder");
  // Looking a colour up through the engine's enum gives the same value as its named accessor.
  EXPECT_EQ(VeskPalette::color(engine::PaletteColor::garnet), VeskPalette::garnet());
}

TEST_F(VeskPaletteTest, TheAppearanceFollowsTheApplicationPaletteWindowColour) {
  QPalette dark = original_;
  // A dark window colour, with no override, makes the appearance dark.
  dark.setColor(QPalette::Window, QColor(40, 40, 44));
  QApplication::setPalette(dark);
  EXPECT_EQ(VeskPalette::appearance(), Appearance::dark);
  expectColour(VeskPalette::gold(), {1.0, 0.62, 0.2}, 1.0, "gold");

  QPalette light = original_;
  light.setColor(QPalette::Window, QColor(239, 239, 239));
  QApplication::setPalette(light);
  EXPECT_EQ(VeskPalette::appearance(), Appearance::light);
  // An override wins over the palette.
  VeskPalette::setAppearanceOverride(Appearance::dark);
  EXPECT_EQ(VeskPalette::appearance(), Appearance::dark);
}

}  // namespace
}  // namespace morvantide::app
