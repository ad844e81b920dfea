#include "app/kit/application_style.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QImage>
#include <QStyleFactory>
#include <QStyleOptionButton>

#include <algorithm>
#include <cmath>

namespace morvantide::app {
namespace {

QPalette darkPalette() {
  QPalette palette;
  const QColor window(36, 36, 40), base(28, 28, 31), text(232, 232, 235);
  palette.setColor(QPalette::Window, window);
  palette.setColor(QPalette::WindowText, text);
  palette.setColor(QPalette::Base, base);
  palette.setColor(QPalette::Text, text);
  palette.setColor(QPalette::Button, QColor(48, 48, 53));
  palette.setColor(QPalette::ButtonText, text);
  return palette;
}

// The strongest difference in lightness from the window colour along the middle row of an
// unchecked box's indicator: only its frame can make it large.
double frameContrast(QStyle& style, const QPalette& palette) {
  QCheckBox box(QStringLiteral("Show serial number"));
  box.setStyle(&style);
  box.setPalette(palette);
  box.resize(box.sizeHint());
  const QImage image = box.grab().toImage();
  QStyleOptionButton option;
  option.initFrom(&box);
  const QRect indicator = style.subElementRect(QStyle::SE_CheckBoxIndicator, &option, &box);
  const double window = palette.color(QPalette::Window).lightnessF();
  double strongest = 0;
  for (int x = indicator.left(); x <= indicator.right(); ++x) {
    const double lightness = image.pixelColor(x, indicator.center().y()).lightnessF();
    strongest = std::max(strongest, std::abs(lightness - window));
  }
  return strongest;
}

TEST(ApplicationStyle, UncheckedBoxShowsItsFrameInBothAppearances) {
  ApplicationStyle style(QStyleFactory::create(QStringLiteral("Fusion")));
  for (const auto& [name, palette] : {std::pair{"light", style.standardPalette()}, std::pair{"dark", darkPalette()}}) {
    EXPECT_GT(frameContrast(style, palette), 0.25) << name;
  }
}

}  // namespace
}  // namespace morvantide::app
