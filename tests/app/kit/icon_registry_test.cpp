#include "app/kit/icon_registry.h"
#include "app/kit/symbol_drawing_thread.h"

#include <gtest/gtest.h>

#include <QIcon>
#include <QImage>
#include <QFileInfo>
#include <QStandardPaths>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <future>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <string_view>
#include <vector>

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
                          "sparkles.square.filled.on.square", "magnifyingglass", "square.and.arrow.up", "trash",
                          "app.fill", "pause.circle", "ladybug.fill", "checkmark.seal.fill"}) {
    symbols.emplace(kit);
  }
  // The tray panel and the Settings form.
  for (const auto* kit : {"wand.and.stars", "arrow.uturn.backward.circle.fill"}) symbols.emplace(kit);
  // The storage screens.
  for (const auto* kit : {"chart.bar.fill", "folder.fill", "arrow.up.right.circle.fill", "chart.line.uptrend.xyaxis",
                          "star.fill", "clock.badge.exclamationmark.fill"}) {
    symbols.emplace(kit);
  }
  // The cleaning screens.
  for (const auto* kit : {"arrow.uturn.backward.circle.fill", "checkmark.shield.fill", "shield.checkered", "stop.circle",
                          "checkmark.circle", "checkmark.seal.fill", "chevron.right", "chevron.down", "envelope",
                          "internaldrive", "memorychip", "cpu", "battery.100", "doc.badge.gearshape"}) {
    symbols.emplace(kit);
  }
  // The system screens.
  for (const auto* kit :
       {"memorychip.fill", "cpu.fill", "battery.100.bolt", "internaldrive.fill", "lock.shield.fill", "info.circle.fill",
        "hand.raised.fill", "heart.fill", "arrow.triangle.2.circlepath", "thermometer.medium", "checkmark.seal.fill",
        "chart.pie.fill", "arrow.down", "arrow.up", "wifi", "cable.connector", "checkmark.shield.fill", "xmark.shield",
        "xmark.circle.fill", "arrow.up.doc", "arrow.down.doc", "camera.fill", "mic.fill",
        "rectangle.inset.filled.badge.record", "figure.wave", "gearshape.2.fill", "person.crop.circle.fill",
        "calendar", "lock.rectangle.on.rectangle.fill", "arrow.up.forward.square", "info.circle", "location.fill",
        "bell.fill"}) {
    symbols.emplace(kit);
  }
  // The alerts and the file chooser, as the application style draws them.
  for (const auto* kit : {"exclamationmark.triangle", "questionmark.bubble", "info.bubble", "xmark.octagon.fill",
                          "chevron.backward", "chevron.forward", "chevron.up", "folder.badge.plus",
                          "list.bullet.rectangle", "list.bullet"}) {
    symbols.emplace(kit);
  }
  return symbols;
}

bool hasPixel(const QImage& image, const std::function<bool(const QColor&)>& wanted) {
  for (int y = 0; y < image.height(); ++y) {
    for (int x = 0; x < image.width(); ++x) {
      const QColor pixel = image.pixelColor(x, y);
      if (pixel.alpha() > 128 && wanted(pixel)) return true;
    }
  }
  return false;
}

bool drawsSomething(const QImage& image) {
  return !image.isNull() && hasPixel(image, [](const QColor&) { return true; });
}

TEST(IconRegistry, EverySymbolInUseResolvesToAnIconEvenFromAThemeWithoutIt) {
  // A theme that has none of the names: each symbol must still be drawn from Breeze.
  const QString theme = QIcon::themeName();
  QIcon::setThemeName(QStringLiteral("hicolor"));
  for (const auto& symbol : symbolsInUse()) {
    const QString name = IconRegistry::iconName(symbol);
    EXPECT_FALSE(name.isEmpty()) << symbol << " is not in the registry";
    EXPECT_FALSE(IconRegistry::icon(symbol).isNull()) << symbol << " -> " << name.toStdString();
    EXPECT_TRUE(drawsSomething(IconRegistry::tintedPixmap(symbol, Qt::red, 22).toImage())) << symbol;
  }
  // One the theme draws in colours keeps them.
  EXPECT_TRUE(hasPixel(IconRegistry::tintedPixmap("exclamationmark.triangle.fill", Qt::red, 22).toImage(),
                       [](const QColor& pixel) { return pixel.green() > 60; }));
  EXPECT_TRUE(IconRegistry::icon("no.such.symbol").isNull());
  QIcon::setThemeName(theme);
}

