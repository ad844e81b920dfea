#include "app/tinted_button.h"

#include <QStyleOptionButton>
#include <QStylePainter>

namespace morvantide::app {
namespace {

// White on dark colours, near-black on light ones (the dark appearance's gold).
QColor textOn(const QColor& fill) {
  const double luminance = 0.2126 * fill.redF() + 0.7152 * fill.greenF() + 0.0722 * fill.blueF();
  return luminance > 0.55 ? QColor(28, 28, 30) : QColor(Qt::white);
}

}  // namespace

TintedButton::TintedButton(const QString& text, Look look, std::optional<ThemedColor> tint, QWidget* parent)
    : QPushButton(text, parent), look_(look), tint_(std::move(tint)) {}

QColor TintedButton::tint() const { return tint_ ? tint_->resolve() : palette().color(QPalette::Highlight); }

void TintedButton::paintEvent(QPaintEvent*) {
  QStylePainter painter(this);
  QStyleOptionButton option;
  initStyleOption(&option);
  if (isEnabled()) {
    const QColor colour = tint();
    if (look_ == Look::filled) {
      option.palette.setColor(QPalette::Button, colour);
      option.palette.setColor(QPalette::ButtonText, textOn(colour));
    } else {
      option.palette.setColor(QPalette::ButtonText, colour);
    }
  }
  painter.drawControl(QStyle::CE_PushButton, option);
}

}  // namespace morvantide::app
