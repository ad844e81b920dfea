#pragma once

#include <QObject>

#include <functional>
#include <memory>

#include "app/updater.h"

namespace morvantide::app {

// The application's launch step: once the application has started it makes the updater and
// starts it. Until then there is no updater, and the update manager acts as if updates did not
// exist. GUI thread only; the App owns the one delegate.
class AppDelegate final : public QObject {
  Q_OBJECT

 public:
  using UpdaterFactory = std::function<std::unique_ptr<Updater>()>;

  explicit AppDelegate(UpdaterFactory makeUpdater, QObject* parent = nullptr);
  ~AppDelegate() override;

  // Called when the application has finished launching: returns at once, and on the next turn
  // of the event loop the delegate marks itself launched, makes the updater and starts it.
  void applicationDidFinishLaunching();

  // True once the launch step has run; the updater exists exactly from then on.
  bool isLaunched() const { return updaterController_ != nullptr; }
  // The updater; none before the launch step.
  Updater* updaterController() const { return updaterController_.get(); }

 private:
  UpdaterFactory makeUpdater_;
  std::unique_ptr<Updater> updaterController_;
};

// What the rest of the application asks of the updater: a check by hand and the automatic-check
// preference. Before the launch step a check does nothing, the preference reads true and a
// change of it is dropped.
class UpdateManager {
 public:
  explicit UpdateManager(const AppDelegate& delegate) : delegate_(delegate) {}

  void checkForUpdates();
  bool automaticallyChecksForUpdates() const;
  // Stores the choice when the updater exists; the failure of its write.
  Status setAutomaticallyChecksForUpdates(bool enabled);

 private:
  const AppDelegate& delegate_;
};

}  // namespace morvantide::app
