// Scenes of the screenshot tour. A scene drives the real window into states of a screen through
// its widgets, as a user would, and takes a picture of each state. The tour (run by
// scripts/screenshots.sh on a fixture home under a virtual display) runs every registered scene
// once, in the order of their names, and each picture is taken in the light and in the dark
// appearance: OUT_DIR/light/NAME.png and OUT_DIR/dark/NAME.png.
//
// To add the pictures of a screen, write tests/screenshots/<screen>_scenes.cpp (every .cpp file
// of this folder joins the tour) with one or more scene functions and register them:
//
//   #include "screenshots/scene_tour.h"
//
//   namespace morvantide::screenshots {
//   namespace {
//
//   bool spaceMap(Tour& tour) {
//     tour.show(app::SidebarSection::storageAnalyzer);           // a freshly built screen
//     if (!tour.waitFor(QStringLiteral("spaceMap"))) return false;  // its scan has ended
//     return tour.capture(QStringLiteral("storage-analyzer-space-map"));
//   }
//
//   const bool registered = registerScene("storage-analyzer-space-map", spaceMap);
//
//   }  // namespace
//   }  // namespace morvantide::screenshots
//
// Widgets are found by object name (set one on everything a scene needs to press or wait for).
// A scene that changes the fixture home (cleans, moves to the Trash, shreds) registers with
// SceneEffect::changesHome and runs after every scene that needs the home as it was built.
// `morvantide-screenshot-tour OUT_DIR PREFIX...` (and scripts/screenshots.sh OUT_DIR PREFIX...)
// runs only the scenes whose names begin with one of the prefixes.
#pragma once

#include <QString>
#include <QWidget>

#include <functional>
#include <memory>
#include <string>

#include "app/app.h"
#include "app/main_window.h"
#include "app/screen_services.h"
#include "app/sidebar_section.h"

namespace morvantide::screenshots {

// What the tour offers a scene: the application with its window, and helpers that wait for
// the window instead of sleeping for a guessed time. Every helper that fails says why on the
// standard error and returns false (or none), so a scene can end with `return false`.
class Tour {
 public:
  Tour(app::App& app, QString outFolder);

  app::App& app() { return app_; }
  app::MainWindow& window() { return *app_.mainWindow(); }

  // Shows a freshly built screen of `section` (built again when it is already shown), lets it
  // settle and returns it.
  QWidget* show(app::SidebarSection section);
  // The screen shown now.
  QWidget* screen() { return window().currentScreen(); }

  // The widget named `objectName` of type T: in the current screen first, then anywhere in the
  // window, then in the application's other windows (dialogs without a parent). None when
  // there is no such widget.
  template <typename T = QWidget>
  T* find(const QString& objectName) {
    return qobject_cast<T*>(findWidget(objectName, [](QWidget* widget) { return qobject_cast<T*>(widget) != nullptr; }));
  }
  // Clicks the widget named `objectName` (a button) with the mouse and lets the window settle;
  // false when it is missing, hidden or disabled.
  bool click(const QString& objectName);
  // Runs the event loop until `condition` holds; false when `timeoutMs` passed first, naming
  // `what` was awaited.
  bool waitUntil(const std::function<bool()>& condition, const QString& what, int timeoutMs = 30000);
  // Waits until a visible widget named `objectName` exists.
  bool waitFor(const QString& objectName, int timeoutMs = 30000);
  // Lets posted events, deferred deletions and a few frames of animation run.
  void settle(int milliseconds = 300);

  // Takes the picture `name` of the main window, or of `window` (a dialog), in the light and in
  // the dark appearance, and returns to the light one.
  bool capture(const QString& name, QWidget* window = nullptr);
  // Takes the picture `name` of the main window in the palette the application has chosen itself:
  // OUT_DIR/as-is/NAME.png.
  bool captureAsIs(const QString& name);

 private:
  QWidget* findWidget(const QString& objectName, const std::function<bool(QWidget*)>& fits);

  app::App& app_;
  QString outFolder_;
};

// A main window of its own over `services` (the tour's with some replaced), the size of the
// tour's, showing `section`.
std::unique_ptr<app::MainWindow> windowWith(Tour& tour, const app::ScreenServices& services,
                                            app::SidebarSection section);

// What a scene does to the fixture home.
enum class SceneEffect { keepsHome, changesHome };

// A scene: drives the window and takes its pictures; false when something it waited for did not
// come (the tour goes on with the next scene and fails at the end).
using Scene = std::function<bool(Tour& tour)>;

// Adds a scene to the tour; called while the program starts (to initialise a constant of the
// scene's file), so it returns true. Names are unique; they order the scenes.
bool registerScene(std::string name, Scene scene, SceneEffect effect = SceneEffect::keepsHome);

// Runs the registered scenes whose names begin with one of `prefixes` (all when none), those
// that keep the home first; false when a scene failed.
bool runScenes(Tour& tour, const std::vector<std::string>& prefixes);

}  // namespace morvantide::screenshots
