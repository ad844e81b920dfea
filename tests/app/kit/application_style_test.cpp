#include "app/kit/application_style.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QImage>
#include <QStyleFactory>
#include <QStyleOptionButton>

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <memory>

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

// Standard icons are loaded when first drawn: each is still the base style's picture, at every
// size and for the option it was asked with, and one the base style has not stays null.
TEST(ApplicationStyle, StandardIconsDrawAsTheBaseStyleDrawsThem) {
  ApplicationStyle style(QStyleFactory::create(QStringLiteral("Fusion")));
  std::unique_ptr<QStyle> base(QStyleFactory::create(QStringLiteral("Fusion")));
  QStyleOption rightToLeft;
  rightToLeft.direction = Qt::RightToLeft;
  for (const auto which : {QStyle::SP_ToolBarHorizontalExtensionButton, QStyle::SP_MessageBoxWarning,
                           QStyle::SP_DialogCloseButton, QStyle::SP_CustomBase}) {
    // Asked for without an option, and with one whose direction turns an arrow round.
    for (const QStyleOption* option : std::initializer_list<const QStyleOption*>{nullptr, &rightToLeft}) {
      const QIcon icon = style.standardIcon(which, option);
      const QIcon expected = base->standardIcon(which, option);
      EXPECT_EQ(icon.isNull(), expected.isNull()) << which;
      for (const int size : {16, 32, 48}) {
        EXPECT_TRUE(icon.pixmap(size).toImage() == expected.pixmap(size).toImage()) << which << " at " << size;
      }
    }
  }
  // The arrow does turn round: the test would otherwise not tell the option was kept.
  EXPECT_FALSE(base->standardIcon(QStyle::SP_ToolBarHorizontalExtensionButton).pixmap(16).toImage() ==
               base->standardIcon(QStyle::SP_ToolBarHorizontalExtensionButton, &rightToLeft).pixmap(16).toImage());
}

}  // namespace
}  // namespace morvantide::app
