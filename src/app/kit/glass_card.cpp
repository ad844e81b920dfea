#include "app/kit/glass_card.h"

#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

#include "app/kit/vesk_palette.h"

namespace morvantide::app {
namespace {

// The material: the palette's base colour, mostly opaque, over whatever lies behind the card.
QColor materialColour(const QPalette& palette) {
  QColor colour = palette.color(QPalette::Base);
  colour.setAlphaF(VeskPalette::appearance() == Appearance::dark ? 0.55f : 0.72f);
  return colour;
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
  painter.setRenderHint(QPainter::Antialiasing);
  const QRectF outline = rect();
  QPainterPath shape;
  shape.addRoundedRect(outline, cornerRadius, cornerRadius);
  painter.fillPath(shape, materialColour(palette()));
  // The border's outline is inset by half its width, so the whole line lies inside the card.
  QPen pen(VeskPalette::cardBorder(), 1.0);
  painter.setPen(pen);
  painter.setBrush(Qt::NoBrush);
  painter.drawRoundedRect(outline.adjusted(0.5, 0.5, -0.5, -0.5), cornerRadius - 0.5, cornerRadius - 0.5);
}

}  // namespace morvantide::app
