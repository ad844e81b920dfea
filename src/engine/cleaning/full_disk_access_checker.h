#pragma once

#include "platform/defaults_store.h"
#include "platform/full_disk_access_probe.h"

namespace morvantide::engine {

// The one rule for scanning and cleaning outside the home folder: the user's setting
// "fullDiskAccessEnabled" and the access probe together. Nothing is cached: every answer reads
// the setting and asks the probe afresh, at the moment it is needed.
class FullDiskAccessChecker {
 public:
  FullDiskAccessChecker(const platform::DefaultsStore& defaults, const platform::FullDiskAccessProbe& probe)
      : defaults_(defaults), probe_(probe) {}

  // Whether the permission is held (the probe alone).
  bool isGranted() const;
  // Whether the system has the permission at all (the probe alone).
  bool isAvailable() const { return probe_.isAvailable(); }
  // The setting, and only when it is on, the probe. An absent setting is off.
  bool isActiveForScanning() const;

 private:
  const platform::DefaultsStore& defaults_;
  const platform::FullDiskAccessProbe& probe_;
};

}  // namespace morvantide::engine
