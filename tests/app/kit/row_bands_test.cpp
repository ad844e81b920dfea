/*
 * Checks paintInRowBands and the banded drawing of ApplicationStyle against ordinary painting. A
 * shape drawn band by band from a translated painter must give exactly the same pixels as one
 * direct draw, at several device pixel ratios. Fusion scroll and progress bars rendered through
 * ApplicationStyle must stay within two levels per channel of plain Fusion. Kit widgets and styled
 * bars, once polished, must pass paintsOnItsOwnThread.
 */
#include "app/kit/row_bands.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QProgressBar>
#include <QScrollBar>
#include <QStyleFactory>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <utility>
#include <vector>

#include "app/kit/application_style.h"
#include "app/kit/glass_card.h"
#include "app/kit/tool_screen_frame.h"
#include "app/kit/vesk_palette.h"
#include "support/app_fixture.h"
#include "support/paint_on_own_thread.h"

namespace morvantide::app {
namespace {

using morvantide::testing::paintsOnItsOwnThread;

// Builds a transparent premultiplied image scaled by the device pixel ratio, then runs the draw
// callback with antialiasing on; for example 220 by 300 at ratio 1.5 gives 330 by 450 physical
// pixels.
QImage drawn(QSize size, qreal ratio, const std::function<void(QPainter&)>& draw) {
  QImage image((QSizeF(size) * ratio).toSize(), QImage::Format_ARGB32_Premultiplied);
  image.setDevicePixelRatio(ratio);
  image.fill(Qt::transparent);
  QPainter painter(&image);
  painter.setRenderHint(QPainter::Antialiasing);
  draw(painter);
  return image;
}

TEST(RowBands, AShapeDrawnBandByBandIsTheShapeDrawnAtOnce) {
  const QSize size(220, 300);
  // The fractional ratios put band edges at non-integer device positions, and the exact equality
  // below must still hold there.
  for (const qreal ratio : {1.0, 1.25, 1.5, 2.0}) {
    SCOPED_TRACE(ratio);
    QPainterPath shape;
    // The off-grid corners and the translucent fill make edges antialiased across pixel rows, so
    // any pixel blended twice where bands meet would show in the comparison.
    shape.addRoundedRect(QRectF(10.3, 7.6, 180.4, 270.2), 14, 14);
    const QColor fill(40, 120, 220, 150);
    const QPen pen(QColor(255, 255, 255, 90), 1.5);
    const auto paint = [&](QPainter& painter, const QPainterPath& path) {
      painter.fillPath(path, fill);
      painter.strokePath(path, pen);
    };
    const QImage whole = drawn(size, ratio, [&](QPainter& painter) { paint(painter, shape); });
    // Drawn from a moved origin, as a child widget draws.
    const QImage banded = drawn(size, ratio, [&](QPainter& painter) {
      painter.translate(3, 5);
      const QPainterPath moved = shape.translated(-3, -5);
      // The clip is the moved shape's bounds grown by one pixel on each side, which covers the
      // 0.75 half-width of the 1.5 pen that falls outside the fill.
      paintInRowBands(painter, moved.boundingRect().adjusted(-1, -1, 1, 1), [&] { paint(painter, moved); });
    });
    // QImage equality demands that every pixel match, not just come close.
    EXPECT_EQ(banded, whole);
  }
}

// A vertical scroll bar, and a progress bar part done: what the style draws in bands.
std::vector<std::pair<const char*, std::function<std::unique_ptr<QWidget>()>>> styledBars() {
  return {
      {"scroll bar",
       [] {
         auto bar = std::make_unique<QScrollBar>(Qt::Vertical);
         bar->setRange(0, 5000);
         bar->setValue(1800);
         bar->setPageStep(400);
         bar->resize(16, 300);
         return bar;
       }},
      {"progress bar",
       [] {
         auto bar = std::make_unique<QProgressBar>();
         bar->setRange(0, 100);
         bar->setValue(40);
         bar->setTextVisible(false);
         bar->resize(420, 24);
         return bar;
       }},
  };
}

TEST(RowBands, BarsDrawnInBandsLookAsTheirStyleDrawsThem) {
  // There are two separate Fusion instances: one draws directly as the reference, and the other is
  // wrapped by ApplicationStyle.
  std::unique_ptr<QStyle> base(QStyleFactory::create(QStringLiteral("Fusion")));
  ApplicationStyle banded(QStyleFactory::create(QStringLiteral("Fusion")));
  for (const auto& [name, make] : styledBars()) {
    for (const qreal ratio : {1.0, 1.5, 2.0}) {
      SCOPED_TRACE(::testing::Message() << name << " at " << ratio);
      // A fresh bar is made for each ratio, and that same bar is rendered with each style in turn,
      // so only the style differs.
      auto bar = make();
      const auto render = [&](QStyle* style) {
        bar->setStyle(style);
        QImage image((QSizeF(bar->size()) * ratio).toSize(), QImage::Format_ARGB32_Premultiplied);
        image.setDevicePixelRatio(ratio);
        // A white ground makes translucent edges composite over the same opaque background in both
        // images.
        image.fill(Qt::white);
        bar->render(&image);
        return image;
      };
      const QImage expected = render(base.get());
      const QImage drawn = render(&banded);
      int worst = 0;
      for (int y = 0; y < expected.height(); ++y) {
        for (int x = 0; x < expected.width(); ++x) {
          const QRgb a = expected.pixel(x, y);
          const QRgb b = drawn.pixel(x, y);
          // worst keeps the largest difference in red, green or blue over all pixels; alpha is
          // left out because both images start opaque.
          worst = std::max({worst, std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)),
                            std::abs(qBlue(a) - qBlue(b))});
        }
      }
      // Composed piece by piece, a translucent edge may round one step apart.
      EXPECT_LE(worst, 2);
    }
  }
}

TEST(RowBands, TheKitsLargeShapesAndTheStylesBarsAreDrawnWithoutTheToolkitsThreadPool) {
  // Installs the application style and forces the dark appearance before the widgets are made; the
  // override is cleared again at the end.
  installApplicationStyle();
  VeskPalette::setAppearanceOverride(Appearance::dark);
  struct Case {
    const char* name;
    std::function<std::unique_ptr<QWidget>()> make;
  };
  const std::vector<Case> cases{
      {"symbol tile", [] { return std::make_unique<SymbolTile>("trash", VeskPalette::sapphire); }},
      {"glass card",
       [] {
         auto card = std::make_unique<GlassCard>();
         card->resize(640, 420);
         return card;
       }},
      {"busy bar",
       [] {
         auto bar = std::make_unique<QProgressBar>();
         // A range of 0 to 0 makes the progress bar a busy indicator.
         bar->setRange(0, 0);
         bar->resize(420, 24);
         return bar;
       }},
      {"vertical scroll bar",
       [] {
         auto bar = std::make_unique<QScrollBar>(Qt::Vertical);
         bar->setRange(0, 5000);
         bar->setPageStep(400);
         bar->resize(bar->sizeHint().width(), 620);
         return bar;
       }},
  };
  for (const auto& each : cases) {
    for (const qreal ratio : {1.0, 1.5, 2.0}) {
      SCOPED_TRACE(::testing::Message() << each.name << " at " << ratio);
      auto widget = each.make();
      // Polishing first applies the installed style before the paint check runs.
      widget->ensurePolished();
      EXPECT_TRUE(paintsOnItsOwnThread(*widget, ratio));
    }
  }
  VeskPalette::setAppearanceOverride(std::nullopt);
}

}  // namespace
}  // namespace morvantide::app
