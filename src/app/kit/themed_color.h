#pragma once

#include <QColor>

#include <functional>
#include <utility>

#include "engine/common/clean_category.h"

namespace morvantide::app {

// A colour as a widget keeps it: fixed, or taken from the palette each time it is painted, so a
// change of appearance reaches it without the widget being built again.
class ThemedColor {
 public:
  // A fixed colour.
  ThemedColor(QColor fixed) : resolve_([fixed] { return fixed; }) {}  // NOLINT(google-explicit-constructor)
  // A palette colour by name.
  ThemedColor(engine::PaletteColor name);  // NOLINT(google-explicit-constructor)
  // Any function giving the current colour, e.g. VeskPalette::gold.
  ThemedColor(QColor (*resolver)()) : resolve_(resolver) {}  // NOLINT(google-explicit-constructor)
  explicit ThemedColor(std::function<QColor()> resolver) : resolve_(std::move(resolver)) {}

  // The application palette's accent (highlight) colour.
  static ThemedColor accent();

  QColor resolve() const { return resolve_(); }

 private:
  std::function<QColor()> resolve_;
};

}  // namespace morvantide::app
