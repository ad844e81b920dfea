#pragma once

#include <cstdint>
#include <vector>

#include "engine/common/clean_category.h"
#include "engine/common/cleanable_item.h"

namespace morvantide::app {

// The items of one junk category as its card lists them.
struct CleanItemGroup {
  engine::CleanCategory category;
  // Largest first; items of equal size in the order of the list they came from.
  std::vector<engine::CleanableItem> items;
  // All of them, ticked or not, held at the 64-bit limit.
  std::int64_t totalBytes = 0;

  bool operator==(const CleanItemGroup&) const = default;
};

// The items by category, one group per category that has items: the group with the larger total
// first (equal totals in the categories' display order), each group's items largest first.
std::vector<CleanItemGroup> groupedItems(const std::vector<engine::CleanableItem>& items);

// The ticked items, in their order.
std::vector<engine::CleanableItem> selectedItems(const std::vector<engine::CleanableItem>& items);

// What a clean of `selection` moved: the items of the selection that the clean did not hand
// back, in the selection's order. Items are matched by id only: a row ticked or unticked while
// the clean ran is still the same item.
std::vector<engine::CleanableItem> movedItems(const std::vector<engine::CleanableItem>& selection,
                                              const std::vector<engine::CleanableItem>& notMoved);

// `items` without `moved` (matched by id), in order: the rows that stay after a clean, each as
// it stands now.
std::vector<engine::CleanableItem> withoutItems(const std::vector<engine::CleanableItem>& items,
                                                const std::vector<engine::CleanableItem>& moved);

}  // namespace morvantide::app
