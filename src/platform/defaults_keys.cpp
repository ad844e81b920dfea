#include "platform/defaults_keys.h"

#include <array>

namespace morvantide::platform {
namespace {

// The settings the Settings window shows, with the value shown while unset. Every reader uses
// the same value, so what a user sees is what the application does.
const std::array<DefaultsKeyDefault, 9>& table() {
  static const std::array<DefaultsKeyDefault, 9> rows{{
      {defaults_keys::safeMode, true},
      {defaults_keys::fullDiskAccessEnabled, false},
      {defaults_keys::autoScanEnabled, false},
      {defaults_keys::autoScanIntervalDays, std::int64_t{7}},
      {defaults_keys::notifyAfterScan, true},
      {defaults_keys::notifyOnLowStorage, true},
      {defaults_keys::showSerialNumber, false},
      {defaults_keys::updateFeedURL, std::string()},
      {defaults_keys::automaticallyChecksForUpdates, true},
  }};
  return rows;
}

}  // namespace

std::span<const DefaultsKeyDefault> defaultsTable() { return table(); }

std::optional<DefaultsValue> defaultValue(std::string_view key) {
  for (const auto& row : table()) {
    if (row.key == key) return row.value;
  }
  return std::nullopt;
}

}  // namespace morvantide::platform
