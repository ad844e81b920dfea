#pragma once

#include <optional>
#include <span>
#include <string_view>

#include "platform/defaults_value.h"

namespace morvantide::platform {

// Every key the application stores. Settings have a default that every reader and every screen
// shares; state keys have none (absent until first written).
namespace defaults_keys {
inline constexpr std::string_view safeMode = "safeMode";
inline constexpr std::string_view fullDiskAccessEnabled = "fullDiskAccessEnabled";
inline constexpr std::string_view autoScanEnabled = "autoScanEnabled";
inline constexpr std::string_view autoScanIntervalDays = "autoScanIntervalDays";
inline constexpr std::string_view notifyAfterScan = "notifyAfterScan";
inline constexpr std::string_view notifyOnLowStorage = "notifyOnLowStorage";
inline constexpr std::string_view showSerialNumber = "showSerialNumber";
// Where the update check reads the newest version (empty: updates are not configured), and
// whether it also checks by itself when the application starts.
inline constexpr std::string_view updateFeedURL = "updateFeedURL";
inline constexpr std::string_view automaticallyChecksForUpdates = "automaticallyChecksForUpdates";
inline constexpr std::string_view lastBackgroundJunkScanDate = "lastBackgroundJunkScanDate";
inline constexpr std::string_view trashDigestLastCheckDate = "trashDigestLastCheckDate";
inline constexpr std::string_view folderSizeCacheEntries = "folderSizeCache.entries";
// The runaway-space monitor keys are "runawayMonitor." + a path relative to home + ".size"/".date".
inline constexpr std::string_view runawayMonitorPrefix = "runawayMonitor.";
}  // namespace defaults_keys

struct DefaultsKeyDefault {
  std::string_view key;
  DefaultsValue value;
};

// The table of defaults, one row per setting.
std::span<const DefaultsKeyDefault> defaultsTable();

// The default of `key`, none for a state key or an unknown key.
std::optional<DefaultsValue> defaultValue(std::string_view key);

}  // namespace morvantide::platform