TEST(IconRegistry, EverySectionSymbolIsDrawnInItsTintAtTheSidebarsAndTheHeadersSizes) {
  const auto onlyRed = [](const QColor& pixel) { return pixel.red() > 200 && pixel.green() < 50 && pixel.blue() < 50; };
  const auto otherThanRed = [&](const QColor& pixel) { return !onlyRed(pixel); };
  for (const auto section : allCases<SidebarSection>()) {
    for (const int size : {18, 32}) {
      const QImage image = IconRegistry::tintedPixmap(systemImage(section), Qt::red, size).toImage();
      EXPECT_TRUE(hasPixel(image, onlyRed)) << systemImage(section) << " at " << size;
      EXPECT_FALSE(hasPixel(image, otherThanRed)) << systemImage(section) << " at " << size << " keeps colours";
    }
  }
}

// The share of a picture that is covered: a filled silhouette covers much more than the outline
// it stands for.
double coverage(const QImage& image) {
  double alpha = 0;
  for (int y = 0; y < image.height(); ++y) {
    for (int x = 0; x < image.width(); ++x) alpha += image.pixelColor(x, y).alphaF();
  }
  return alpha / (image.width() * image.height());
}

// Themes draw their larger sizes as other pictures (filled, or in full colour). At a fractional
// scale, as a laptop with a scale of 1.5 runs the window, the sidebar's and the cards' symbols
// keep the drawing they have without scaling.
TEST(IconRegistry, EverySectionSymbolKeepsItsOneDrawingAtEveryScale) {
  // A desktop whose icon theme is Breeze itself, with its drawings for every size, found where the
  // desktop's platform looks for themes (the offscreen platform looks in none).
  const QString theme = QIcon::themeName();
  const QStringList searchPaths = QIcon::themeSearchPaths();
  QIcon::setThemeSearchPaths(searchPaths + QStandardPaths::locateAll(QStandardPaths::GenericDataLocation,
                                                                     QStringLiteral("icons"),
                                                                     QStandardPaths::LocateDirectory));
  QIcon::setThemeName(QStringLiteral("breeze"));
  const auto otherThanRed = [](const QColor& pixel) {
    return !(pixel.red() > 200 && pixel.green() < 50 && pixel.blue() < 50);
  };
  for (const auto section : allCases<SidebarSection>()) {
    const auto symbol = systemImage(section);
    for (const int size : {16, 18}) {
      const QImage plain = IconRegistry::tintedPixmap(symbol, Qt::red, size, 1.0).toImage();
      for (const qreal scale : {1.25, 1.5, 1.75, 2.0}) {
        const QPixmap pixmap = IconRegistry::tintedPixmap(symbol, Qt::red, size, scale);
        EXPECT_EQ(pixmap.deviceIndependentSize().toSize(), QSize(size, size)) << symbol << " at " << scale;
        const QImage image = pixmap.toImage();
        EXPECT_FALSE(hasPixel(image, otherThanRed)) << symbol << " at " << size << "@" << scale << " keeps colours";
        const QImage logical = image.scaled(size, size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        EXPECT_NEAR(coverage(logical), coverage(plain), 0.06) << symbol << " at " << size << "@" << scale;
      }
    }
  }
  QIcon::setThemeSearchPaths(searchPaths);
  QIcon::setThemeName(theme);
}

// GNOME sets Adwaita as the icon theme, KDE Breeze, a bare session none: every symbol is the
// same picture under each, at the sidebar's and the headers' sizes, at a scale of 1 and 1.5.
TEST(IconRegistry, EverySymbolKeepsOneDesignOnEveryDesktop) {
  const QStringList installed =
      QStandardPaths::locateAll(QStandardPaths::GenericDataLocation, QStringLiteral("icons"), QStandardPaths::LocateDirectory);
  for (const auto* theme : {"Adwaita", "breeze"}) {
    if (std::none_of(installed.begin(), installed.end(), [theme](const QString& folder) {
          return QFileInfo::exists(folder + QLatin1Char('/') + QLatin1String(theme) + QStringLiteral("/index.theme"));
        })) {
      GTEST_SKIP() << "the " << theme << " icon theme is not installed (scripts/install-deps.sh installs it)";
    }
  }
  const QString theme = QIcon::themeName();
  const QStringList searchPaths = QIcon::themeSearchPaths();
  QIcon::setThemeSearchPaths(searchPaths + installed);
  std::map<std::string, QImage> bare;
  for (const auto* desktopTheme : {"hicolor", "Adwaita", "breeze"}) {
    QIcon::setThemeName(QLatin1String(desktopTheme));
    for (const auto& symbol : symbolsInUse()) {
      for (const int size : {18, 32}) {
        for (const qreal scale : {1.0, 1.5}) {
          const QImage image = IconRegistry::tintedPixmap(symbol, Qt::red, size, scale).toImage();
          const std::string drawn = symbol + " at " + std::to_string(size) + "@" + std::to_string(scale);
          if (bare.emplace(drawn, image).second) continue;
          EXPECT_TRUE(image == bare.at(drawn)) << drawn << " changes its design under " << desktopTheme;
        }
      }
    }
  }
  QIcon::setThemeSearchPaths(searchPaths);
  QIcon::setThemeName(theme);
}

// Drawn ahead on another thread, a symbol is the picture it is when drawn on demand: the sidebar's
// symbols prepared at 18 pixels, each asked for at once (racing the thread), against each drawn
// at 9 pixels of ratio 2, which takes the same drawing at the same 18 device pixels.
TEST(IconRegistry, SymbolsDrawnAheadAreTheOnesDrawnOnDemand) {
  std::vector<std::string_view> sidebar;
  std::vector<IconRegistry::TintedSymbol> ahead;
  for (const auto section : allCases<SidebarSection>()) {
    sidebar.push_back(systemImage(section));
    ahead.push_back({systemImage(section), Qt::red, 18});
  }
  IconRegistry::prepare(ahead, 1.0);
  for (const auto symbol : sidebar) {
    const QImage ahead = IconRegistry::tintedPixmap(symbol, Qt::red, 18, 1.0).toImage();
    const QImage onDemand = IconRegistry::tintedPixmap(symbol, Qt::red, 9, 2.0).toImage();
    EXPECT_TRUE(drawsSomething(ahead)) << symbol;
    EXPECT_TRUE(ahead == onDemand) << symbol;
  }
}

// The window's thread never waits for the symbols' thread: with that thread held, a symbol and
// the application's icon queued behind it are drawn by the one asking, and that thread skips them
// once let go.
TEST(IconRegistry, DrawingAskedForBeforeTheThreadReachesItIsDrawnByTheAsker) {
  std::mutex mutex;
  std::condition_variable changed;
  bool held = false;
  bool released = false;
  IconRegistry::runOnDrawingThread([&] {
    std::unique_lock lock(mutex);
    held = true;
    changed.notify_all();
    // Let go after a while in any case, so that a wait on this thread ends the test as a failure.
    changed.wait_for(lock, std::chrono::seconds(10), [&] { return released; });
    released = true;
  });
  {
    std::unique_lock lock(mutex);
    ASSERT_TRUE(changed.wait_for(lock, std::chrono::seconds(10), [&] { return held; }));
  }
  const std::vector<IconRegistry::TintedSymbol> ahead{{"trash", Qt::darkGreen, 23}};
  IconRegistry::prepare(ahead, 1.0);
  IconRegistry::prepareBrandPixmap(37, 1.0);
  const QImage symbol = IconRegistry::tintedPixmap("trash", Qt::darkGreen, 23, 1.0).toImage();
  const QPixmap brand = IconRegistry::brandPixmap(37, 1.0);
  bool waited = false;
  {
    std::lock_guard lock(mutex);
    waited = released;
    released = true;
  }
  changed.notify_all();
  EXPECT_FALSE(waited) << "the asking thread waited for the held one";
  EXPECT_TRUE(drawsSomething(symbol));
  EXPECT_FALSE(brand.isNull());
  // Let go, the thread goes through what was queued behind and takes more work.
  std::promise<void> through;
  IconRegistry::runOnDrawingThread([&] { through.set_value(); });
  EXPECT_EQ(through.get_future().wait_for(std::chrono::seconds(10)), std::future_status::ready);
}

// The application's icon drawn ahead as one pixmap is the picture its icon draws at that size.
TEST(IconRegistry, BrandPixmapDrawnAheadIsTheIconsPicture) {
  for (const qreal scale : {1.0, 1.5}) {
    IconRegistry::prepareBrandPixmap(60, scale);
    const QPixmap ahead = IconRegistry::brandPixmap(60, scale);
    EXPECT_EQ(ahead.deviceIndependentSize(), QSizeF(60, 60)) << scale;
    const QImage drawn = IconRegistry::brandIcon().pixmap(QSize(60, 60), scale).toImage();
    EXPECT_TRUE(ahead.toImage().convertToFormat(drawn.format()) == drawn) << scale;
  }
}

}  // namespace
}  // namespace morvantide::app
