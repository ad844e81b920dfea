// The main window on three screens at once: a wide one, a laptop's and a small one, as the
// offscreen platform's configuration in this folder lays them out.
#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QLayout>
#include <QScreen>
#include <QWindow>

#include <algorithm>

#include "app/kit/screen_room.h"
#include "app/main_window.h"
#include "support/app_fixture.h"
#include "ui/screen_table.h"

namespace morvantide::app {
namespace {

const QSize kWanted(MainWindow::smallestWidth, MainWindow::smallestHeight);

QScreen* screenNamed(const QString& name) {
  for (auto* screen : QGuiApplication::screens()) {
    if (screen->name() == name) return screen;
  }
  return nullptr;
}

// Puts the shown window on `screen`, at its top-left corner, as a window manager does when the
// user drags it there.
void moveTo(MainWindow& window, QScreen* screen) {
  window.windowHandle()->setScreen(screen);
  window.move(screen->availableGeometry().topLeft());
  morvantide::testing::processEvents();
}

TEST(ScreenRoom, TheScreensAreThoseOfTheConfiguration) {
  ASSERT_EQ(QGuiApplication::screens().size(), 3) << "run with QT_QPA_PLATFORM=offscreen:configfile=three_screens.json";
  EXPECT_EQ(screenNamed(QStringLiteral("small"))->availableGeometry().size(), QSize(1280, 720));
}

TEST(ScreenRoom, AtItsSmallestTheWindowAndItsFrameFitEachScreen) {
  morvantide::testing::AppFixture fixture;
  for (const auto* name : {"wide", "laptop", "small"}) {
    QScreen* screen = screenNamed(QString::fromLatin1(name));
    ASSERT_NE(screen, nullptr) << name;
    MainWindow window(fixture.screenServices(), ui::screenTable(), {});
    window.show();
    moveTo(window, screen);
    window.resize(window.minimumSize());
    morvantide::testing::processEvents();
    const QSize available = screen->availableGeometry().size();
    EXPECT_EQ(window.screen(), screen) << name;
    EXPECT_LE(window.width() + kWindowFrameRoom.width(), available.width()) << name;
    EXPECT_LE(window.height() + kWindowFrameRoom.height(), available.height()) << name;
    // Capped only where the screen is too small for it.
    EXPECT_EQ(window.minimumWidth(), std::min(kWanted.width(), available.width() - kWindowFrameRoom.width())) << name;
    EXPECT_EQ(window.minimumHeight(), std::min(kWanted.height(), available.height() - kWindowFrameRoom.height()))
        << name;
    // The window's own parts ask for no more than that: nothing is pressed out of it.
    EXPECT_LE(window.layout()->minimumSize().width(), window.width()) << name;
    EXPECT_LE(window.layout()->minimumSize().height(), window.height()) << name;
  }
}

TEST(ScreenRoom, TheSmallestSizeFollowsTheWindowToAnotherScreen) {
  morvantide::testing::AppFixture fixture;
  MainWindow window(fixture.screenServices(), ui::screenTable(), {});
  window.show();
  QScreen* wide = screenNamed(QStringLiteral("wide"));
  QScreen* small = screenNamed(QStringLiteral("small"));
  moveTo(window, wide);
  window.resize(1600, 1000);
  morvantide::testing::processEvents();
  EXPECT_EQ(window.minimumSize(), kWanted);

  // On the small screen the window is held to its room, and made to fit it.
  moveTo(window, small);
  EXPECT_EQ(window.minimumSize(), QSize(1100, 720 - kWindowFrameRoom.height()));
  EXPECT_EQ(window.size(), QSize(1280, 720) - kWindowFrameRoom);

  // Back on the wide screen it asks for its full smallest size again, and grows to it.
  moveTo(window, wide);
  EXPECT_EQ(window.minimumSize(), kWanted);
  EXPECT_EQ(window.size(), QSize(1280 - kWindowFrameRoom.width(), kWanted.height()));
}

}  // namespace
}  // namespace morvantide::app
