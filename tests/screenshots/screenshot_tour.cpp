// Shows the application's real window and runs the registered scenes over it (see
// scene_tour.h), each writing its pictures in the light and the dark appearance. Run by
// scripts/screenshots.sh under a virtual display with a fixture home; not part of the
// application.
#include <QApplication>
#include <QIcon>
#include <QScreen>
#include <QStyle>
#include <QStyleFactory>

#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "app/app.h"
#include "app/kit/application_style.h"
#include "app/kit/icon_registry.h"
#include "app/kit/screen_room.h"
#include "app/kit/toolkit_texts.h"
#include "screenshots/scene_tour.h"
#include "support/desktop_fixture.h"
#include "support/junk_home.h"
#include "ui/screen_table.h"

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: %s OUT_DIR [SCENE_PREFIX...]\n", argv[0]);
    return 2;
  }
  const std::vector<std::string> arguments{argv[0]};
  const std::vector<std::string> prefixes(argv + 2, argv + argc);
  QApplication application(argc, argv);
  QApplication::setApplicationName(QStringLiteral("Morvantide"));
  QApplication::setWindowIcon(QIcon(QStringLiteral(":/morvantide/com.brellowfield.morvantide.svg")));
  QApplication::setQuitOnLastWindowClosed(false);
  QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
  morvantide::app::installApplicationStyle();
  morvantide::app::installToolkitTexts();
  morvantide::app::IconRegistry::installFallbacks();
  QApplication::setPalette(QApplication::style()->standardPalette());

  // The junk home's scenes run on a home that holds junk where real applications keep it.
  std::optional<morvantide::testing::JunkHome> junkHome;
  if (qEnvironmentVariableIsSet("MORVANTIDE_TOUR_JUNK_HOME")) junkHome.emplace(qEnvironmentVariable("HOME").toStdString());
  auto platform = morvantide::app::systemPlatformServices(arguments);
  // The desktop's applications, autostart entries and units: the fixture desktop, its system's
  // folders beside the home, its package tools and service manager answered by the fixture.
  const auto home = std::filesystem::path(qEnvironmentVariable("HOME").toStdString());
  morvantide::testing::DesktopFixture desktop(home, home.parent_path() / "system", std::chrono::system_clock::now());
  platform.desktopLocations = desktop.locations(*platform.environment);
  const auto machineRunner = std::move(platform.commandRunner);
  platform.commandRunner =
      std::make_unique<morvantide::testing::DesktopToolRunner>(desktop, platform.desktopLocations, machineRunner.get());
  morvantide::app::App app(std::move(platform), morvantide::ui::screenTable());
  app.start();
  // The pictures' size, where the display has room for it.
  auto* window = app.mainWindow();
  const QSize room = window->screen()->availableGeometry().size() - morvantide::app::kWindowFrameRoom;
  window->resize(QSize(1280, 800).boundedTo(room).expandedTo(window->minimumSize()));
  morvantide::screenshots::Tour tour(app, QString::fromLocal8Bit(argv[1]));
  // The launch sequence (the Trash digest, the scheduled scan) has ended by the first picture.
  tour.settle(2000);
  return morvantide::screenshots::runScenes(tour, prefixes) ? 0 : 1;
}
