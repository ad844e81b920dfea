#pragma once

#include <array>
#include <optional>
#include <span>
#include <string_view>
#include <utility>
#include <vector>

#include "core/enum_cases.h"
#include "engine/common/clean_category.h"

namespace morvantide::app {

using engine::PaletteColor;

// The sections of the main window: one sidebar entry and one screen each. The raw value is the
// title shown in the sidebar and the section's identity.
enum class SidebarSection {
  dashboard,
  veskAssistant,
  smartClean,
  deepClean,
  storageAnalyzer,
  duplicateFinder,
  largeFileFinder,
  appUninstaller,
  startupManager,
  memoryOptimizer,
  cpuMonitor,
  battery,
  ssdHealth,
  network,
  privacy,
  security,
  malwareScan,
  fileShredder,
  fileRecovery,
  history,
  automation,
  benchmarks,
  systemInfo,
  settings,
};

inline constexpr std::size_t kSidebarSectionCount = 24;

// The sidebar title, e.g. "Vesk AI"; also the section's identifier.
std::string_view rawValue(SidebarSection section);
inline std::string_view id(SidebarSection section) { return rawValue(section); }
// The symbol name of the section's icon.
std::string_view systemImage(SidebarSection section);
// The title of the sidebar group the section belongs to.
std::string_view group(SidebarSection section);
// The group's colour: "Overview" gold, "Cleaning" emerald, "Storage & Apps" sapphire,
// "Performance" amber, "Protection" garnet, any other group slate.
PaletteColor accentColor(SidebarSection section);

// The six group titles in the order the sidebar shows them.
std::span<const std::string_view> sidebarGroupTitles();

struct SidebarGroup {
  std::string_view title;
  std::vector<SidebarSection> sections;
};
// For each group title in order, the sections of that group in declaration order. Computed
// afresh on every call.
std::vector<SidebarGroup> groupedSections();

}  // namespace morvantide::app

namespace morvantide {
// The 24 sections in declaration order, dashboard first and settings last.
template <>
std::span<const app::SidebarSection> allCases<app::SidebarSection>();
// The section whose title is exactly `raw` (case-sensitive, whole string), or none.
template <>
std::optional<app::SidebarSection> fromRawValue<app::SidebarSection>(std::string_view raw);
}  // namespace morvantide
