#pragma once

#include <functional>
#include <optional>
#include <stop_token>
#include <vector>

#include "engine/common/clean_category.h"
#include "engine/common/clean_operation_logger.h"
#include "engine/common/cleanable_item.h"

namespace morvantide::engine {

// What a clean of junk may move besides what every clean moves, asked afresh for each clean.
struct CleanRules {
  // The shared cache and log folders under /Library too.
  bool includeSystemWide = false;
  // Safe mode: an item modified within the last day stays where it is, whatever it was when shown.
  bool safeMode = false;
};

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
  // Asks the path gate about the item just before moving it to the Trash, then moves it if it is
  // still the entry the scan found (skipped otherwise, as by safe mode).
  virtual CleanOutcome cleanSingle(const CleanableItem& item, const CleanRules& rules) = 0;

  // Told what became of each item of a batch, right after its move, on the cleaning thread, and
  // for a failed move why, where the scanner knows.
  using OutcomeCallback =
      std::function<void(const CleanableItem&, CleanOutcome, std::optional<MoveFailureReason> why)>;
  // cleanSingle for each item in order, telling `told` of each; a scanner may read what its gate
  // judges by once for the whole batch.
  virtual void cleanEach(const std::vector<CleanableItem>& items, const CleanRules& rules, const OutcomeCallback& told) {
    for (const auto& item : items) told(item, cleanSingle(item, rules), std::nullopt);
  }
};

}  // namespace morvantide::engine
