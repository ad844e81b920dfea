/*
 * Fills a rounded square with its colour made translucent and centres the symbol, drawn in the
 * same colour, on it. The colour is resolved at each paint.
 */
#include "app/kit/symbol_badge.h"

#include <QPainter>
#include <QPainterPath>

#include <utility>

#include "app/kit/icon_registry.h"

namespace morvantide::app {

SymbolBadge::SymbolBadge(std::string_view symbol, ThemedColor colour, int tileSize, int symbolSize, QWidget* parent)
    : QWidget(parent), symbol_(symbol), colour_(std::move(colour)), symbolSize_(symbolSize) {
  setObjectName(QStringLiteral("symbolBadge"));
  setFixedSize(tileSize, tileSize);
}

void SymbolBadge::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  const QColor colour = colour_.resolve();
  QColor fill = colour;
  fill.setAlphaF(static_cast<float>(fillOpacity));
  QPainterPath tile;
  tile.addRoundedRect(QRectF(rect()), cornerRadius, cornerRadius);
  painter.fillPath(tile, fill);
  // The symbol is centred on the square: a 40 tile with a 24 symbol has an inset of 8 on each
  // side.
  const int inset = (width() - symbolSize_) / 2;
  painter.drawPixmap(inset, inset, IconRegistry::tintedPixmap(symbol_, colour, symbolSize_, devicePixelRatioF()));
}

}  // namespace morvantide::app
