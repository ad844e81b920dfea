#pragma once

#include <QWidget>

#include "engine/common/clean_category.h"

namespace morvantide::ui {

// A short text in a palette colour on a capsule of the same colour at opacity 0.12, padded 6 by 2:
// the App Uninstaller's last-opened and architecture marks. Colours are read when it is painted.
class CapsuleBadge final : public QWidget {
  Q_OBJECT

 public:
  CapsuleBadge(const QString& text, engine::PaletteColor tint, QWidget* parent = nullptr);

  const QString& text() const { return text_; }
  engine::PaletteColor tint() const { return tint_; }

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override { return sizeHint(); }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void changeEvent(QEvent* event) override;

 private:
  QString text_;
  engine::PaletteColor tint_;
};

}  // namespace morvantide::ui
