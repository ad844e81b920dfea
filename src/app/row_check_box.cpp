/*
 * Sets the check box's Window colour to a point 35% of the way from the application's Base colour
 * toward its Text colour. It is set at construction and again whenever the box's own palette or
 * the application's palette changes.
 */
#include "app/row_check_box.h"

#include <QEvent>
#include <QGuiApplication>

namespace morvantide::app {

RowCheckBox::RowCheckBox(QWidget* parent) : QCheckBox(parent) { applyFrameColour(); }

void RowCheckBox::changeEvent(QEvent* event) {
  QCheckBox::changeEvent(event);
  if (event->type() == QEvent::PaletteChange || event->type() == QEvent::ApplicationPaletteChange) {
    applyFrameColour();
  }
}

void RowCheckBox::applyFrameColour() {
  // The style draws the frame a shade darker than the window colour.
  const QPalette application = QGuiApplication::palette();
  const QColor base = application.color(QPalette::Base);
  const QColor text = application.color(QPalette::Text);
  // Example: with a Base channel of 255 and a Text channel of 0, the result is 255 + (-255 × 35) /
  // 100 = 255 - 89 = 166, since integer division truncates.
  const auto mix = [](int from, int to) { return from + (to - from) * 35 / 100; };
  const QColor frame(mix(base.red(), text.red()), mix(base.green(), text.green()), mix(base.blue(), text.blue()));
  // setPalette raises another PaletteChange; returning early when the colour already matches stops
  // that from looping.
  if (palette().color(QPalette::Window) == frame) return;
  QPalette own = palette();
  own.setColor(QPalette::Window, frame);
  setPalette(own);
}

}  // namespace morvantide::app
