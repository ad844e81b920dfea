#pragma once

#include <functional>
#include <stop_token>
#include <vector>

#include "engine/common/clean_category.h"
#include "engine/common/clean_operation_logger.h"
#include "engine/common/cleanable_item.h"

namespace morvantide::engine {

// What the scan coordinator needs of a junk scanner: a scan and the gated move of one item.
// JunkScanner is the real one; tests hand the coordinator a scanner they can hold.
class JunkScanBackend {
 public:
  // Told each category as its root is reached; runs on the scanning thread and must not block.
  using CategoryCallback = std::function<void(CleanCategory)>;

  virtual ~JunkScanBackend() = default;

  // The junk items, largest first. A requested stop ends the scan early with what was found.
  virtual std::vector<CleanableItem> scan(bool includeSystemWide, bool includeDeep,
                                          const CategoryCallback& onCategoryStart, std::stop_token stop) = 0;
  // Asks the path gate about the item just before moving it to the Trash, then moves it.
  virtual CleanOutcome cleanSingle(const CleanableItem& item, bool includeSystemWide) = 0;
};

}  // namespace morvantide::engine
