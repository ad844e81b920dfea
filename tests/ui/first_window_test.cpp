#include <gtest/gtest.h>

#include <QApplication>
#include <QEvent>
#include <QWidget>

#include <link.h>

#include <memory>
#include <optional>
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

// Takes the list of loaded objects as the window's first frame is painted: before any work the
// launch holds back until the window is up has run.
class AtFirstPaint final : public QObject {
 public:
  explicit AtFirstPaint(const QWidget* window) : window_(window) { qApp->installEventFilter(this); }
  const std::optional<std::vector<std::string>>& loaded() const { return loaded_; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    auto* widget = qobject_cast<QWidget*>(watched);
    if (!loaded_ && event->type() == QEvent::Paint && widget != nullptr && widget->window() == window_) {
      loaded_ = loadedObjects();
    }
    return false;
  }

 private:
  const QWidget* window_;
  std::optional<std::vector<std::string>> loaded_;
};

// What only other screens and later work use is opened when first needed: a start neither loads
// nor relocates it before the window is on the screen.
TEST(FirstWindow, ComesUpWithoutTheLibrariesOnlyLaterWorkUses) {
  morvantide::testing::TempDir home;
  app::App app(morvantide::testing::fakePlatformServices(home.path(), {"morvantide"}), screenTable());
  std::unique_ptr<AtFirstPaint> firstPaint;
  app.start();
  firstPaint = std::make_unique<AtFirstPaint>(app.mainWindow());
  ASSERT_TRUE(morvantide::testing::waitUntil([&] { return firstPaint->loaded().has_value(); }));

  for (const std::string_view library :
       {"libcrypto.so", "libsqlite3.so", "libplist", "libfmt.so", "libQt6Network.so", "morvantide-network",
        "libQt6Charts.so", "libQt6OpenGL", "morvantide-charts"}) {
    for (const auto& object : *firstPaint->loaded()) {
      EXPECT_EQ(object.find(library), std::string::npos) << object << " is loaded by the time the window shows";
    }
  }
}

}  // namespace
}  // namespace morvantide::ui
