#include "engine/cleaning/full_disk_access_checker.h"

#include "platform/defaults_keys.h"

namespace morvantide::engine {

bool FullDiskAccessChecker::isGranted() const { return probe_.isGranted(); }

bool FullDiskAccessChecker::isActiveForScanning() const {
  // The probe is not asked while the setting is off.
  return defaults_.boolValue(platform::defaults_keys::fullDiskAccessEnabled) && probe_.isGranted();
}

}  // namespace morvantide::engine
