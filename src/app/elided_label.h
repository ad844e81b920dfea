#pragma once

#include "app/styled_label.h"

namespace morvantide::app {

// A one-line text in a text style that fits any width by leaving characters out where `mode`
// says ("/home/me/…/file.txt" in the middle), as list rows show paths. text() is always the
// whole text, which is also the tooltip.
class ElidedLabel : public StyledLabel {
  Q_OBJECT

 public:
  ElidedLabel(const QString& text, TextStyle style, Foreground level = Foreground::primary,
              Qt::TextElideMode mode = Qt::ElideMiddle, QWidget* parent = nullptr);

  void setText(const QString& text);
  // The text as it is drawn at the current width.
  QString shownText() const;

  // As narrow as an ellipsis, so that a row gives the label whatever room is left.
  QSize minimumSizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  Qt::TextElideMode mode_;
};

}  // namespace morvantide::app
