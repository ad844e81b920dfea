/*
 * Makes the updater on the event loop's next turn after launch, and passes the update manager's
 * calls to it once it exists; until then a check does nothing, the preference reads true and a
 * change returns an empty status.
 */
#include "app/app_delegate.h"

#include <QTimer>

namespace morvantide::app {

AppDelegate::AppDelegate(UpdaterFactory makeUpdater, QObject* parent)
    : QObject(parent), makeUpdater_(std::move(makeUpdater)) {}

AppDelegate::~AppDelegate() = default;

void AppDelegate::applicationDidFinishLaunching() {
  QTimer::singleShot(0, this, [this] {
    // A later call finds the updater already made and makes no second one.
    if (updaterController_) return;
    // Made and stored in one step, so whoever sees the delegate launched also sees the updater.
    updaterController_ = makeUpdater_();
    if (updaterController_) updaterController_->start();
  });
}

void UpdateManager::checkForUpdates() {
  if (auto* updater = delegate_.updaterController()) updater->checkForUpdates();
}

bool UpdateManager::automaticallyChecksForUpdates() const {
  if (const auto* updater = delegate_.updaterController()) return updater->automaticallyChecksForUpdates();
  return true;
}

Status UpdateManager::setAutomaticallyChecksForUpdates(bool enabled) {
  if (auto* updater = delegate_.updaterController()) return updater->setAutomaticallyChecksForUpdates(enabled);
  return {};
}

}  // namespace morvantide::app
