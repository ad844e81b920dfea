#pragma once

#include <array>
#include <optional>
#include <span>
#include <string_view>

#include "core/enum_cases.h"

namespace morvantide::engine {

// The palette colours the cleaning engine names; the visual kit maps them to colours.
enum class PaletteColor { gold, emerald, sapphire, amethyst, garnet, amber, slate };

// The nine kinds of reclaimable data. The raw value is the display name and the identity.
enum class CleanCategory {
  userCaches,
  userLogs,
  xcodeDerivedData,
  xcodeArchives,
  packageManagerCaches,
  tempFiles,
  browserData,
  mailAttachments,
  downloadsClutter,
};

// The display name, e.g. "App Caches".
std::string_view rawValue(CleanCategory category);
// The symbol name of the category's icon.
std::string_view systemImage(CleanCategory category);
// The palette colour the category is drawn in; several categories share one.
PaletteColor tint(CleanCategory category);
// What removing the data costs the user; present for three categories only.
std::optional<std::string_view> rebuildWarning(CleanCategory category);

// The nine categories in display order (the order of allCases).
inline constexpr std::array<CleanCategory, 9> kAllCleanCategories{
    CleanCategory::userCaches,           CleanCategory::userLogs, CleanCategory::xcodeDerivedData,
    CleanCategory::xcodeArchives,        CleanCategory::packageManagerCaches,
    CleanCategory::tempFiles,            CleanCategory::browserData,
    CleanCategory::mailAttachments,      CleanCategory::downloadsClutter,
};

}  // namespace morvantide::engine

namespace morvantide {
// The nine categories in display order.
template <>
std::span<const engine::CleanCategory> allCases<engine::CleanCategory>();
// The category whose display name is exactly `raw` (case-sensitive), or none.
template <>
std::optional<engine::CleanCategory> fromRawValue<engine::CleanCategory>(std::string_view raw);
}  // namespace morvantide
