#pragma once

#include <QString>

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <sys/types.h>
#include <vector>

#include "engine/common/locations.h"

namespace morvantide::app {

// The version as Settings shows it: the version, " (", the build number and ")"; "1.1" stands in
// for a missing version and "2" for a missing build number, so the line never fails.
QString versionLine(const std::optional<QString>& shortVersion, const std::optional<QString>& build);
// This program's line: the version and build number it was built with.
QString applicationVersionLine();
// The About section's caption: what this release brings, headed by this program's version
// ("v0.1.0: unified Smart Scan, ...").
QString aboutCaption();

// What the Scope section says of where Morvantide reads and cleans: inside the home folder, and
// in `elsewhere` (the folders it cleans outside the home folder, into the Trash of their disk).
QString scopeText(const std::vector<engine::ElsewhereFolder>& elsewhere);

// The login name of user `uid`; its number where the user database has no entry for it. It may
// ask a directory service, so it is read off the GUI thread.
QString accountName(uid_t uid);

// One choice of the "Frequency" picker: its label and the days it stores.
struct FrequencyChoice {
  std::string_view label;
  std::int64_t days;
};
// "Daily" (1), "Weekly" (7) and "Monthly" (30), in this order.
std::span<const FrequencyChoice> frequencyChoices();

}  // namespace morvantide::app
