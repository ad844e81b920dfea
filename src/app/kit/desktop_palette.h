#pragma once

#include <QPalette>

#include <optional>

#include "platform/color_scheme_source.h"

namespace morvantide::app {

// The window colours of the dark appearance, for a desktop that asks for dark while the toolkit's
// own palette is light (Qt reads no desktop colour preference without a platform theme).
QPalette darkPalette();

// Sets the application palette as the desktop's colour preference asks: dark or light, keeping
// the toolkit's own palette where it already is so; the toolkit's own palette where the desktop
// states no preference or nothing answered (none). The palette's appearance follows, and with it
// every named colour, at the next paint.
void followColorScheme(std::optional<platform::ColorScheme> scheme);

}  // namespace morvantide::app
