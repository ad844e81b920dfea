#pragma once

#include <QProxyStyle>

namespace morvantide::app {

// The application's style: the platform's own, except that a check box's frame is drawn in a
// colour between the field's background and its text. Styles such as Fusion shade the frame
// from the window colour, which leaves an unchecked box all but invisible in the dark appearance.
// The alerts' symbols and those of the file chooser's tool buttons are the window's own drawings,
// whatever icon theme the desktop sets, and a dialog's buttons show their words alone. Its other
// standard icons are loaded when first drawn, not when asked for: styles read every size of one
// from its image files at once, and a toolbar asks for its overflow arrow as it is made, though it
// seldom shows it. A scroll bar and a progress bar's groove and contents are drawn band by band (see
// row_bands.h): their long edges and a busy bar's stripes would otherwise wait for the toolkit's
// painting threads.
class ApplicationStyle final : public QProxyStyle {
  Q_OBJECT

 public:
  // Takes ownership of `base`.
  explicit ApplicationStyle(QStyle* base);

  void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                     const QWidget* widget = nullptr) const override;
  void drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                   const QWidget* widget = nullptr) const override;
  void drawComplexControl(ComplexControl control, const QStyleOptionComplex* option, QPainter* painter,
                          const QWidget* widget = nullptr) const override;
  QIcon standardIcon(StandardPixmap icon, const QStyleOption* option = nullptr,
                     const QWidget* widget = nullptr) const override;
  int styleHint(StyleHint hint, const QStyleOption* option = nullptr, const QWidget* widget = nullptr,
                QStyleHintReturn* returnData = nullptr) const override;
};

// Wraps the application's current style in an ApplicationStyle, once.
void installApplicationStyle();

}  // namespace morvantide::app
