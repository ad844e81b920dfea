#pragma once

#include <QWidget>

#include <string>
#include <string_view>

#include "app/kit/themed_color.h"

namespace morvantide::app {

// A symbol in its colour, centred on a small square with rounded corners (radius 8) filled with
// the colour at opacity 0.14: the mark of a category card or of a suggestion. The colour is read
// each time it is painted.
class SymbolBadge final : public QWidget {
  Q_OBJECT

 public:
  static constexpr qreal cornerRadius = 8;
  static constexpr qreal fillOpacity = 0.14;

  // A square of `tileSize` with the symbol `symbolSize` pixels large.
  SymbolBadge(std::string_view symbol, ThemedColor colour, int tileSize, int symbolSize, QWidget* parent = nullptr);

  const std::string& symbol() const { return symbol_; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  std::string symbol_;
  ThemedColor colour_;
  int symbolSize_;
};

}  // namespace morvantide::app
