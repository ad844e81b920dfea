#include "app/kit/styled_label.h"

#include <QEvent>
#include <QGuiApplication>

#include <utility>

namespace morvantide::app {

StyledLabel::StyledLabel(const QString& text, TextStyle style, Foreground level, QWidget* parent)
    : QLabel(text, parent), style_(style), level_(level) {
  // The colour is set as the window text; without this, a label inside a list would take the
  // list's text role from its background and draw in the primary colour whatever its level.
  setForegroundRole(QPalette::WindowText);
  applyStyle();
}

void StyledLabel::setFixedFont(int pixelSize, QFont::Weight weight) {
  fixedPixelSize_ = pixelSize;
  fixedWeight_ = weight;
  applyStyle();
}

void StyledLabel::setWeight(QFont::Weight weight) {
  weight_ = weight;
  applyStyle();
}

void StyledLabel::setTint(ThemedColor tint) {
  tint_ = std::move(tint);
  applyStyle();
}

void StyledLabel::changeEvent(QEvent* event) {
  QLabel::changeEvent(event);
  if (event->type() == QEvent::PaletteChange || event->type() == QEvent::ApplicationFontChange) applyStyle();
}

void StyledLabel::applyStyle() {
  QFont wanted = fixedPixelSize_ > 0 ? Typography::systemFont(fixedPixelSize_, fixedWeight_) : Typography::font(style_);
  if (fixedPixelSize_ == 0 && weight_) wanted.setWeight(*weight_);
  if (font() != wanted) setFont(wanted);
  // Taken from the application palette: this label's own palette holds the colour set last time.
  const QColor colour = tint_ ? tint_->resolve() : Typography::foreground(level_, QGuiApplication::palette());
  if (palette().color(QPalette::WindowText) != colour) {
    QPalette own = palette();
    own.setColor(QPalette::WindowText, colour);
    setPalette(own);
  }
}

}  // namespace morvantide::app
