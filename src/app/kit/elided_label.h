#pragma once

#include "app/kit/styled_label.h"

namespace morvantide::app {

// A one-line text in a text style that gives up width gracefully: where the whole text does not
// fit, it is shortened with "…" (in the middle by default, which keeps both ends of a path), and
// the whole text shows as its tooltip and is what a screen reader reads. It asks for the whole text's width but makes do with little.
class ElidedLabel final : public StyledLabel {
  Q_OBJECT

 public:
  ElidedLabel(const QString& text, TextStyle style, Foreground level = Foreground::primary,
              Qt::TextElideMode mode = Qt::ElideMiddle, QWidget* parent = nullptr);

  // The text before shortening.
  const QString& fullText() const { return fullText_; }
  void setFullText(const QString& text);

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;

 protected:
  void resizeEvent(QResizeEvent* event) override;
  void changeEvent(QEvent* event) override;

 private:
  void elide();

  QString fullText_;
  Qt::TextElideMode mode_;
};

}  // namespace morvantide::app
