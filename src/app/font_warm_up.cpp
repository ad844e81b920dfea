#include "app/font_warm_up.h"

#include "app/kit/typography.h"

#include <QFontDatabase>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QStringList>

#include <fontconfig/fontconfig.h>

#include <utility>

namespace morvantide::app {

FontWarmUp::FontWarmUp(std::function<void()> meanwhile)
    : thread_([this, meanwhile = std::move(meanwhile)] {
        FcInit();
        if (meanwhile) meanwhile();
        toolkitStarted_.acquire();
        if (!fillDatabase_) return;
        // The toolkit's font database takes calls from any thread, under a lock of its own.
        (void)QFontDatabase::families();
        // The fonts that stand in for the application's font where it lacks a character are
        // asked of fontconfig once and kept by the database for every thread, and every size and
        // weight of the font: asked here, the window's first line of text finds them.
        (void)QFontMetrics(QGuiApplication::font()).horizontalAdvance(QLatin1Char('x'));
        // Each weight's font file is opened and read once, by the first text drawn in it. Opened
        // here, a screen whose title is the first bold text does not wait for a busy disk.
        for (const auto weight : Typography::kWeights) {
          QFont font = QGuiApplication::font();
          font.setWeight(weight);
          (void)QFontMetrics(font).horizontalAdvance(QLatin1Char('x'));
        }
      }) {}

FontWarmUp::~FontWarmUp() { finish(); }

void FontWarmUp::toolkitStarted() {
  fillDatabase_ = true;
  toolkitStarted_.release();
}

void FontWarmUp::finish() {
  if (!thread_.joinable()) return;
  // Without a toolkit the thread stops after the configuration.
  if (!fillDatabase_) toolkitStarted_.release();
  thread_.join();
}

}  // namespace morvantide::app
