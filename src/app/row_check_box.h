#pragma once

#include <QCheckBox>

namespace morvantide::app {

// The tick box of a list's rows. Its frame is drawn in a colour between the list's background
// and its text, so that it shows on a dark list as well as on a light one.
class RowCheckBox final : public QCheckBox {
  Q_OBJECT

 public:
  explicit RowCheckBox(QWidget* parent = nullptr);

 protected:
  void changeEvent(QEvent* event) override;

 private:
  void applyFrameColour();
};

}  // namespace morvantide::app
