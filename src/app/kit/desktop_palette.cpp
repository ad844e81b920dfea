/*
 * Switches the application palette between the toolkit's own and a fixed dark one, with a
 * file-level flag recording whether the palette in use was set here. followColorScheme first
 * undoes any palette it set before. It then sets a palette only where the wanted scheme differs
 * from the lightness of the toolkit's own. darkPalette supplies the dark colours.
 */
#include "app/kit/desktop_palette.h"

#include <QApplication>
#include <QStyle>

namespace morvantide::app {
namespace {

// A window colour below one half lightness counts as dark: the dark palette's window, (36, 36,
// 40), comes to about 0.15.
bool isDark(const QPalette& palette) { return palette.color(QPalette::Active, QPalette::Window).lightnessF() < 0.5; }

// Whether the application palette is one set here rather than the toolkit's own.
bool paletteSetHere = false;

}  // namespace

QPalette darkPalette() {
  QPalette palette;
  const QColor window(36, 36, 40), base(28, 28, 31), text(232, 232, 235), button(48, 48, 53);
  palette.setColor(QPalette::Window, window);
  palette.setColor(QPalette::WindowText, text);
  palette.setColor(QPalette::Base, base);
  palette.setColor(QPalette::AlternateBase, window);
  palette.setColor(QPalette::ToolTipBase, button);
  palette.setColor(QPalette::ToolTipText, text);
  palette.setColor(QPalette::PlaceholderText, QColor(140, 140, 146));
  palette.setColor(QPalette::Text, text);
  palette.setColor(QPalette::Button, button);
  palette.setColor(QPalette::ButtonText, text);
  palette.setColor(QPalette::BrightText, Qt::white);
  palette.setColor(QPalette::Light, QColor(70, 70, 76));
  palette.setColor(QPalette::Midlight, QColor(58, 58, 63));
  palette.setColor(QPalette::Mid, QColor(44, 44, 48));
  palette.setColor(QPalette::Dark, QColor(20, 20, 22));
  palette.setColor(QPalette::Shadow, Qt::black);
  palette.setColor(QPalette::Highlight, QColor(61, 110, 180));
  palette.setColor(QPalette::HighlightedText, Qt::white);
  palette.setColor(QPalette::Link, QColor(110, 160, 230));
  // The disabled text roles share one grey, so disabled labels, fields and buttons look alike.
  // Every other role keeps the colour set above for all groups.
  for (const auto role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText}) {
    palette.setColor(QPalette::Disabled, role, QColor(120, 120, 126));
  }
  return palette;
}

void followColorScheme(std::optional<platform::ColorScheme> scheme) {
  // Without an application object there is no palette to set.
  if (qApp == nullptr) return;
  // Back to the toolkit's own palette first: a palette that sets none of its colours takes every
  // colour from it.
  if (paletteSetHere) {
    QPalette unset(Qt::black);
    unset.setResolveMask(0);
    QApplication::setPalette(unset);
    paletteSetHere = false;
  }
  // Without a preference, the palette stays the toolkit's own, restored just above.
  if (!scheme || *scheme == platform::ColorScheme::noPreference) return;
  const bool wantDark = *scheme == platform::ColorScheme::dark;
  if (isDark(QApplication::palette()) == wantDark) return;
  // This is reached only when the toolkit's palette is the wrong way round. For light, the style's
  // standard palette is used.
  QApplication::setPalette(wantDark ? darkPalette() : QApplication::style()->standardPalette());
  paletteSetHere = true;
}

}  // namespace morvantide::app
