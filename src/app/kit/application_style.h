#pragma once

#include <QProxyStyle>

namespace morvantide::app {

// The application's style: the platform's own, except that a check box's frame is drawn in a
// colour between the field's background and its text. Styles such as Fusion shade the frame
// from the window colour, which leaves an unchecked box all but invisible in the dark appearance.
class ApplicationStyle final : public QProxyStyle {
  Q_OBJECT

 public:
  // Takes ownership of `base`.
  explicit ApplicationStyle(QStyle* base);

  void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                     const QWidget* widget = nullptr) const override;
};

// Wraps the application's current style in an ApplicationStyle, once.
void installApplicationStyle();

}  // namespace morvantide::app
