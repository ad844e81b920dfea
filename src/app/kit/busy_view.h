#pragma once

#include <QWidget>

class QTimer;

namespace morvantide::app {

class StyledLabel;

// The indeterminate progress indicator: a ring of spokes, one brighter than the rest, that turns
// while it is shown and stands still while hidden. Drawn in the text colour of the palette.
class ActivityIndicator final : public QWidget {
  Q_OBJECT

 public:
  static constexpr int size = 32;
  // The small indicator that stands in a button's place while its action runs.
  static constexpr int smallSize = 16;

  explicit ActivityIndicator(QWidget* parent = nullptr, int diameter = size);

  // The spoke drawn brightest, turning one step each tick.
  int step() const { return step_; }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void hideEvent(QHideEvent* event) override;

 private:
  QTimer* timer_;
  int step_ = 0;
};

// What a busy screen shows in place of its content: the activity indicator with an optional
// label under it, centred in a frame of unlimited width and at least `minimumHeight` tall, and
// an optional widget 16 pixels below (the Storage Analyzer's "Stop Scanning"), which it owns.
class BusyView final : public QWidget {
  Q_OBJECT

 public:
  static constexpr int defaultMinimumHeight = 160;

  explicit BusyView(const QString& label = {}, int minimumHeight = defaultMinimumHeight, QWidget* below = nullptr,
                    QWidget* parent = nullptr);

  ActivityIndicator* indicator() const { return indicator_; }
  // The label under the indicator; none when it was built without one.
  StyledLabel* label() const { return label_; }

 private:
  ActivityIndicator* indicator_;
  StyledLabel* label_ = nullptr;
};

}  // namespace morvantide::app
