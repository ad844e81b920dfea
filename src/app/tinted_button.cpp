/*
 * Paints a push button in its tint. A filled button gets a fill derived from the tint and text
 * coloured against that fill; any other look keeps the style's background and draws its text in
 * the tint.
 */
#include "app/tinted_button.h"

#include <QStyleOptionButton>
#include <QStylePainter>

#include "app/vesk_palette.h"

namespace morvantide::app {
TintedButton::TintedButton(const QString& text, Look look, std::optional<ThemedColor> tint, QWidget* parent)
    : QPushButton(text, parent), look_(look), tint_(std::move(tint)) {}

// With no tint given, the palette's Highlight colour stands in.
QColor TintedButton::tint() const { return tint_ ? tint_->resolve() : palette().color(QPalette::Highlight); }

QColor TintedButton::fill() const { return VeskPalette::legibleFill(tint()); }

QColor TintedButton::textColour() const { return look_ == Look::filled ? VeskPalette::textOn(fill()) : tint(); }

void TintedButton::paintEvent(QPaintEvent*) {
  QStylePainter painter(this);
  QStyleOptionButton option;
  initStyleOption(&option);
  // Disabled buttons keep the style's own colours.
  if (isEnabled()) {
    if (look_ == Look::filled) option.palette.setColor(QPalette::Button, fill());
    option.palette.setColor(QPalette::ButtonText, textColour());
  }
  painter.drawControl(QStyle::CE_PushButton, option);
}

}  // namespace morvantide::app
