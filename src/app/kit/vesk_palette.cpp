/*
 * Keeps each named colour as a light and a dark RGB triple and picks one on every call from
 * appearance(), which prefers the override and otherwise reads the application palette's window
 * lightness. The rest is the text-legibility arithmetic: WCAG 2 luminance and contrast ratio,
 * textOn choosing white or near-black for a fill, and legibleFill nudging a fill's HSL lightness
 * until that text reaches minimumTextContrast. Results are opaque QColors built fresh on each
 * call, so nothing is cached between appearance changes.
 */
#include "app/kit/vesk_palette.h"

#include <QGuiApplication>
#include <QPalette>

#include <algorithm>
#include <atomic>
#include <cmath>

namespace morvantide::app::VeskPalette {
namespace {

// Components are fractions from 0 to 1, as QColor::fromRgbF takes them.
struct Triple {
  double red, green, blue;
};

struct Adaptive {
  Triple light;
  Triple dark;
};

// 0: follow the application palette, 1: light, 2: dark.
std::atomic<int> appearanceOverride{0};

// Alpha is always 1, so these colours meet contrastRatio's rule that both colours be opaque.
QColor resolve(const Adaptive& colour) {
  const auto& c = appearance() == Appearance::dark ? colour.dark : colour.light;
  return QColor::fromRgbF(static_cast<float>(c.red), static_cast<float>(c.green), static_cast<float>(c.blue), 1.0f);
}

constexpr Adaptive kGold{{0.8, 0.42, 0.05}, {1.0, 0.62, 0.2}};
constexpr Adaptive kEmerald{{0.13, 0.4, 0.32}, {0.3, 0.62, 0.52}};
constexpr Adaptive kSapphire{{0.16, 0.27, 0.46}, {0.38, 0.55, 0.78}};
constexpr Adaptive kAmethyst{{0.36, 0.26, 0.46}, {0.58, 0.46, 0.72}};
constexpr Adaptive kGarnet{{0.47, 0.18, 0.24}, {0.74, 0.36, 0.42}};
constexpr Adaptive kAmber{{0.55, 0.36, 0.08}, {0.8, 0.58, 0.24}};
constexpr Adaptive kSlate{{0.24, 0.3, 0.33}, {0.55, 0.62, 0.66}};
constexpr Adaptive kAppBackground{{0.97, 0.96, 0.95}, {0.07, 0.07, 0.08}};
constexpr Adaptive kIconGradientDeep{{0.78, 0.3, 0.02}, {0.91, 0.35, 0.05}};
constexpr Adaptive kIconGradientLight{{0.85, 0.6, 0.05}, {1.0, 0.84, 0.2}};

}  // namespace

Appearance appearance() {
  // The override is read atomically, so a store from one thread and a load from another do not
  // race.
  switch (appearanceOverride.load()) {
    case 1:
      return Appearance::light;
    case 2:
      return Appearance::dark;
    default:
      break;
  }
  // With no QGuiApplication there is no palette to read, so light is the answer.
  if (qGuiApp == nullptr) return Appearance::light;
  const auto window = QGuiApplication::palette().color(QPalette::Active, QPalette::Window);
  // Example: a window lightness of 0.07 gives dark; exactly 0.5 gives light.
  return window.lightnessF() < 0.5 ? Appearance::dark : Appearance::light;
}

void setAppearanceOverride(std::optional<Appearance> appearance) {
  // Encodes none as 0, light as 1 and dark as 2, the values the switch in appearance() decodes.
  appearanceOverride.store(!appearance ? 0 : *appearance == Appearance::light ? 1 : 2);
}

QColor gold() { return resolve(kGold); }
QColor emerald() { return resolve(kEmerald); }
QColor sapphire() { return resolve(kSapphire); }
QColor amethyst() { return resolve(kAmethyst); }
QColor garnet() { return resolve(kGarnet); }
QColor amber() { return resolve(kAmber); }
QColor slate() { return resolve(kSlate); }
QColor appBackground() { return resolve(kAppBackground); }

// Starts from gold(), so the border follows the current appearance as gold does.
QColor cardBorder() {
  auto colour = gold();
  colour.setAlphaF(0.16f);
  return colour;
}

std::array<QColor, 2> iconGradientStops() { return {resolve(kIconGradientDeep), resolve(kIconGradientLight)}; }

namespace {

// The relative luminance of WCAG 2: the linear-light sRGB components, weighted.
double luminance(const QColor& colour) {
  // The sRGB transfer curve: linear below 0.04045, otherwise a 2.4 power; for example 0.5 becomes
  // about 0.214.
  const auto linear = [](double c) { return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4); };
  return 0.2126 * linear(colour.redF()) + 0.7152 * linear(colour.greenF()) + 0.0722 * linear(colour.blueF());
}

// The dark text colour textOn can choose instead of white.
const QColor kNearBlack(28, 28, 30);

// The contrast of a fill with whichever text colour textOn would pick for it.
double textContrast(const QColor& fill) { return contrastRatio(fill, textOn(fill)); }

// `colour` with its HSL lightness set to `lightness` (0 to 1).
QColor withLightness(const QColor& colour, double lightness) {
  const QColor hsl = colour.toHsl();
  // Clamped so that lightness tries past 0 or 1 still give a valid colour.
  return QColor::fromHslF(hsl.hslHueF(), hsl.hslSaturationF(), static_cast<float>(std::clamp(lightness, 0.0, 1.0)))
      .toRgb();
}

}  // namespace

// Symmetric in its arguments: white against black gives (1 + 0.05) / (0 + 0.05) = 21; two equal
// colours give 1.
double contrastRatio(const QColor& a, const QColor& b) {
  const double first = luminance(a);
  const double second = luminance(b);
  return (std::max(first, second) + 0.05) / (std::min(first, second) + 0.05);
}

QColor textOn(const QColor& fill) {
  const QColor white(Qt::white);
  // On a tie, white wins because of the >=.
  return contrastRatio(fill, white) >= contrastRatio(fill, kNearBlack) ? white : kNearBlack;
}

QColor legibleFill(const QColor& colour) {
  // A colour already legible with its own text is returned untouched.
  if (textContrast(colour) >= minimumTextContrast) return colour;
  // Darker for white text or lighter for near-black text, in small steps from the colour's own
  // lightness: the first step that reads well either way is the least change.
  const double lightness = colour.toHsl().lightnessF();
  // At each distance the darker try comes before the lighter, so when both pass at the same step
  // the darker one is returned.
  constexpr double step = 0.005;
  for (double change = step; change <= 1.0; change += step) {
    for (const double tried : {lightness - change, lightness + change}) {
      const QColor fill = withLightness(colour, tried);
      if (textContrast(fill) >= minimumTextContrast) return fill;
    }
  }
  return kNearBlack;
}

QColor color(engine::PaletteColor name) {
  switch (name) {
    case engine::PaletteColor::gold:
      return gold();
    case engine::PaletteColor::emerald:
      return emerald();
    case engine::PaletteColor::sapphire:
      return sapphire();
    case engine::PaletteColor::amethyst:
      return amethyst();
    case engine::PaletteColor::garnet:
      return garnet();
    case engine::PaletteColor::amber:
      return amber();
    case engine::PaletteColor::slate:
      return slate();
  }
  // Reached only for a value outside the enumerators the switch lists.
  return slate();
}

}  // namespace morvantide::app::VeskPalette
