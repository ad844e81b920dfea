/*
 * Draws a small pill-shaped label: a faint fill of its tint with round ends, and the text centred
 * in the full tint. It is sized exactly to its text.
 */
#include "ui/system/capsule_badge.h"

#include <QEvent>
#include <QPainter>
#include <QPainterPath>

#include "app/kit/typography.h"
#include "app/kit/vesk_palette.h"

namespace morvantide::ui {
namespace {

constexpr int kHorizontalPadding = 6;
constexpr int kVerticalPadding = 2;

QFont badgeFont() {
  QFont font = app::Typography::font(app::TextStyle::caption2);
  font.setWeight(QFont::Medium);
  return font;
}

}  // namespace

CapsuleBadge::CapsuleBadge(const QString& text, engine::PaletteColor tint, QWidget* parent)
    : QWidget(parent), text_(text), tint_(tint) {
  setFont(badgeFont());
  setAccessibleName(text);
  setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

QSize CapsuleBadge::sizeHint() const {
  const QFontMetrics metrics(font());
  // The text's advance plus 6 px on each side, and the font height plus 2 px above and below. A 40
  // px text in a 14 px font gives 52 by 18.
  return {metrics.horizontalAdvance(text_) + 2 * kHorizontalPadding, metrics.height() + 2 * kVerticalPadding};
}

void CapsuleBadge::changeEvent(QEvent* event) {
  QWidget::changeEvent(event);
  // A font set explicitly does not follow application font changes, so it is set again here, and
  // the layout is told that the size hint changed.
  if (event->type() == QEvent::ApplicationFontChange) {
    setFont(badgeFont());
    updateGeometry();
  }
}

void CapsuleBadge::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  const QColor colour = app::VeskPalette::color(tint_);
  QColor fill = colour;
  fill.setAlphaF(0.12f);
  const QRectF outline = rect();
  QPainterPath capsule;
  // A radius of half the height makes the ends semicircles.
  capsule.addRoundedRect(outline, outline.height() / 2, outline.height() / 2);
  painter.fillPath(capsule, fill);
  painter.setPen(colour);
  painter.setFont(font());
  painter.drawText(rect(), Qt::AlignCenter | Qt::TextSingleLine, text_);
}

}  // namespace morvantide::ui
