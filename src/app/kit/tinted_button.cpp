#include "app/kit/tinted_button.h"

#include <QPainter>
#include <QStyleOptionButton>
#include <QStylePainter>

#include "app/kit/vesk_palette.h"

namespace morvantide::app {
namespace {

constexpr qreal kCornerRadius = 4.0;
// What a filled face adds around its text, on each side, to the style's margins.
constexpr int kFilledPaddingX = 12;
constexpr int kFilledPaddingY = 4;

}  // namespace

TintedButton::TintedButton(const QString& text, Look look, std::optional<ThemedColor> tint, QWidget* parent)
    : QPushButton(text, parent), look_(look), tint_(std::move(tint)) {}

QColor TintedButton::tint() const { return tint_ ? tint_->resolve() : palette().color(QPalette::Highlight); }

QColor TintedButton::fill() const {
  const QColor face = VeskPalette::legibleFill(tint());
  return isDown() ? VeskPalette::legibleFill(face.darker(110)) : face;
}

QColor TintedButton::textColour() const { return look_ == Look::filled ? VeskPalette::textOn(fill()) : tint(); }

QSize TintedButton::sizeHint() const {
  const QSize styled = QPushButton::sizeHint();
  if (look_ != Look::filled) return styled;
  return styled + QSize(2 * kFilledPaddingX, 2 * kFilledPaddingY);
}

void TintedButton::paintEvent(QPaintEvent*) {
  QStylePainter painter(this);
  QStyleOptionButton option;
  initStyleOption(&option);
  if (!isEnabled() || look_ == Look::textOnly) {
    if (isEnabled()) option.palette.setColor(QPalette::ButtonText, textColour());
    painter.drawControl(QStyle::CE_PushButton, option);
    return;
  }
  // The face is drawn here, not by the style: styles lighten and grey a button's colour, and the
  // text must read on the colour as it is drawn.
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(Qt::NoPen);
  painter.setBrush(fill());
  painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), kCornerRadius, kCornerRadius);
  if (hasFocus()) {
    QStyleOptionFocusRect focus;
    focus.initFrom(this);
    focus.rect = style()->subElementRect(QStyle::SE_PushButtonFocusRect, &option, this);
    painter.drawPrimitive(QStyle::PE_FrameFocusRect, focus);
  }
  option.palette.setColor(QPalette::ButtonText, textColour());
  option.rect = style()->subElementRect(QStyle::SE_PushButtonContents, &option, this);
  painter.drawControl(QStyle::CE_PushButtonLabel, option);
}

}  // namespace morvantide::app
