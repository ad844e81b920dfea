#pragma once

#include <QString>

#include "core/result.h"

namespace morvantide::app {

// What an update check found, as the user is told it.
struct UpdateCheckOutcome {
  enum class Kind { notConfigured, upToDate, available, failed };
  Kind kind = Kind::failed;
  QString title;
  QString detail;
  // The version the feed names; empty when none was read.
  QString latestVersion;
};

// Shows the outcome of a check to the user.
class UpdateUserDriver {
 public:
  virtual ~UpdateUserDriver() = default;
  virtual void show(const UpdateCheckOutcome& outcome) = 0;
};

// Finds out whether a newer version exists and tells the user. It never downloads or installs
// anything: the package manager does that. GUI thread only.
class Updater {
 public:
  virtual ~Updater() = default;
  // Begins the updater's own work (an automatic check, when it is on).
  virtual void start() = 0;
  // A check the user asked for: its outcome is shown whatever it is.
  virtual void checkForUpdates() = 0;
  virtual bool automaticallyChecksForUpdates() const = 0;
  // Stores the choice; the failure of the write that keeps it for the next run.
  virtual Status setAutomaticallyChecksForUpdates(bool enabled) = 0;
};

}  // namespace morvantide::app
