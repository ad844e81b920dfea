#include <gtest/gtest.h>

#include <QAccessible>
#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <limits>
#include <tuple>

#include "app/kit/glass_card.h"
#include "app/kit/health_ring_view.h"
#include "app/kit/stat_card_view.h"
#include "app/kit/styled_label.h"
#include "app/kit/symbol_view.h"
#include "app/kit/vesk_palette.h"

namespace morvantide::app {
namespace {

TEST(HealthRingView, ShowsTheHundredfoldTruncatedAndNothingUndefined) {
  struct Case {
    double fraction;
    const char* number;
  };
  const Case cases[] = {{0.0, "0"},  {0.736, "73"}, {0.999, "99"}, {1.0, "100"},
                        {1.2, "120"}, {std::nan(""), "0"}, {std::numeric_limits<double>::infinity(), "9223372036854775807"}};
  for (const auto& c : cases) {
    HealthRingView ring(QStringLiteral("Health"), c.fraction, QColor(Qt::red));
    EXPECT_EQ(ring.numberText(), QString::fromLatin1(c.number)) << c.fraction;
  }
  HealthRingView ring(QStringLiteral("Health"), 0.5, QColor(Qt::red));
  ring.setFraction(0.999);
  EXPECT_EQ(ring.numberText(), QStringLiteral("99"));
  EXPECT_EQ(ring.lineWidth(), 14);
}

// Only the caption of the ring was read out: the score was paint.
TEST(HealthRingView, AReaderHearsTheRingAsAGaugeNamedByItsCaptionThatFollowsTheScore) {
  HealthRingView view(QStringLiteral("Health Score"), 0.736, QColor(Qt::red));
  auto* ring = QAccessible::queryAccessibleInterface(view.findChild<QWidget*>(QStringLiteral("healthRing")));
  ASSERT_NE(ring, nullptr);
  auto* value = ring->valueInterface();
  ASSERT_NE(value, nullptr);
  EXPECT_EQ(ring->role(), QAccessible::ProgressBar);
  EXPECT_EQ(ring->text(QAccessible::Name), QStringLiteral("Health Score"));
  EXPECT_EQ(ring->text(QAccessible::Value), QStringLiteral("73"));
  EXPECT_EQ(std::tuple(value->minimumValue().toInt(), value->currentValue().toInt(), value->maximumValue().toInt()),
            std::tuple(0, 73, 100));

  view.setFraction(0.41);
  view.setTitle(QStringLiteral("Score"));
  EXPECT_EQ(value->currentValue().toInt(), 41);
  EXPECT_EQ(ring->text(QAccessible::Value), QStringLiteral("41"));
  EXPECT_EQ(ring->text(QAccessible::Name), QStringLiteral("Score"));
}

// The colour at an angle measured clockwise from twelve o'clock, on the middle of the stroke.
QColor ringPixel(const QImage& image, const QPoint& centre, double degrees) {
  const double radians = degrees * M_PI / 180.0;
  const int x = centre.x() + static_cast<int>(std::lround(60 * std::sin(radians)));
  const int y = centre.y() - static_cast<int>(std::lround(60 * std::cos(radians)));
  return image.pixelColor(x, y);
}

TEST(HealthRingView, TheArcStartsAtTheTopAndGrowsClockwise) {
  VeskPalette::setAppearanceOverride(Appearance::light);
  HealthRingView view(QStringLiteral("Health"), 0.25, QColor(200, 0, 0));
  view.resize(view.sizeHint());
  view.ensurePolished();
  auto* ring = view.findChild<QWidget*>(QStringLiteral("healthRing"));
  ASSERT_NE(ring, nullptr);
  EXPECT_EQ(ring->width(), 120 + 14);
  QImage image(ring->size(), QImage::Format_ARGB32);
  image.fill(Qt::white);
  ring->render(&image);
  const QPoint centre(ring->width() / 2, ring->height() / 2);

  // A quarter: filled from twelve to three o'clock, the rest is the faint track.
  for (const double inside : {15.0, 45.0, 75.0}) {
    const QColor pixel = ringPixel(image, centre, inside);
    EXPECT_GT(pixel.red(), 200) << inside;
    EXPECT_LT(pixel.green(), 130) << inside;
  }
  for (const double outside : {-30.0, 135.0, 200.0, 300.0}) {
    const QColor pixel = ringPixel(image, centre, outside);
    EXPECT_GT(pixel.green(), 200) << outside;  // white under a 15 % red track
    EXPECT_LT(pixel.green(), 250) << outside;  // but the track is there
  }
  // The gradient runs from the faded colour at the start to the full colour at the end.
  EXPECT_GT(ringPixel(image, centre, 15).green(), ringPixel(image, centre, 80).green());
  VeskPalette::setAppearanceOverride(std::nullopt);
}

TEST(GlassCard, AnEmptyCardIsItsPaddingAndTheBorderLiesInside) {
  VeskPalette::setAppearanceOverride(Appearance::dark);
  GlassCard card;
  EXPECT_EQ(card.sizeHint(), QSize(40, 40));
  card.resize(100, 60);
  QImage image(card.size(), QImage::Format_ARGB32);
  image.fill(Qt::transparent);
  card.render(&image);
  // The border is painted on the card's own edge pixels, in gold at low opacity.
  const QColor edge = image.pixelColor(50, 0);
  EXPECT_GT(edge.alpha(), 0);
  EXPECT_GT(edge.red(), edge.blue());
  VeskPalette::setAppearanceOverride(std::nullopt);

  auto* content = new QLabel(QStringLiteral("x"));
  content->setFixedSize(30, 10);
  GlassCard withContent(content);
  EXPECT_EQ(withContent.sizeHint(), QSize(70, 50));
}

// The card as one rounded shape, filled with its material and bordered inside its outline: what
// the card must look like at any size, however it is drawn.
QImage wholeCard(QSize size, const QColor& background, const QColor& material) {
  QImage image(size, QImage::Format_ARGB32_Premultiplied);
  image.fill(background);
  QPainter painter(&image);
  painter.setRenderHint(QPainter::Antialiasing);
  QPainterPath shape;
  shape.addRoundedRect(QRectF(QPointF(0, 0), QSizeF(size)), GlassCard::cornerRadius, GlassCard::cornerRadius);
  painter.fillPath(shape, material);
  painter.setPen(QPen(VeskPalette::cardBorder(), 1.0));
  painter.drawRoundedRect(QRectF(0.5, 0.5, size.width() - 1, size.height() - 1), GlassCard::cornerRadius - 0.5,
                          GlassCard::cornerRadius - 0.5);
  return image;
}

TEST(GlassCard, LooksTheSameAtEverySizeItsCornersAndEdgesAreDrawnIn) {
  const QColor background(40, 90, 160);
  for (const auto appearance : {Appearance::light, Appearance::dark}) {
    VeskPalette::setAppearanceOverride(appearance);
    // The smallest card (its padding) and the thinnest in each direction, and cards of one size
    // drawn twice, the second from what the first left.
    for (const QSize size : {QSize(40, 40), QSize(41, 120), QSize(301, 40), QSize(240, 141), QSize(240, 141)}) {
      GlassCard card;
      card.resize(size);
      QColor material = card.palette().color(QPalette::Base);
      material.setAlphaF(appearance == Appearance::dark ? 0.55f : 0.72f);
      QImage drawn(size, QImage::Format_ARGB32_Premultiplied);
      drawn.fill(background);
      card.render(&drawn, QPoint(), QRegion(), QWidget::RenderFlags());
      const QImage expected = wholeCard(size, background, material);
      int worst = 0;
      QPoint where;
      for (int y = 0; y < size.height(); ++y) {
        for (int x = 0; x < size.width(); ++x) {
          const QRgb a = drawn.pixel(x, y);
          const QRgb b = expected.pixel(x, y);
          const int difference = std::max({std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)),
                                            std::abs(qBlue(a) - qBlue(b))});
          if (difference > worst) {
            worst = difference;
            where = QPoint(x, y);
          }
        }
      }
      EXPECT_LE(worst, 2) << size.width() << "x" << size.height() << " at " << where.x() << "," << where.y();
    }
  }
  VeskPalette::setAppearanceOverride(std::nullopt);
}

