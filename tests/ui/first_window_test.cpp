#include <gtest/gtest.h>

#include <link.h>

#include <string>
#include <string_view>
#include <vector>

#include "app/app.h"
#include "support/app_fixture.h"
#include "ui/screen_table.h"

namespace morvantide::ui {
namespace {

// The file names of the shared objects the process has loaded.
std::vector<std::string> loadedObjects() {
  std::vector<std::string> names;
  dl_iterate_phdr(
      [](dl_phdr_info* info, std::size_t, void* data) {
        static_cast<std::vector<std::string>*>(data)->emplace_back(info->dlpi_name != nullptr ? info->dlpi_name : "");
        return 0;
      },
      &names);
  return names;
}

// What only other screens and later work use is opened when first needed: a start neither loads
// nor relocates it before the window is on the screen.
TEST(FirstWindow, ComesUpWithoutTheLibrariesOnlyLaterWorkUses) {
  morvantide::testing::TempDir home;
  app::App app(morvantide::testing::fakePlatformServices(home.path(), {"morvantide"}), screenTable());
  app.start();
  bool painted = false;
  QObject::connect(app.mainWindow(), &app::MainWindow::firstFramePainted, [&] { painted = true; });
  ASSERT_TRUE(morvantide::testing::waitUntil([&] { return painted; }));
  morvantide::testing::processEvents();

  const auto loaded = loadedObjects();
  for (const std::string_view library : {"libcrypto.so"}) {
    for (const auto& object : loaded) {
      EXPECT_EQ(object.find(library), std::string::npos) << object << " is loaded by the time the window shows";
    }
  }
}

}  // namespace
}  // namespace morvantide::ui
