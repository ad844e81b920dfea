#pragma once

#include <QColor>
#include <QFont>
#include <QPalette>

#include <array>

namespace morvantide::app {

// The text styles the screens use, from the largest to the smallest.
enum class TextStyle { largeTitle, title, title2, title3, headline, body, callout, subheadline, footnote, caption, caption2 };

// How strongly a text stands out: primary is the palette's text colour, the others are dimmed.
enum class Foreground { primary, secondary, tertiary };

namespace Typography {

// Every weight the window's text is drawn in: each may be a font file of its own.
inline constexpr std::array<QFont::Weight, 4> kWeights{QFont::Normal, QFont::Medium, QFont::DemiBold, QFont::Bold};

// The font of a text style, on the GUI thread. Sizes are in proportion to the application font,
// which stands for the body style, so a user who enlarges the desktop's font enlarges every
// style alike.
QFont font(TextStyle style);
// A font of a fixed size in pixels (the large figures of rings and cards); "rounded" designs use
// the application font's family, as the desktop has no rounded system face.
QFont systemFont(int pixelSize, QFont::Weight weight);
// The text colour of a level under `palette`.
QColor foreground(Foreground level, const QPalette& palette);

}  // namespace Typography
}  // namespace morvantide::app
