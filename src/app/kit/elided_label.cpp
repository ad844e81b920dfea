/*
 * A label that keeps its full text and shows the part that fits its width, cut as its mode says.
 * setFullText stores the text and shortens it for display. Resizes and font changes shorten it
 * again from fullText_, never from the shown text, so widening the label brings back what was cut.
 */
#include "app/kit/elided_label.h"

#include <QEvent>
#include <QFontMetrics>

namespace morvantide::app {

ElidedLabel::ElidedLabel(const QString& text, TextStyle style, Foreground level, Qt::TextElideMode mode,
                         QWidget* parent)
    : StyledLabel(text, style, level, parent), mode_(mode) {
  // Preferred in both directions lets a layout shrink the label below its size hint, down to the
  // minimum of one ellipsis.
  setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
  setFullText(text);
}

void ElidedLabel::setFullText(const QString& text) {
  fullText_ = text;
  setToolTip(text);
  // A screen reader reads the whole text, not what fits.
  setAccessibleName(text);
  updateGeometry();
  elide();
}

// The label asks for the width of its whole text, so it shortens only when the layout gives it
// less.
QSize ElidedLabel::sizeHint() const {
  const QFontMetrics metrics(font());
  return {metrics.horizontalAdvance(fullText_), metrics.height()};
}

QSize ElidedLabel::minimumSizeHint() const {
  const QFontMetrics metrics(font());
  return {metrics.horizontalAdvance(QStringLiteral("…")), metrics.height()};
}

void ElidedLabel::resizeEvent(QResizeEvent* event) {
  StyledLabel::resizeEvent(event);
  elide();
}

void ElidedLabel::changeEvent(QEvent* event) {
  StyledLabel::changeEvent(event);
  if (event->type() == QEvent::FontChange) {
    updateGeometry();
    elide();
  }
}

void ElidedLabel::elide() {
  const QString shown = QFontMetrics(font()).elidedText(fullText_, mode_, contentsRect().width());
  // Skipping an unchanged text spares a setText, with its repaint and relayout, on every resize.
  if (text() != shown) setText(shown);
}

}  // namespace morvantide::app
