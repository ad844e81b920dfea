#include <QApplication>

#include <string>
#include <vector>

#include "app/app.h"
#include "app/single_instance_guard.h"
#include "ui/screen_table.h"

int main(int argc, char** argv) {
  // The arguments exactly as the process received them: each is compared whole, so no option
  // parser may split or merge them first.
  const std::vector<std::string> arguments(argv, argv + argc);

  QApplication application(argc, argv);
  morvantide::app::configureApplication();

  morvantide::app::SingleInstanceGuard guard(morvantide::app::SingleInstanceGuard::defaultSocketPath());
  if (guard.handOverOrListen()) return 0;

  morvantide::app::App app(morvantide::app::systemPlatformServices(arguments), morvantide::ui::screenTable());
  QObject::connect(&guard, &morvantide::app::SingleInstanceGuard::activationRequested, &app,
                   &morvantide::app::App::showMainWindow);
  app.start();
  return QApplication::exec();
}
