/*
 * Drives the application's window for screenshot scenes and holds the table of them. Scene files
 * call registerScene while the program starts, filling a name-sorted map; runScenes then runs the
 * scenes that match its prefixes, all keepsHome ones first, then the changesHome ones. Scenes move
 * with show, act with click and wait with waitFor, waitUntil or settle, which all pump the Qt
 * event loop in short slices. capture saves each picture under both a light and a dark palette.
 */
#include "screenshots/scene_tour.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QPalette>
#include <QStyle>
#include <QTest>
#include <QThread>

#include <algorithm>
#include <cstdio>
#include <map>

#include "app/kit/desktop_palette.h"
#include "ui/screen_table.h"

namespace morvantide::screenshots {
namespace {

struct Registered {
  Scene scene;
  SceneEffect effect;
};

// Built on first use: scene files register themselves while the program starts, in an order
// nobody controls.
std::map<std::string, Registered>& registry() {
  // Sorted by name, which is the order runScenes keeps inside each effect group:
  // "z-cleaning-1-smart-clean-moved" therefore runs after "history-entries".
  static std::map<std::string, Registered> scenes;
  return scenes;
}

void complain(const QString& message) { std::fprintf(stderr, "  %s\n", qPrintable(message)); }

}  // namespace

Tour::Tour(app::App& app, QString outFolder) : app_(app), outFolder_(std::move(outFolder)) {}

// For example, with Smart Clean shown, show(smartClean) goes to the Dashboard for 50 ms and then
// back; asking for the Dashboard twice passes through Settings instead.
QWidget* Tour::show(app::SidebarSection section) {
  // The navigator keeps a screen that is already shown; passing through another section builds
  // the wanted one afresh.
  if (window().shownSection() == section) {
    window().navigator().go(section == app::SidebarSection::dashboard ? app::SidebarSection::settings
                                                                      : app::SidebarSection::dashboard);
    settle(50);
  }
  window().navigator().go(section);
  settle();
  return screen();
}

// Looks in the current screen, then the window, then other top-level widgets such as dialogs; in
// each, the root is tested before its descendants, and fits must accept the match.
QWidget* Tour::findWidget(const QString& objectName, const std::function<bool(QWidget*)>& fits) {
  const auto search = [&](QWidget* root) -> QWidget* {
    if (root == nullptr) return nullptr;
    if (root->objectName() == objectName && fits(root)) return root;
    for (auto* widget : root->findChildren<QWidget*>(objectName)) {
      if (fits(widget)) return widget;
    }
    return nullptr;
  };
  if (auto* found = search(screen())) return found;
  if (auto* found = search(&window())) return found;
  for (auto* topLevel : QApplication::topLevelWidgets()) {
    if (topLevel == &window()) continue;
    if (auto* found = search(topLevel)) return found;
  }
  return nullptr;
}

bool Tour::click(const QString& objectName) {
  auto* widget = find(objectName);
  // The message names the first check that failed, in the order missing, hidden, disabled.
  if (widget == nullptr || !widget->isVisible() || !widget->isEnabled()) {
    complain(QStringLiteral("cannot click \"%1\": %2")
                 .arg(objectName, widget == nullptr ? QStringLiteral("no such widget")
                                                    : !widget->isVisible() ? QStringLiteral("hidden")
                                                                           : QStringLiteral("disabled")));
    return false;
  }
  QTest::mouseClick(widget, Qt::LeftButton);
  settle(100);
  return true;
}

// The condition is tested before the deadline, so one already true returns at once, even with a
// zero timeout.
bool Tour::waitUntil(const std::function<bool()>& condition, const QString& what, int timeoutMs) {
  QDeadlineTimer deadline(timeoutMs);
  while (!condition()) {
    if (deadline.hasExpired()) {
      complain(QStringLiteral("gave up after %1 ms waiting for %2").arg(timeoutMs).arg(what));
      return false;
    }
    // Runs pending deleteLater deletions, which processEvents here may leave, so screens being
    // replaced are gone before the condition looks again.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    QThread::msleep(5);
  }
  return true;
}

bool Tour::waitFor(const QString& objectName, int timeoutMs) {
  return waitUntil(
      [&] {
        return findWidget(objectName, [](QWidget* widget) { return widget->isVisible(); }) != nullptr;
      },
      QStringLiteral("\"%1\" to show").arg(objectName), timeoutMs);
}

// Unlike waitUntil, always spends the whole time, pumping events the same way.
void Tour::settle(int milliseconds) {
  QDeadlineTimer deadline(milliseconds);
  while (!deadline.hasExpired()) {
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    QThread::msleep(5);
  }
}

std::unique_ptr<app::MainWindow> windowWith(Tour& tour, const app::ScreenServices& services,
                                            app::SidebarSection section) {
  // The caller owns the window; it takes the tour window's size so its pictures share those
  // dimensions.
  auto window = std::make_unique<app::MainWindow>(services, ui::screenTable(), app::MainWindow::Tasks{});
  window->resize(tour.window().size());
  window->show();
  window->navigator().go(section);
  tour.settle();
  return window;
}

bool Tour::capture(const QString& name, QWidget* target) {
  if (target == nullptr) target = &window();
  bool ok = true;
  const QPalette light = QApplication::style()->standardPalette();
  for (const auto& [appearance, palette] : {std::pair{QStringLiteral("light"), light},
                                            std::pair{QStringLiteral("dark"), app::darkPalette()}}) {
    QApplication::setPalette(palette);
    settle(200);
    const QString folder = outFolder_ + QLatin1Char('/') + appearance;
    QDir().mkpath(folder);
    const QString file = folder + QLatin1Char('/') + name + QStringLiteral(".png");
    // A failed save marks the result false, but the other appearance is still tried; "dashboard"
    // goes to OUT/light/dashboard.png and OUT/dark/dashboard.png.
    if (!target->grab().save(file)) {
      complain(QStringLiteral("could not write %1").arg(file));
      ok = false;
    }
  }
  QApplication::setPalette(light);
  settle(100);
  return ok;
}

// Leaves the palette as it is and writes one file under as-is, for scenes that set their own
// appearance.
bool Tour::captureAsIs(const QString& name) {
  const QString folder = outFolder_ + QStringLiteral("/as-is");
  QDir().mkpath(folder);
  const QString file = folder + QLatin1Char('/') + name + QStringLiteral(".png");
  if (window().grab().save(file)) return true;
  complain(QStringLiteral("could not write %1").arg(file));
  return false;
}

bool registerScene(std::string name, Scene scene, SceneEffect effect) {
  // emplace leaves an existing entry alone: a second scene with a taken name is dropped and false
  // returned.
  const bool added = registry().emplace(name, Registered{std::move(scene), effect}).second;
  if (!added) std::fprintf(stderr, "The scene \"%s\" is registered twice.\n", name.c_str());
  return added;
}

bool runScenes(Tour& tour, const std::vector<std::string>& prefixes) {
  // No prefixes selects every scene; "history" selects history-empty and history-entries.
  const auto wanted = [&](const std::string& name) {
    return prefixes.empty() || std::any_of(prefixes.begin(), prefixes.end(),
                                           [&](const std::string& prefix) { return name.starts_with(prefix); });
  };
  std::vector<std::string> failed;
  int run = 0;
  // All keepsHome scenes run before any changesHome scene, whatever their names.
  for (const auto effect : {SceneEffect::keepsHome, SceneEffect::changesHome}) {
    for (const auto& [name, registered] : registry()) {
      if (registered.effect != effect || !wanted(name)) continue;
      std::fprintf(stderr, "Scene %s\n", name.c_str());
      ++run;
      if (!registered.scene(tour)) failed.push_back(name);
    }
  }
  if (run == 0) std::fprintf(stderr, "No scene matches.\n");
  for (const auto& name : failed) std::fprintf(stderr, "The scene \"%s\" failed.\n", name.c_str());
  return run > 0 && failed.empty();
}

}  // namespace morvantide::screenshots
