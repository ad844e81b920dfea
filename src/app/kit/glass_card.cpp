#include "app/kit/glass_card.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmapCache>
#include <QVBoxLayout>

#include <cmath>

#include "app/kit/row_bands.h"
#include "app/kit/vesk_palette.h"

namespace morvantide::app {
namespace {

// A corner's square: the rounding and the pixel its antialiased edge reaches into.
constexpr int kCorner = static_cast<int>(GlassCard::cornerRadius) + 1;

// The material: the palette's base colour, mostly opaque, over whatever lies behind the card.
QColor materialColour(const QPalette& palette) {
  QColor colour = palette.color(QPalette::Base);
  colour.setAlphaF(VeskPalette::appearance() == Appearance::dark ? 0.55f : 0.72f);
  return colour;
}

// The card's panel over `outline`: the material in the rounded shape, and the border's outline
// inset by half its width, so that the whole line lies inside the card.
void paintPanel(QPainter& painter, const QRectF& outline, const QColor& material, const QColor& border) {
  painter.setRenderHint(QPainter::Antialiasing);
  QPainterPath shape;
  shape.addRoundedRect(outline, GlassCard::cornerRadius, GlassCard::cornerRadius);
  paintInRowBands(painter, outline, [&] {
    painter.fillPath(shape, material);
    painter.setPen(QPen(border, 1.0));
    painter.setBrush(Qt::NoBrush);
    painter.drawRoundedRect(outline.adjusted(0.5, 0.5, -0.5, -0.5), GlassCard::cornerRadius - 0.5,
                            GlassCard::cornerRadius - 0.5);
  });
}

// The smallest card, two corners square: its quarters are every card's corners. Drawn once for
// each material, border and pixel ratio, and shared by every card.
QPixmap corners(const QColor& material, const QColor& border, qreal devicePixelRatio) {
  const QString key = QStringLiteral("morvantide.glassCard.%1.%2.%3")
                          .arg(material.rgba())
                          .arg(border.rgba())
                          .arg(devicePixelRatio);
  QPixmap pixmap;
  if (QPixmapCache::find(key, &pixmap)) return pixmap;
  const int side = static_cast<int>(2 * kCorner * devicePixelRatio);
  pixmap = QPixmap(side, side);
  pixmap.setDevicePixelRatio(devicePixelRatio);
  pixmap.fill(Qt::transparent);
  QPainter painter(&pixmap);
  paintPanel(painter, QRectF(0, 0, 2 * kCorner, 2 * kCorner), material, border);
  painter.end();
  QPixmapCache::insert(key, pixmap);
  return pixmap;
}

}  // namespace

GlassCard::GlassCard(QWidget* content, QWidget* parent) : QWidget(parent), content_(content) {
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(padding, padding, padding, padding);
  layout->setSpacing(0);
  if (content_ != nullptr) layout->addWidget(content_);
  // An empty card still keeps its padding as its size.
  setMinimumSize(2 * padding, 2 * padding);
}

void GlassCard::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  const QColor material = materialColour(palette());
  const QColor border = VeskPalette::cardBorder();
  const int w = width();
  const int h = height();
  const qreal ratio = devicePixelRatioF();
  // At a fractional pixel ratio the quarters would not meet on whole pixels.
  if (w < 2 * kCorner || h < 2 * kCorner || ratio != std::floor(ratio)) {
    paintPanel(painter, rect(), material, border);
    return;
  }
  // Everything but the corners is straight: the material, with the border along the edges, in
  // rectangles that need no antialiasing. The corners are the shared quarters, and every frame
  // draws no curve.
  const int c = kCorner;
  paintInRowBands(
      painter, rect(),
      [&] {
        painter.fillRect(QRect(c, 0, w - 2 * c, h), material);
        painter.fillRect(QRect(0, c, c, h - 2 * c), material);
        painter.fillRect(QRect(w - c, c, c, h - 2 * c), material);
        for (const QRect& edge : {QRect(c, 0, w - 2 * c, 1), QRect(c, h - 1, w - 2 * c, 1), QRect(0, c, 1, h - 2 * c),
                                  QRect(w - 1, c, 1, h - 2 * c)}) {
          painter.fillRect(edge, border);
        }
      },
      kRowsOfRectangles);
  const QPixmap quarters = corners(material, border, ratio);
  const qreal source = c * ratio;
  for (const auto& [x, y] : {std::pair{0, 0}, std::pair{1, 0}, std::pair{0, 1}, std::pair{1, 1}}) {
    painter.drawPixmap(QRectF(x * (w - c), y * (h - c), c, c), quarters,
                       QRectF(x * source, y * source, source, source));
  }
}

}  // namespace morvantide::app
