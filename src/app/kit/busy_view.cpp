/*
 * Draws a spinner of twelve spokes that fade behind a leading one, and a view that centres it
 * above an optional label and widget. The indicator's timer moves the leading spoke and repaints,
 * but only while the widget is shown. paintEvent derives each spoke's place and opacity from that
 * step.
 */
#include "app/kit/busy_view.h"

#include <QPainter>
#include <QTimer>
#include <QVBoxLayout>

#include <cmath>

#include "app/kit/styled_label.h"
#include "app/kit/typography.h"

namespace morvantide::app {
namespace {

constexpr int kSpokes = 12;
// One spoke per tick, so a full turn takes 12 × 80 = 960 ms.
constexpr int kTickMilliseconds = 80;

}  // namespace

ActivityIndicator::ActivityIndicator(QWidget* parent, int diameter) : QWidget(parent), timer_(new QTimer(this)) {
  setObjectName(QStringLiteral("activityIndicator"));
  setFixedSize(diameter, diameter);
  setAccessibleName(QStringLiteral("In progress"));
  timer_->setInterval(kTickMilliseconds);
  connect(timer_, &QTimer::timeout, this, [this] {
    step_ = (step_ + 1) % kSpokes;
    update();
  });
}

void ActivityIndicator::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  // The timer runs only while shown, so a hidden indicator neither ticks nor repaints.
  timer_->start();
}

void ActivityIndicator::hideEvent(QHideEvent* event) {
  QWidget::hideEvent(event);
  timer_->stop();
}

void ActivityIndicator::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.translate(width() / 2.0, height() / 2.0);
  const qreal scale = width() / static_cast<qreal>(size);
  // Pulled in by half the pen width (3 × scale), so the round caps stay inside the widget.
  const qreal outer = width() / 2.0 - 1.5 * scale;
  const qreal inner = outer * 0.5;
  const QColor base = Typography::foreground(Foreground::primary, palette());
  for (int spoke = 0; spoke < kSpokes; ++spoke) {
    // The leading spoke is the brightest; those behind it fade out.
    const int behind = (step_ - spoke + kSpokes) % kSpokes;
    QColor colour = base;
    // With step_ 3, spoke 5 is (3 − 5 + 12) % 12 = 10 behind and keeps about 1 − 0.75 × 10/11 ≈
    // 0.32 of the base alpha.
    colour.setAlphaF(static_cast<float>(base.alphaF() * (1.0 - 0.75 * behind / (kSpokes - 1))));
    painter.setPen(QPen(colour, 3.0 * scale, Qt::SolidLine, Qt::RoundCap));
    // Spoke 0 points straight up, and the rest follow clockwise because y grows downward.
    const qreal angle = 2 * M_PI * spoke / kSpokes;
    painter.drawLine(QPointF(inner * std::sin(angle), -inner * std::cos(angle)),
                     QPointF(outer * std::sin(angle), -outer * std::cos(angle)));
  }
}

BusyView::BusyView(const QString& label, int minimumHeight, QWidget* below, QWidget* parent)
    : QWidget(parent), indicator_(new ActivityIndicator(this)) {
  setObjectName(QStringLiteral("busyView"));
  setMinimumHeight(minimumHeight);
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(16);
  // The stretches above and below keep the group in the vertical middle.
  column->addStretch(1);
  auto* progress = new QVBoxLayout;
  progress->setSpacing(8);
  progress->addWidget(indicator_, 0, Qt::AlignHCenter);
  if (!label.isEmpty()) {
    label_ = new StyledLabel(label, TextStyle::body, Foreground::secondary, this);
    label_->setObjectName(QStringLiteral("busyLabel"));
    label_->setAlignment(Qt::AlignHCenter);
    label_->setWordWrap(true);
    // A screen reader then says the label's words instead of the default name.
    indicator_->setAccessibleName(label);
    progress->addWidget(label_);
  }
  column->addLayout(progress);
  if (below != nullptr) column->addWidget(below, 0, Qt::AlignHCenter);
  column->addStretch(1);
}

}  // namespace morvantide::app