TEST(StatCardView, TheNoteRowExistsOnlyWithANote) {
  StatCardView withNote(QStringLiteral("Memory"), QStringLiteral("62%"), QStringLiteral("9.8 GB of 16 GB"), "memorychip",
                        VeskPalette::amethyst);
  StatCardView without(QStringLiteral("CPU"), QStringLiteral("12%"), std::nullopt, "cpu");
  withNote.show();
  without.show();
  const auto* note = withNote.findChild<QLabel*>(QStringLiteral("statCardSubtitle"));
  ASSERT_NE(note, nullptr);
  EXPECT_TRUE(note->isVisible());
  EXPECT_FALSE(without.findChild<QLabel*>(QStringLiteral("statCardSubtitle"))->isVisible());
  EXPECT_LT(without.sizeHint().height(), withNote.sizeHint().height());
  EXPECT_EQ(without.subtitle(), std::nullopt);
  without.setSubtitle(QStringLiteral("4 cores"));
  EXPECT_EQ(without.subtitle(), QStringLiteral("4 cores"));
  EXPECT_EQ(withNote.value(), QStringLiteral("62%"));
  EXPECT_EQ(withNote.findChild<SymbolView*>(QStringLiteral("statCardSymbol"))->symbol(), "memorychip");
}

TEST(StyledLabel, KeepsTheColourOfItsLevelInsideAList) {
  // An item view's viewport paints its base: a label inside takes its text role from it unless
  // it keeps to its own colour.
  QWidget viewport;
  viewport.setBackgroundRole(QPalette::Base);
  StyledLabel primary(QStringLiteral("Smart Clean"), TextStyle::body, Foreground::primary, &viewport);
  StyledLabel secondary(QStringLiteral("Smart Clean"), TextStyle::body, Foreground::secondary, &viewport);
  viewport.show();
  EXPECT_NE(primary.grab().toImage(), secondary.grab().toImage());
}

}  // namespace
}  // namespace morvantide::app
