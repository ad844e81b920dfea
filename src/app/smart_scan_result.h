#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/common/cleanable_item.h"
#include "platform/environment.h"
#include "services/startup/malware_scanner.h"

namespace morvantide::app {

// What one smart scan found: the three lists of items it may move to the Trash, the launch items
// the malware check flagged, and the counts of startup items and large files (the files and the
// agents themselves are not kept).
struct SmartScanResult {
  std::vector<engine::CleanableItem> junkItems;
  std::vector<engine::CleanableItem> mailItems;
  std::vector<engine::CleanableItem> downloadItems;
  std::vector<services::MalwareScanner::Finding> malwareFindings;
  std::int64_t launchItemCount = 0;
  std::int64_t largeFileCount = 0;
  std::int64_t largeFileBytes = 0;
  // When the scan ended; a cancelled scan keeps its start time. The scan sets it from its clock.
  platform::SystemTime scannedAt{};
  // The names of allCleanableItems(), in its order, as the scan gave them; none where it named
  // nothing.
  std::vector<std::string> itemNames;

  // The junk, then the Mail, then the Downloads items.
  std::vector<engine::CleanableItem> allCleanableItems() const;
  // The names of allCleanableItems(): those the scan gave, else the names of their paths alone.
  std::vector<std::string> allItemNames() const;
  // The sizes of all cleanable items together (large files and findings never count), held at
  // the 64-bit limit like every byte total below.
  std::int64_t reclaimableBytes() const;
  std::int64_t junkBytes() const;
  std::int64_t mailBytes() const;
  std::int64_t downloadBytes() const;
};

// The saturating sum of the items' sizes; 0 for none.
std::int64_t totalBytes(const std::vector<engine::CleanableItem>& items);

}  // namespace morvantide::app
