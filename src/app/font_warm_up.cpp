#include "app/font_warm_up.h"

#include <QFontDatabase>
#include <QStringList>

#include <fontconfig/fontconfig.h>

namespace morvantide::app {

FontWarmUp::FontWarmUp()
    : thread_([this] {
        FcInit();
        toolkitStarted_.acquire();
        // The toolkit's font database takes calls from any thread, under a lock of its own.
        if (fillDatabase_) (void)QFontDatabase::families();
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
