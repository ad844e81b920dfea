/*
 * Holds one constant table giving each sidebar section its title, icon symbol and group, indexed
 * by the enum's value. row() reads it directly, so row i must describe the section whose enum
 * value is i. The list of all sections and the lookup from a title back to a section are both
 * derived from the same table. groupedSections rebuilds the groups on each call by scanning the
 * table once per group title. Because of that scan, the order of sections within a group is the
 * table's order.
 */
#include "app/sidebar_section.h"

namespace morvantide::app {
namespace {

// One table row; group must be one of the six group constants below for the section to appear in
// groupedSections and to get its group's colour.
struct SectionRow {
  SidebarSection section;
  std::string_view title;
  std::string_view image;
  std::string_view group;
};

constexpr std::string_view kOverview = "Overview";
constexpr std::string_view kCleaning = "Cleaning";
constexpr std::string_view kStorageAndApps = "Storage & Apps";
constexpr std::string_view kPerformance = "Performance";
constexpr std::string_view kProtection = "Protection";
constexpr std::string_view kSystem = "System";

// Within a group the sidebar follows this order: for example, Cleaning lists Smart Clean, Deep
// Clean, Duplicate Finder, Large File Finder, File Shredder, File Recovery and History.
constexpr std::array<SectionRow, kSidebarSectionCount> kRows{{
    {SidebarSection::dashboard, "Dashboard", "gauge.with.dots.needle.67percent", kOverview},
    {SidebarSection::veskAssistant, "Vesk AI", "sparkles", kOverview},
    {SidebarSection::smartClean, "Smart Clean", "wand.and.stars", kCleaning},
    {SidebarSection::deepClean, "Deep Clean", "bolt.shield", kCleaning},
    {SidebarSection::storageAnalyzer, "Storage Analyzer", "chart.pie", kStorageAndApps},
    {SidebarSection::duplicateFinder, "Duplicate Finder", "doc.on.doc", kCleaning},
    {SidebarSection::largeFileFinder, "Large File Finder", "doc.badge.gearshape", kCleaning},
    {SidebarSection::appUninstaller, "App Uninstaller", "trash.square", kStorageAndApps},
    {SidebarSection::startupManager, "Startup Manager", "power", kStorageAndApps},
    {SidebarSection::memoryOptimizer, "Memory Optimizer", "memorychip", kPerformance},
    {SidebarSection::cpuMonitor, "CPU Monitor", "cpu", kPerformance},
    {SidebarSection::battery, "Battery", "battery.100", kPerformance},
    {SidebarSection::ssdHealth, "SSD Health", "internaldrive", kPerformance},
    {SidebarSection::network, "Network", "network", kPerformance},
    {SidebarSection::privacy, "Privacy", "hand.raised", kProtection},
    {SidebarSection::security, "Security", "lock.shield", kProtection},
    {SidebarSection::malwareScan, "Malware Scan", "ladybug", kProtection},
    {SidebarSection::fileShredder, "File Shredder", "scissors", kCleaning},
    {SidebarSection::fileRecovery, "File Recovery", "arrow.uturn.backward.circle", kCleaning},
    {SidebarSection::history, "History", "list.bullet.clipboard", kCleaning},
    {SidebarSection::automation, "Automation", "clock.arrow.circlepath", kSystem},
    {SidebarSection::benchmarks, "Benchmarks", "speedometer", kPerformance},
    {SidebarSection::systemInfo, "System Information", "info.circle", kSystem},
    {SidebarSection::settings, "Settings", "gearshape", kSystem},
}};

// Filled at compile time from the table, so it lists the sections in exactly the order of kRows.
constexpr std::array<SidebarSection, kSidebarSectionCount> kAllSections = [] {
  std::array<SidebarSection, kSidebarSectionCount> sections{};
  for (std::size_t i = 0; i < kRows.size(); ++i) sections[i] = kRows[i].section;
  return sections;
}();

// The sidebar's group order; groupedSections walks it in this order.
constexpr std::array<std::string_view, 6> kGroupTitles{kOverview, kCleaning, kStorageAndApps,
                                                       kPerformance, kProtection, kSystem};

// The enum value is the index; there is no range check.
const SectionRow& row(SidebarSection section) { return kRows[static_cast<std::size_t>(section)]; }

}  // namespace

std::string_view rawValue(SidebarSection section) { return row(section).title; }
std::string_view systemImage(SidebarSection section) { return row(section).image; }
std::string_view group(SidebarSection section) { return row(section).group; }

// Groups are compared by title text; "System", and any title not listed here, falls through to
// slate.
PaletteColor accentColor(SidebarSection section) {
  const auto title = group(section);
  if (title == kOverview) return PaletteColor::gold;
  if (title == kCleaning) return PaletteColor::emerald;
  if (title == kStorageAndApps) return PaletteColor::sapphire;
  if (title == kPerformance) return PaletteColor::amber;
  if (title == kProtection) return PaletteColor::garnet;
  return PaletteColor::slate;
}

std::span<const std::string_view> sidebarGroupTitles() { return kGroupTitles; }

// Scans all 24 sections once for each of the six titles; a title that no row uses would still
// appear, with an empty list.
std::vector<SidebarGroup> groupedSections() {
  std::vector<SidebarGroup> groups;
  for (const auto title : kGroupTitles) {
    SidebarGroup entry{title, {}};
    for (const auto section : kAllSections) {
      if (group(section) == title) entry.sections.push_back(section);
    }
    groups.push_back(std::move(entry));
  }
  return groups;
}

}  // namespace morvantide::app

namespace morvantide {

// A span over the constant array, so it never allocates and stays valid for the whole run.
template <>
std::span<const app::SidebarSection> allCases<app::SidebarSection>() {
  return app::kAllSections;
}

// For example, "Vesk AI" gives veskAssistant, while "vesk ai" and "Vesk" give none.
template <>
std::optional<app::SidebarSection> fromRawValue<app::SidebarSection>(std::string_view raw) {
  return caseWithRawValue(allCases<app::SidebarSection>(), raw,
                          [](app::SidebarSection section) { return app::rawValue(section); });
}

}  // namespace morvantide
