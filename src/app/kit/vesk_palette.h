#pragma once

#include <QColor>

#include <array>
#include <optional>

#include "engine/common/clean_category.h"

namespace morvantide::app {

enum class Appearance { light, dark };

// The application's named colours. Each is a pair, one for the light and one for the dark
// appearance; the pair member is chosen at every call from the current appearance, so widgets
// that read colours while painting follow a change of the palette without rebuilding anything.
namespace VeskPalette {

// The appearance colours are chosen for: the override when one is set, otherwise dark when the
// application palette's window colour has a lightness below one half.
Appearance appearance();
// Forces an appearance (tests, screenshots); none returns to the application palette.
void setAppearanceOverride(std::optional<Appearance> appearance);

QColor gold();
QColor emerald();
QColor sapphire();
QColor amethyst();
QColor garnet();
QColor amber();
QColor slate();
// gold at opacity 0.16: the border of every card.
QColor cardBorder();
// The background of the main window's sidebar and detail pane.
QColor appBackground();
// The deeper orange, then the light yellow-gold.
std::array<QColor, 2> iconGradientStops();

// The colour an engine names (category tints, section accents).
QColor color(engine::PaletteColor name);

// The least contrast between text and what it is drawn on (WCAG 2, level AA for normal text).
inline constexpr double minimumTextContrast = 4.5;
// The contrast ratio of two opaque colours as WCAG 2 defines it: from 1 (the same) to 21.
double contrastRatio(const QColor& a, const QColor& b);
// The text colour for a fill: white, or near-black where that contrasts more.
QColor textOn(const QColor& fill);
// A colour as a fill that text sits on (a selected row, a filled button): the colour itself
// where its text (textOn) reaches minimumTextContrast, otherwise the same hue and saturation
// with the lightness moved, only as far as that needs (to half a percent), the way that needs
// the smaller change.
QColor legibleFill(const QColor& colour);

}  // namespace VeskPalette
}  // namespace morvantide::app
