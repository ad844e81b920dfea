/*
 * A label that draws its one line of text cut to the current width, keeping the full text as
 * text() and as the tooltip, and claiming no width of its own beyond an ellipsis.
 */
#include "app/elided_label.h"

#include <QPainter>

namespace morvantide::app {

ElidedLabel::ElidedLabel(const QString& text, TextStyle style, Foreground level, Qt::TextElideMode mode,
                         QWidget* parent)
    : StyledLabel(text, style, level, parent), mode_(mode) {
  setToolTip(text);
  // An ignored horizontal policy lets the layout shrink the label below the width of its text;
  // shownText then leaves characters out.
  setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
  setTextFormat(Qt::PlainText);
}

void ElidedLabel::setText(const QString& text) {
  StyledLabel::setText(text);
  setToolTip(text);
}

QString ElidedLabel::shownText() const {
  return fontMetrics().elidedText(text(), mode_, contentsRect().width());
}

QSize ElidedLabel::minimumSizeHint() const {
  return {fontMetrics().horizontalAdvance(QStringLiteral("…")), StyledLabel::minimumSizeHint().height()};
}

// Draws the cut text itself in place of the base label's painting, which would clip the full text.
void ElidedLabel::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setPen(palette().color(QPalette::WindowText));
  painter.drawText(contentsRect(), static_cast<int>(alignment() | Qt::TextSingleLine), shownText());
}

}  // namespace morvantide::app
