#include "app/kit/tinted_button.h"

#include <gtest/gtest.h>

#include <QImage>

#include "app/kit/vesk_palette.h"

#include <cstdlib>
#include <functional>

namespace morvantide::app {
namespace {

// How many pixels of the image are strongly of the hue of `colour` (styles shade a button's
// colour, so the hue is what is compared).
int pixelsOfHue(const QImage& image, const QColor& colour) {
  int count = 0;
  for (int y = 0; y < image.height(); ++y) {
    for (int x = 0; x < image.width(); ++x) {
      const QColor pixel = image.pixelColor(x, y);
      const int distance = std::abs(pixel.hsvHue() - colour.hsvHue());
      if (pixel.hsvSaturationF() > 0.3f && std::min(distance, 360 - distance) < 15) ++count;
    }
  }
  return count;
}

QImage rendered(TintedButton& button) {
  button.resize(160, 32);
  return button.grab().toImage();
}

TEST(TintedButton, AFilledButtonsTextReadsWellOnEveryAccentInBothAppearances) {
  for (const auto appearance : {Appearance::light, Appearance::dark}) {
    VeskPalette::setAppearanceOverride(appearance);
    for (const auto accent : {VeskPalette::gold, VeskPalette::emerald, VeskPalette::sapphire, VeskPalette::amethyst,
                              VeskPalette::garnet, VeskPalette::amber, VeskPalette::slate}) {
      TintedButton button(QStringLiteral("Move to Trash"), TintedButton::Look::filled,
                          ThemedColor(std::function<QColor()>(accent)));
      EXPECT_GE(VeskPalette::contrastRatio(button.fill(), button.textColour()), VeskPalette::minimumTextContrast)
          << accent().name().toStdString();
      // The face is drawn in that very colour, not shaded by the style.
      EXPECT_EQ(rendered(button).pixelColor(6, 16).rgb(), button.fill().rgb()) << accent().name().toStdString();
    }
  }
  VeskPalette::setAppearanceOverride(std::nullopt);
}

// The text's ink on a filled face: the pixels nearer the text colour than the face's, the
// antialiased corners left out.
QRect inkOf(const QImage& image, const QColor& face, const QColor& text) {
  const auto distance = [](const QColor& a, const QColor& b) {
    return std::abs(a.red() - b.red()) + std::abs(a.green() - b.green()) + std::abs(a.blue() - b.blue());
  };
  QRect ink;
  for (int y = 2; y < image.height() - 2; ++y) {
    for (int x = 2; x < image.width() - 2; ++x) {
      const QColor pixel = image.pixelColor(x, y);
      if (distance(pixel, text) < distance(pixel, face)) ink |= QRect(x, y, 1, 1);
    }
  }
  return ink;
}

// A filled face hugged its text, a few pixels either side of "Scan Everything": it leaves room
// around it as a primary button of the desktop does, the text's height at each end and half of
// it above and below.
TEST(TintedButton, AFilledFaceLeavesRoomAroundItsText) {
  for (const auto* text : {"Scan Everything", "Move 155.8 MB to Trash", "OK"}) {
    TintedButton button(QString::fromUtf8(text), TintedButton::Look::filled);
    button.resize(button.sizeHint());
    const QImage image = button.grab().toImage();
    const QRect ink = inkOf(image, button.fill(), button.textColour());
    ASSERT_FALSE(ink.isEmpty()) << text;
    const int line = button.fontMetrics().height();
    EXPECT_GE(ink.left(), line) << text;
    EXPECT_GE(image.width() - 1 - ink.right(), line) << text;
    EXPECT_GE(ink.top(), line / 2) << text;
    EXPECT_GE(image.height() - 1 - ink.bottom(), line / 2) << text;
  }
}

TEST(TintedButton, DrawsItsColourWhileEnabledAndReadsItWhenPainted) {
  QColor colour(200, 30, 40);
  TintedButton filled(QStringLiteral("Shred Permanently"), TintedButton::Look::filled,
                      ThemedColor(std::function<QColor()>([&colour] { return colour; })));
  const int area = 160 * 32;
  EXPECT_GT(pixelsOfHue(rendered(filled), colour), area / 2);

  colour = QColor(30, 160, 60);
  EXPECT_GT(pixelsOfHue(rendered(filled), colour), area / 2);

  filled.setEnabled(false);
  EXPECT_EQ(pixelsOfHue(rendered(filled), colour), 0);

  TintedButton text(QStringLiteral("Delete Forever"), TintedButton::Look::textOnly, ThemedColor(QColor(200, 30, 40)));
  const int inText = pixelsOfHue(rendered(text), QColor(200, 30, 40));
  EXPECT_GT(inText, 20);
  EXPECT_LT(inText, area / 4);
}

}  // namespace
}  // namespace morvantide::app
