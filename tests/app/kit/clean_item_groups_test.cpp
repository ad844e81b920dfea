/*
 * Checks the functions that turn a list of cleanable items into category groups and track what a
 * clean removed. groupedItems is run against a table of cases, each listing the expected category
 * order and the item names inside each group. selectedItems, movedItems and withoutItems are
 * checked together, in the order a clean uses them: take the ticked items, work out which of them
 * moved given the ones handed back, then remove the moved ones from the list as it stands now.
 */
#include "app/kit/clean_item_groups.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace morvantide::app {
namespace {

using engine::CleanableItem;
using engine::CleanCategory;

// Lists item names in order, so a group or list can be compared with a plain vector of strings.
std::vector<std::string> names(const std::vector<CleanableItem>& items) {
  std::vector<std::string> out;
  for (const auto& item : items) out.push_back(item.name());
  return out;
}

// Builds an item under a fixed home folder. Items are ticked unless `selected` is false.
CleanableItem item(const char* name, CleanCategory category, std::int64_t bytes, bool selected = true) {
  return CleanableItem(std::filesystem::path("/home/u") / name, category, bytes, selected);
}

TEST(CleanItemGroups, GroupsByCategoryWithTheLargerTotalFirstAndTheLargerItemFirstInside) {
  struct Case {
    const char* what;
    std::vector<CleanableItem> items;
    // Category, then the names in the card's order.
    std::vector<std::pair<CleanCategory, std::vector<std::string>>> groups;
  };
  // In the second case the caches total 3 + 20 = 23 and the logs 5 + 9 = 14, so caches come first
  // even though a log was found first. In the third case the unticked "big" (7) still leads, and
  // the two items of size 4 keep the order they were found in.
  const std::vector<Case> cases{
      {"nothing", {}, {}},
      {"the larger total first, whatever the category and the order found",
       {item("log-a", CleanCategory::userLogs, 5), item("cache-a", CleanCategory::userCaches, 3),
        item("log-b", CleanCategory::userLogs, 9), item("cache-b", CleanCategory::userCaches, 20)},
       {{CleanCategory::userCaches, {"cache-b", "cache-a"}}, {CleanCategory::userLogs, {"log-b", "log-a"}}}},
      {"items of equal size keep their order; unticked items count too",
       {item("first", CleanCategory::tempFiles, 4), item("big", CleanCategory::tempFiles, 7, false),
        item("second", CleanCategory::tempFiles, 4)},
       {{CleanCategory::tempFiles, {"big", "first", "second"}}}},
      {"equal totals in the categories' display order",
       {item("browser", CleanCategory::browserData, 6), item("cache", CleanCategory::userCaches, 6)},
       {{CleanCategory::userCaches, {"cache"}}, {CleanCategory::browserData, {"browser"}}}},
  };
  for (const auto& c : cases) {
    const auto groups = groupedItems(c.items);
    ASSERT_EQ(groups.size(), c.groups.size()) << c.what;
    for (std::size_t i = 0; i < groups.size(); ++i) {
      EXPECT_EQ(groups[i].category, c.groups[i].first) << c.what;
      EXPECT_EQ(names(groups[i].items), c.groups[i].second) << c.what;
    }
  }
  // Adding 1 to INT64_MAX would overflow, so the group's total is expected to stop at INT64_MAX.
  const auto held =
      groupedItems({item("a", CleanCategory::userLogs, INT64_MAX), item("b", CleanCategory::userLogs, 1)});
  EXPECT_EQ(held.front().totalBytes, INT64_MAX) << "a total is held at the limit";
}

TEST(CleanItemGroups, WhatMovedIsMatchedByIdSoARowTickedMeanwhileStillCounts) {
  const std::vector<CleanableItem> list{
      item("a", CleanCategory::userCaches, 1), item("b", CleanCategory::userCaches, 2),
      item("c", CleanCategory::userCaches, 3, false), item("d", CleanCategory::userCaches, 4)};
  const auto selection = selectedItems(list);
  EXPECT_EQ(names(selection), (std::vector<std::string>{"a", "b", "d"}));

  // The clean hands back "b"; meanwhile the user unticked "a" and ticked "c" in the list.
  const auto moved = movedItems(selection, {selection[1]});
  // Of the selection a, b, d, every item except the handed-back b counts as moved, which leaves a
  // and d.
  EXPECT_EQ(names(moved), (std::vector<std::string>{"a", "d"}));
  auto now = list;
  now[0].isSelected = false;
  now[2].isSelected = true;
  // a is removed even though it is now unticked, because a is matched regardless of its tick. b
  // stays because it did not move, and c stays with its new tick.
  const auto left = withoutItems(now, moved);
  EXPECT_EQ(names(left), (std::vector<std::string>{"b", "c"}));
  EXPECT_TRUE(left[1].isSelected) << "a row that stays keeps its tick as it stands now";
}

}  // namespace
}  // namespace morvantide::app
