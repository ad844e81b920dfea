#pragma once

#include <QWidget>

#include <string>
#include <string_view>

#include "app/kit/themed_color.h"

namespace morvantide::app {

// One symbol of the icon registry, drawn in one colour at a fixed size. The colour is resolved
// each time it is painted.
class SymbolView : public QWidget {
  Q_OBJECT

 public:
  SymbolView(std::string_view symbol, ThemedColor colour, int size, QWidget* parent = nullptr);

  const std::string& symbol() const { return symbol_; }
  void setColour(ThemedColor colour);

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  std::string symbol_;
  ThemedColor colour_;
  int size_;
};

}  // namespace morvantide::app
