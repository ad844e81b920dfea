/*
 * Groups cleanable items into category cards and filters item lists by tick or by id. groupedItems
 * sorts items into one bucket per category in an ordered map, sorts each bucket by size, totals it
 * and then orders the groups by total. movedItems and withoutItems both filter by a set of ids
 * that idsOf builds.
 */
#include "app/kit/clean_item_groups.h"

#include <algorithm>
#include <map>
#include <set>

#include "core/saturating_sum.h"

namespace morvantide::app {
namespace {

using engine::CleanableItem;

// Only ids are kept, so items match on id alone whatever their other fields, and a repeated id
// counts once.
std::set<Uuid> idsOf(const std::vector<CleanableItem>& items) {
  std::set<Uuid> ids;
  for (const auto& item : items) ids.insert(item.id);
  return ids;
}

}  // namespace

std::vector<CleanItemGroup> groupedItems(const std::vector<CleanableItem>& items) {
  // Keyed by category, so groups of equal totals keep the categories' display order.
  std::map<engine::CleanCategory, std::vector<CleanableItem>> byCategory;
  // operator[] makes a bucket the first time a category is seen, so only categories that occur get
  // a group, and an empty list gives no groups.
  for (const auto& item : items) byCategory[item.category].push_back(item);
  std::vector<CleanItemGroup> groups;
  for (auto& [category, members] : byCategory) {
    // The sort is stable, so equal sizes keep their input order: sizes 5, 9, 5 come out as 9, then
    // the first 5, then the second.
    std::stable_sort(members.begin(), members.end(),
                     [](const CleanableItem& a, const CleanableItem& b) { return a.sizeBytes > b.sizeBytes; });
    // The total is taken here because the next line moves the members away.
    const auto total = saturatingSum(members, [](const CleanableItem& item) { return item.sizeBytes; });
    groups.push_back({category, std::move(members), total});
  }
  // This sort is stable over the map's category order, so groups with equal totals stay in that
  // order.
  std::stable_sort(groups.begin(), groups.end(),
                   [](const CleanItemGroup& a, const CleanItemGroup& b) { return a.totalBytes > b.totalBytes; });
  return groups;
}

std::vector<CleanableItem> selectedItems(const std::vector<CleanableItem>& items) {
  std::vector<CleanableItem> selected;
  std::copy_if(items.begin(), items.end(), std::back_inserter(selected),
               [](const CleanableItem& item) { return item.isSelected; });
  return selected;
}

std::vector<CleanableItem> movedItems(const std::vector<CleanableItem>& selection,
                                      const std::vector<CleanableItem>& notMoved) {
  // What moved is the selection less what came back, which is the same id filter with the
  // arguments in those roles.
  return withoutItems(selection, notMoved);
}

std::vector<CleanableItem> withoutItems(const std::vector<CleanableItem>& items,
                                        const std::vector<CleanableItem>& moved) {
  // The set is built once, so each item costs one lookup. An empty `moved` keeps every item.
  const auto gone = idsOf(moved);
  std::vector<CleanableItem> left;
  std::copy_if(items.begin(), items.end(), std::back_inserter(left),
               [&](const CleanableItem& item) { return !gone.contains(item.id); });
  return left;
}

}  // namespace morvantide::app
