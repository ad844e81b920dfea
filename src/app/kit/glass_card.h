#pragma once

#include <QWidget>

namespace morvantide::app {

// The shared card: its content padded by 20 pixels on every edge, on a translucent panel with
// rounded corners (radius 18) and a 1-pixel border in the palette's card border colour, drawn
// inside the card's outline. It takes the size of its content plus the padding.
class GlassCard : public QWidget {
  Q_OBJECT

 public:
  static constexpr int padding = 20;
  static constexpr qreal cornerRadius = 18;

  // `content` (none: an empty card, padding only) becomes the card's child.
  explicit GlassCard(QWidget* content = nullptr, QWidget* parent = nullptr);

  QWidget* content() const { return content_; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QWidget* content_;
};

}  // namespace morvantide::app
