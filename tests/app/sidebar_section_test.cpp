/*
 * Checks the SidebarSection enumeration and the small navigator that holds the current section.
 * Cases are listed in declaration order, and each case's raw value and id are both its title.
 * Titles are parsed back only on an exact match. The sections fall into six sidebar groups, each
 * with one accent colour. AppNavigator starts on the dashboard and emits selectionChanged on every
 * write, including a repeat of the current value and an empty selection.
 */
#include "app/sidebar_section.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "app/app_navigator.h"

namespace morvantide::app {
namespace {

// Walks allCases in step with the title list. Each section must give the same title as both its
// raw value and its id, and the set of ids must reach 24 distinct entries.
TEST(SidebarSection, TheTwentyFourSectionsInDeclarationOrderWithTheirTitles) {
  const std::vector<std::string_view> titles{
      "Dashboard",        "Vesk AI",          "Smart Clean",      "Deep Clean",       "Storage Analyzer",
      "Duplicate Finder", "Large File Finder", "App Uninstaller", "Startup Manager",  "Memory Optimizer",
      "CPU Monitor",      "Battery",          "SSD Health",       "Network",          "Privacy",
      "Security",         "Malware Scan",     "File Shredder",    "File Recovery",    "History",
      "Automation",       "Benchmarks",       "System Information", "Settings"};
  const auto sections = allCases<SidebarSection>();
  // Asserted rather than expected, so the indexed loop below never reads past the end of titles.
  ASSERT_EQ(sections.size(), titles.size());
  std::set<std::string_view> ids;
  for (std::size_t i = 0; i < sections.size(); ++i) {
    EXPECT_EQ(rawValue(sections[i]), titles[i]);
    EXPECT_EQ(id(sections[i]), titles[i]);
    ids.insert(id(sections[i]));
  }
  // Twenty-four inserts yielding twenty-four set entries proves that no two sections share an id.
  EXPECT_EQ(ids.size(), 24u);
  EXPECT_EQ(sections.front(), SidebarSection::dashboard);
  EXPECT_EQ(sections.back(), SidebarSection::settings);
  EXPECT_EQ(systemImage(SidebarSection::dashboard), "gauge.with.dots.needle.67percent");
  EXPECT_EQ(systemImage(SidebarSection::fileRecovery), "arrow.uturn.backward.circle");
}

// Case, partial words, the empty string and a trailing space all fail to parse, so matching is on
// the whole title exactly as written.
TEST(SidebarSection, TitlesAreMatchedExactly) {
  EXPECT_EQ(fromRawValue<SidebarSection>("Vesk AI"), SidebarSection::veskAssistant);
  EXPECT_EQ(fromRawValue<SidebarSection>("System Information"), SidebarSection::systemInfo);
  for (const auto* text : {"dashboard", "Info", "", "Settings "}) {
    EXPECT_FALSE(fromRawValue<SidebarSection>(text)) << text;
  }
}

TEST(SidebarSection, SixGroupsInSidebarOrderKeepDeclarationOrderWithinEach) {
  const auto groups = groupedSections();
  // The sizes 2+7+3+6+3+3 add up to 24, and 24 distinct sections are seen, so every section
  // appears in exactly one group.
  ASSERT_EQ(groups.size(), 6u);
  const std::vector<std::pair<std::string_view, std::size_t>> expected{
      {"Overview", 2}, {"Cleaning", 7}, {"Storage & Apps", 3}, {"Performance", 6}, {"Protection", 3}, {"System", 3}};
  std::set<SidebarSection> seen;
  for (std::size_t i = 0; i < groups.size(); ++i) {
    EXPECT_EQ(groups[i].title, expected[i].first);
    EXPECT_EQ(groups[i].sections.size(), expected[i].second) << groups[i].title;
    seen.insert(groups[i].sections.begin(), groups[i].sections.end());
  }
  EXPECT_EQ(seen.size(), 24u);
  // Declared after Automation, Benchmarks still closes Performance; Automation opens System.
  EXPECT_EQ(groups[3].sections.back(), SidebarSection::benchmarks);
  EXPECT_EQ(groups[5].sections.front(), SidebarSection::automation);
  // Storage Analyzer sits between Deep Clean and Duplicate Finder in declaration order but belongs
  // elsewhere, so this group is a filtered subsequence that keeps the declared order.
  EXPECT_EQ(groups[1].sections,
            (std::vector<SidebarSection>{SidebarSection::smartClean, SidebarSection::deepClean,
                                         SidebarSection::duplicateFinder, SidebarSection::largeFileFinder,
                                         SidebarSection::fileShredder, SidebarSection::fileRecovery,
                                         SidebarSection::history}));
}

TEST(SidebarSection, EachGroupHasItsAccentColour) {
  // One section per accent colour; each must report the colour of the group it sits in.
  const std::vector<std::pair<SidebarSection, PaletteColor>> cases{
      {SidebarSection::veskAssistant, PaletteColor::gold},    {SidebarSection::history, PaletteColor::emerald},
      {SidebarSection::startupManager, PaletteColor::sapphire}, {SidebarSection::benchmarks, PaletteColor::amber},
      {SidebarSection::malwareScan, PaletteColor::garnet},    {SidebarSection::settings, PaletteColor::slate},
  };
  for (const auto& [section, colour] : cases) EXPECT_EQ(accentColor(section), colour) << rawValue(section);
}

TEST(AppNavigator, StartsOnTheDashboardAndTellsObserversOfEveryWrite) {
  AppNavigator navigator;
  EXPECT_EQ(navigator.selection(), SidebarSection::dashboard);
  std::vector<std::optional<SidebarSection>> heard;
  QObject::connect(&navigator, &AppNavigator::selectionChanged,
                   [&](std::optional<SidebarSection> selection) { heard.push_back(selection); });
  // Writing the value the navigator already holds still counts as a write, as the three-entry
  // expectation below shows.
  navigator.setSelection(SidebarSection::dashboard);
  navigator.setSelection(std::nullopt);
  // go is checked here as a write like setSelection: it also emits and changes the selection.
  navigator.go(SidebarSection::settings);
  EXPECT_EQ(heard, (std::vector<std::optional<SidebarSection>>{SidebarSection::dashboard, std::nullopt,
                                                               SidebarSection::settings}));
  EXPECT_EQ(navigator.selection(), SidebarSection::settings);
}

}  // namespace
}  // namespace morvantide::app
