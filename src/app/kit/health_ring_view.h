#pragma once

#include <QVariantAnimation>
#include <QWidget>

#include <optional>
#include <vector>

#include "app/kit/styled_label.h"
#include "app/kit/themed_color.h"

namespace morvantide::app {

// A ring gauge: a faint circular track and an arc that fills clockwise from the top in
// proportion to a fraction, the fraction as a whole number of percent in the middle and a
// caption below. The caller chooses the colours; the ring chooses none by value.
class HealthRingView : public QWidget {
  Q_OBJECT

 public:
  static constexpr int ringSize = 120;
  static constexpr int defaultLineWidth = 14;

  // `gradientColors` none: the arc runs from `color` at opacity 0.6 to `color`.
  HealthRingView(const QString& title, double fraction, ThemedColor color, int lineWidth = defaultLineWidth,
                 std::optional<std::vector<ThemedColor>> gradientColors = std::nullopt, QWidget* parent = nullptr);

  double fraction() const { return fraction_; }
  // A new fraction; the number changes at once, the arc moves to it over 0.8 seconds.
  void setFraction(double fraction);
  void setTitle(const QString& title);
  // The number shown in the middle.
  QString numberText() const;
  int lineWidth() const { return lineWidth_; }

 private:
  class Ring;

  double fraction_;
  double shownFraction_;
  ThemedColor color_;
  int lineWidth_;
  std::optional<std::vector<ThemedColor>> gradientColors_;
  Ring* ring_;
  StyledLabel* caption_;
  QVariantAnimation animation_;
};

}  // namespace morvantide::app
