#pragma once

#include <QLabel>

#include <optional>

#include "app/kit/themed_color.h"
#include "app/kit/typography.h"

namespace morvantide::app {

// A text in one of the text styles and foreground levels. It follows changes of the application's
// font and palette.
class StyledLabel : public QLabel {
  Q_OBJECT

 public:
  StyledLabel(const QString& text, TextStyle style, Foreground level = Foreground::primary, QWidget* parent = nullptr);

  // A font of a fixed pixel size in place of the text style (large figures).
  void setFixedFont(int pixelSize, QFont::Weight weight);
  // The text style's size at another weight (titles at semibold).
  void setWeight(QFont::Weight weight);
  // A palette colour in place of the foreground level (texts in a screen's accent), read again at
  // every change of the palette.
  void setTint(ThemedColor tint);

 protected:
  void changeEvent(QEvent* event) override;

 private:
  void applyStyle();

  TextStyle style_;
  Foreground level_;
  int fixedPixelSize_ = 0;
  QFont::Weight fixedWeight_ = QFont::Normal;
  std::optional<QFont::Weight> weight_;
  std::optional<ThemedColor> tint_;
};

}  // namespace morvantide::app
