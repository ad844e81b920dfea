#pragma once

#include <array>
#include <optional>
#include <span>
#include <string_view>

#include "core/enum_cases.h"

namespace morvantide::app {

// The six steps of the smart scan, in the order they run. The raw value is the status text
// shown while the step runs, and the phase's identity.
enum class SmartScanPhase { junk, mail, downloads, malware, storage, launchItems };

// "Scanning caches and logs", "Scanning Mail attachments", "Scanning old Downloads", "Checking
// launch items" (the malware check), "Finding large files", "Reviewing startup items".
std::string_view rawValue(SmartScanPhase phase);

}  // namespace morvantide::app

namespace morvantide {
// The six phases in the order they run.
template <>
std::span<const app::SmartScanPhase> allCases<app::SmartScanPhase>();
// The phase whose status text is exactly `raw` (case-sensitive, whole string), or none.
template <>
std::optional<app::SmartScanPhase> fromRawValue<app::SmartScanPhase>(std::string_view raw);
}  // namespace morvantide
