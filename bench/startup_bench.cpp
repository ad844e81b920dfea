// How long the application takes until its window is on the screen: the process starts up as
// main.cpp starts the application and prints the monotonic clock's time, in nanoseconds, once
// the window's first frame has been painted and handed to the display; then it ends at once.
// bench/run-startup-bench.sh starts it in turn with bench/empty_window.cpp, the emptiest Qt
// program with a window of the same size, and compares the times from their start.
#include <QApplication>

#include <string>
#include <vector>

#include "app/app.h"
#include "app/font_warm_up.h"
#include "app/single_instance_guard.h"
#include "engine/common/location_profile.h"
#include "first_frame.h"
#include "ui/screen_table.h"

int main(int argc, char** argv) {
  // The application's own arguments: its name alone.
  const std::vector<std::string> arguments{"morvantide"};
  const bool trace = qEnvironmentVariableIsSet("MORVANTIDE_STARTUP_TRACE");
  const auto mark = [trace](const char* step) {
    if (trace) {
      std::fprintf(stderr, "%lld %lld %s\n", bench::monotonicNanoseconds(),
                   bench::nanoseconds(CLOCK_THREAD_CPUTIME_ID), step);
    }
  };
  mark("main");
  // This platform's table of places (where junk is kept, what is never touched) is built beside the
  // toolkit's start: the platform's services read it once the toolkit is up.
  morvantide::app::FontWarmUp fonts([] { (void)morvantide::engine::linuxLayout(); });
  QApplication application(argc, argv);
  fonts.toolkitStarted();
  mark("QApplication");
  morvantide::app::configureApplication();
  mark("configureApplication");
  morvantide::app::SingleInstanceGuard guard(morvantide::app::SingleInstanceGuard::defaultSocketPath());
  if (guard.handOverOrListen()) {
    fonts.finish();
    return 1;
  }
  mark("SingleInstanceGuard");
  auto platform = morvantide::app::systemPlatformServices(arguments);
  mark("systemPlatformServices");
  morvantide::app::App app(std::move(platform), morvantide::ui::screenTable());
  mark("App");
  app.start();
  mark("App::start");
  fonts.finish();
  bench::FirstFrame frame(app.mainWindow());
  return QApplication::exec();
}
