/*
 * Tests VeskPalette's named colours, how it picks the appearance, and its text-legibility helpers.
 * Each colour is checked against fixed light and dark components under an appearance override.
 * contrastRatio is held to known WCAG figures, and legibleFill must reach the minimum text
 * contrast, keeping hue and saturation and moving lightness no further than needed. The appearance
 * follows the application palette's window colour unless an override is set, and the fixture
 * undoes both after each test.
 */
#include "app/kit/vesk_palette.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QPalette>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

namespace morvantide::app {
namespace {

// Expected components are fractions from 0 to 1, compared with QColor's float channels.
struct Rgb {
  double red, green, blue;
};

struct ColourCase {
  const char* name;
  std::function<QColor()> colour;
  Rgb light;
  Rgb dark;
};

// Each channel, alpha included, must lie within 1e-4 of the listed fraction.
void expectColour(const QColor& actual, const Rgb& expected, double alpha, const char* name) {
  EXPECT_NEAR(actual.redF(), expected.red, 1e-4) << name;
  EXPECT_NEAR(actual.greenF(), expected.green, 1e-4) << name;
  EXPECT_NEAR(actual.blueF(), expected.blue, 1e-4) << name;
  EXPECT_NEAR(actual.alphaF(), alpha, 1e-4) << name;
}

// The fixture's destructor clears the appearance override and puts back the palette captured at
// construction, so one test's changes do not leak into the next.
class VeskPaletteTest : public ::testing::Test {
 protected:
  ~VeskPaletteTest() override {
    VeskPalette::setAppearanceOverride(std::nullopt);
    QApplication::setPalette(original_);
  }
  // Captured when the fixture is built, before the test body changes anything.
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
  // Each row's accessor is read twice, once under each forced appearance.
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
  // The engine's palette enumeration maps onto the same accessor, so garnet is identical by either
  // route.
  EXPECT_EQ(VeskPalette::color(engine::PaletteColor::garnet), VeskPalette::garnet());
}

// The accents that text is drawn on: the sidebar's selection, filled buttons, badges.
const std::vector<std::pair<const char*, QColor (*)()>> kAccents{
    {"gold", VeskPalette::gold},       {"emerald", VeskPalette::emerald}, {"sapphire", VeskPalette::sapphire},
    {"amethyst", VeskPalette::amethyst}, {"garnet", VeskPalette::garnet},   {"amber", VeskPalette::amber},
    {"slate", VeskPalette::slate},
};

TEST_F(VeskPaletteTest, TextOnEveryAccentReadsWellInBothAppearancesWithTheHueKept) {
  // The WCAG figures of known pairs: black on white, white on itself, the dark gold under white.
  EXPECT_NEAR(VeskPalette::contrastRatio(Qt::black, Qt::white), 21.0, 1e-9);
  EXPECT_NEAR(VeskPalette::contrastRatio(Qt::white, Qt::white), 1.0, 1e-9);
  EXPECT_NEAR(VeskPalette::contrastRatio(QColor::fromRgbF(1.0f, 0.62f, 0.2f), Qt::white), 2.06, 0.01);

  for (const auto appearance : {Appearance::light, Appearance::dark}) {
    VeskPalette::setAppearanceOverride(appearance);
    for (const auto& [name, accent] : kAccents) {
      SCOPED_TRACE(std::string(name) + (appearance == Appearance::dark ? " (dark)" : " (light)"));
      const QColor colour = accent();
      const QColor fill = VeskPalette::legibleFill(colour);
      // Whatever the accent, the fill and the text colour chosen for it must reach the minimum
      // contrast.
      EXPECT_GE(VeskPalette::contrastRatio(fill, VeskPalette::textOn(fill)), VeskPalette::minimumTextContrast);
      EXPECT_NEAR(fill.toHsl().hslHueF(), colour.toHsl().hslHueF(), 0.005);
      EXPECT_NEAR(fill.toHsl().hslSaturationF(), colour.toHsl().hslSaturationF(), 0.01);
      const double moved = fill.toHsl().lightnessF() - colour.toHsl().lightnessF();
      // An accent counts as readable as it is if white or the dark text colour 28, 28, 30 already
      // reaches the minimum on it; legibleFill must then return it unchanged.
      const bool readableAsItIs =
          std::max(VeskPalette::contrastRatio(colour, Qt::white), VeskPalette::contrastRatio(colour, QColor(28, 28, 30))) >=
          VeskPalette::minimumTextContrast;
      if (readableAsItIs) {
        EXPECT_EQ(fill, colour);
      } else {
        // Only as far as legibility needs: half a percent of lightness less would not do.
        const double lessMoved = moved - std::copysign(0.005, moved);
        const QColor less = QColor::fromHslF(colour.toHsl().hslHueF(), colour.toHsl().hslSaturationF(),
                                             static_cast<float>(colour.toHsl().lightnessF() + lessMoved))
                                .toRgb();
        EXPECT_LT(VeskPalette::contrastRatio(less, VeskPalette::textOn(less)), VeskPalette::minimumTextContrast);
        // No accent's lightness may move by 0.1 or more.
        EXPECT_LT(std::abs(moved), 0.1);
      }
    }
  }
}

TEST_F(VeskPaletteTest, TheAppearanceFollowsTheApplicationPaletteWindowColour) {
  QPalette dark = original_;
  dark.setColor(QPalette::Window, QColor(40, 40, 44));
  // A window colour of 40, 40, 44 is dark, and with no override set the palette decides the
  // appearance.
  QApplication::setPalette(dark);
  EXPECT_EQ(VeskPalette::appearance(), Appearance::dark);
  // With no override, gold returns its dark components.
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
