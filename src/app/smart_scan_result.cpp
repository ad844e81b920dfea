/*
 * Derives a smart-scan result's combined item list, its names and its byte totals from its three
 * cleanable lists; every total is summed with saturation.
 */
#include "app/smart_scan_result.h"

#include "core/saturating_sum.h"
#include "engine/common/item_names.h"

namespace morvantide::app {

std::int64_t totalBytes(const std::vector<engine::CleanableItem>& items) {
  return saturatingSum(items, [](const engine::CleanableItem& item) { return item.sizeBytes; });
}

std::vector<engine::CleanableItem> SmartScanResult::allCleanableItems() const {
  std::vector<engine::CleanableItem> items;
  items.reserve(junkItems.size() + mailItems.size() + downloadItems.size());
  items.insert(items.end(), junkItems.begin(), junkItems.end());
  items.insert(items.end(), mailItems.begin(), mailItems.end());
  items.insert(items.end(), downloadItems.begin(), downloadItems.end());
  return items;
}

std::vector<std::string> SmartScanResult::allItemNames() const {
  auto items = allCleanableItems();
  // The scan's names are used only when they match the items one for one. For example, 3 items
  // with no stored names fall back to names made from their paths.
  if (itemNames.size() == items.size()) return itemNames;
  return engine::distinctItemNames(engine::pathsOf(items));
}

std::int64_t SmartScanResult::reclaimableBytes() const {
  // Two saturating adds: if junk alone already totals the 64-bit maximum, adding Mail and
  // Downloads leaves it there.
  return saturatingAdd(saturatingAdd(junkBytes(), mailBytes()), downloadBytes());
}

std::int64_t SmartScanResult::junkBytes() const { return totalBytes(junkItems); }
std::int64_t SmartScanResult::mailBytes() const { return totalBytes(mailItems); }
std::int64_t SmartScanResult::downloadBytes() const { return totalBytes(downloadItems); }

}  // namespace morvantide::app
