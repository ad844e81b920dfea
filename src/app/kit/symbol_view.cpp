#include "app/kit/symbol_view.h"

#include <QPainter>

#include "app/kit/icon_registry.h"

namespace morvantide::app {

SymbolView::SymbolView(std::string_view symbol, ThemedColor colour, int size, QWidget* parent)
    : QWidget(parent), symbol_(symbol), colour_(std::move(colour)), size_(size) {
  setFixedSize(size, size);
  // Drawn on the symbols' thread while the screen is made, ready for its first paint.
  const IconRegistry::TintedSymbol drawn{symbol_, colour_.resolve(), size_};
  IconRegistry::prepare({&drawn, 1}, devicePixelRatioF());
}

void SymbolView::setColour(ThemedColor colour) {
  colour_ = std::move(colour);
  update();
}

void SymbolView::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  // The icon keeps each size it has drawn: repainting costs no drawing of the symbol.
  const auto pixmap = IconRegistry::tintedIcon(symbol_, colour_.resolve()).pixmap(QSize(size_, size_), devicePixelRatioF());
  painter.drawPixmap(0, 0, pixmap);
}

}  // namespace morvantide::app
