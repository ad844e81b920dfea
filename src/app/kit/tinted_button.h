#pragma once

#include <QPushButton>

#include <optional>

#include "app/kit/themed_color.h"

namespace morvantide::app {

// A push button in a colour: `filled`, the button is drawn in the colour with white or near-black
// text, whichever reads better, the colour's lightness moved as far as the text needs to be
// legible (a screen's main action); `textOnly`, an ordinary button whose text takes the colour. Without a colour it takes the accent of the window it is
// in. Colours are read when it is painted; a disabled button is drawn as an ordinary disabled one.
class TintedButton final : public QPushButton {
  Q_OBJECT

 public:
  enum class Look { filled, textOnly };

  TintedButton(const QString& text, Look look, std::optional<ThemedColor> tint = std::nullopt,
               QWidget* parent = nullptr);

  // The colour it is drawn in now.
  QColor tint() const;
  // What a filled button is drawn with now: its face (VeskPalette::legibleFill of the tint, a shade
  // darker while pressed) and its text colour.
  QColor fill() const;
  QColor textColour() const;

  // A filled button asks for room around its text beyond the style's own margins, which are
  // drawn as a frame's inside on an ordinary button but leave a coloured face tight on its text.
  QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  Look look_;
  std::optional<ThemedColor> tint_;
};

}  // namespace morvantide::app
