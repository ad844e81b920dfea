#include "app/icon_registry.h"

#include <gtest/gtest.h>

#include <QIcon>
#include <QImage>

#include <set>
#include <string>

#include "app/sidebar_section.h"
#include "engine/common/clean_category.h"

namespace morvantide::app {
namespace {

// Every symbol the sections, the junk categories and the kit draw.
std::set<std::string> symbolsInUse() {
  std::set<std::string> symbols;
  for (const auto section : allCases<SidebarSection>()) symbols.emplace(systemImage(section));
  for (const auto category : allCases<engine::CleanCategory>()) symbols.emplace(engine::systemImage(category));
  for (const auto* kit : {"questionmark.circle", "sparkles", "checkmark.circle.fill", "exclamationmark.triangle.fill",
                          "sparkles.square.filled.on.square"}) {
    symbols.emplace(kit);
  }
  return symbols;
}

TEST(IconRegistry, EverySymbolInUseResolvesToAnIconEvenFromAThemeWithoutIt) {
  // A theme that has none of the names: each symbol must still be drawn from Breeze.
  const QString theme = QIcon::themeName();
  QIcon::setThemeName(QStringLiteral("hicolor"));
  for (const auto& symbol : symbolsInUse()) {
    const QString name = IconRegistry::iconName(symbol);
    EXPECT_FALSE(name.isEmpty()) << symbol << " is not in the registry";
    EXPECT_FALSE(QIcon::fromTheme(name).isNull()) << symbol << " -> " << name.toStdString();
    const QImage image = IconRegistry::tintedPixmap(symbol, Qt::red, 22).toImage();
    ASSERT_FALSE(image.isNull()) << symbol;
    // Tinting keeps the symbol's shape and paints it in the colour.
    bool anyRed = false;
    for (int y = 0; y < image.height() && !anyRed; ++y) {
      for (int x = 0; x < image.width() && !anyRed; ++x) {
        const QColor pixel = image.pixelColor(x, y);
        anyRed = pixel.alpha() > 128 && pixel.red() > 200 && pixel.green() < 50;
      }
    }
    EXPECT_TRUE(anyRed) << symbol;
  }
  EXPECT_TRUE(IconRegistry::icon("no.such.symbol").isNull());
  QIcon::setThemeName(theme);
}

}  // namespace
}  // namespace morvantide::app
