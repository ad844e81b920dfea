/*
 * Named colours are looked up in VeskPalette, and the accent in the application's highlight, each
 * time resolve is called.
 */
#include "app/kit/themed_color.h"

#include <QGuiApplication>
#include <QPalette>

#include "app/kit/vesk_palette.h"

namespace morvantide::app {

ThemedColor::ThemedColor(engine::PaletteColor name) : resolve_([name] { return VeskPalette::color(name); }) {}

ThemedColor ThemedColor::accent() {
  return ThemedColor(std::function<QColor()>([] { return QGuiApplication::palette().color(QPalette::Highlight); }));
}

}  // namespace morvantide::app
