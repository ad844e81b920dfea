#include "app/kit/health_ring_view.h"

#include <QAccessibleWidget>
#include <QConicalGradient>
#include <QPainter>
#include <QVBoxLayout>

#include <cmath>

#include "app/kit/styled_label.h"
#include "app/kit/text_formats.h"
#include "app/kit/typography.h"

namespace morvantide::app {

// The painted part: the 120-pixel ring in a square that leaves room for the half of the stroke
// that lies outside the circle. A screen reader reads it as a gauge from 0 to 100 named by the
// caption, whose value is the number in its middle.
class HealthRingView::Ring final : public QWidget {
 public:
  explicit Ring(HealthRingView& owner) : QWidget(&owner), owner_(owner) {
    const int side = ringSize + owner.lineWidth_;
    setFixedSize(side, side);
    setObjectName(QStringLiteral("healthRing"));
    static const bool described = [] {
      QAccessible::installFactory(describe);
      return true;
    }();
    (void)described;
  }

  // Tells a reader that the number changed.
  void announceValue() {
    QAccessibleValueChangeEvent event(this, static_cast<int>(percentNumber(owner_.fraction_)));
    QAccessible::updateAccessibility(&event);
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor base = owner_.color_.resolve();
    const QPointF centre(width() / 2.0, height() / 2.0);
    const QRectF circle(centre.x() - ringSize / 2.0, centre.y() - ringSize / 2.0, ringSize, ringSize);

    QColor track = base;
    track.setAlphaF(track.alphaF() * 0.15f);
    QPen trackPen(track, owner_.lineWidth_, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin);
    painter.setPen(trackPen);
    painter.drawEllipse(circle);

    const double fraction = owner_.shownFraction_;
    if (std::isfinite(fraction) && fraction > 0) {
      std::vector<QColor> colours;
      if (owner_.gradientColors_) {
        for (const auto& colour : *owner_.gradientColors_) colours.push_back(colour.resolve());
      } else {
        QColor faded = base;
        faded.setAlphaF(faded.alphaF() * 0.6f);
        colours = {faded, base};
      }
      // The gradient runs clockwise from the top, like the arc. Qt's conical gradient turns
      // anticlockwise from its start angle, so the stops are laid out backwards from 90 degrees.
      QConicalGradient gradient(centre, 90);
      if (colours.size() == 1) colours.push_back(colours.front());
      for (std::size_t i = 0; i < colours.size(); ++i) {
        const double position = static_cast<double>(i) / static_cast<double>(colours.size() - 1);
        gradient.setColorAt(1.0 - position, colours[i]);
      }
      QPen arcPen(QBrush(gradient), owner_.lineWidth_, Qt::SolidLine, Qt::RoundCap, Qt::MiterJoin);
      painter.setPen(arcPen);
      // Qt counts angles anticlockwise from three o'clock in sixteenths of a degree: the arc
      // starts at twelve o'clock (90 degrees) and a negative span runs clockwise.
      const double span = std::clamp(fraction, 0.0, 1.0) * 360.0 * 16.0;
      painter.drawArc(circle, 90 * 16, -static_cast<int>(std::lround(span)));
    }

    painter.setPen(palette().color(QPalette::WindowText));
    painter.setFont(Typography::systemFont(30, QFont::DemiBold));
    painter.drawText(rect(), Qt::AlignCenter, owner_.numberText());
  }

 private:
  class Accessible final : public QAccessibleWidget, public QAccessibleValueInterface {
   public:
    explicit Accessible(Ring& ring) : QAccessibleWidget(&ring, QAccessible::ProgressBar), ring_(ring) {}

    void* interface_cast(QAccessible::InterfaceType type) override {
      if (type == QAccessible::ValueInterface) return static_cast<QAccessibleValueInterface*>(this);
      return QAccessibleWidget::interface_cast(type);
    }
    QString text(QAccessible::Text text) const override {
      if (text == QAccessible::Name) return ring_.owner_.caption_->text();
      if (text == QAccessible::Value) return ring_.owner_.numberText();
      return QAccessibleWidget::text(text);
    }
    QVariant currentValue() const override { return static_cast<int>(percentNumber(ring_.owner_.fraction_)); }
    // The score is read, never set.
    void setCurrentValue(const QVariant&) override {}
    QVariant maximumValue() const override { return 100; }
    QVariant minimumValue() const override { return 0; }
    QVariant minimumStepSize() const override { return 1; }

   private:
    Ring& ring_;
  };

  static QAccessibleInterface* describe(const QString&, QObject* object) {
    auto* ring = dynamic_cast<Ring*>(object);
    return ring != nullptr ? new Accessible(*ring) : nullptr;
  }

  HealthRingView& owner_;
};

HealthRingView::HealthRingView(const QString& title, double fraction, ThemedColor color, int lineWidth,
                               std::optional<std::vector<ThemedColor>> gradientColors, QWidget* parent)
    : QWidget(parent),
      fraction_(fraction),
      shownFraction_(fraction),
      color_(std::move(color)),
      lineWidth_(lineWidth),
      gradientColors_(std::move(gradientColors)) {
  ring_ = new Ring(*this);
  caption_ = new StyledLabel(title, TextStyle::subheadline, Foreground::secondary, this);
  caption_->setObjectName(QStringLiteral("healthRingCaption"));
  caption_->setAlignment(Qt::AlignHCenter);

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  // The stroke's outer half sits in the ring's margin; the gap to the caption stays 12.
  layout->setSpacing(12 - lineWidth_ / 2);
  layout->addWidget(ring_, 0, Qt::AlignHCenter);
  layout->addWidget(caption_, 0, Qt::AlignHCenter);

  animation_.setDuration(800);
  animation_.setEasingCurve(QEasingCurve::InOutQuad);
  connect(&animation_, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
    shownFraction_ = value.toDouble();
    ring_->update();
  });
}

void HealthRingView::setFraction(double fraction) {
  fraction_ = fraction;
  animation_.stop();
  if (std::isfinite(shownFraction_) && std::isfinite(fraction)) {
    animation_.setStartValue(shownFraction_);
    animation_.setEndValue(fraction);
    animation_.start();
  } else {
    shownFraction_ = fraction;
  }
  ring_->update();
  ring_->announceValue();
}

void HealthRingView::setTitle(const QString& title) {
  caption_->setText(title);
  QAccessibleEvent event(ring_, QAccessible::NameChanged);
  QAccessible::updateAccessibility(&event);
}

QString HealthRingView::numberText() const { return QString::number(percentNumber(fraction_)); }

}  // namespace morvantide::app
