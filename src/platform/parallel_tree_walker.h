#pragma once

#include <filesystem>
#include <functional>
#include <stop_token>
#include <vector>

#include "platform/tree_walker.h"

namespace morvantide::platform {

// Answers, for a folder met during a parallel listing, whether its contents are listed. Called
// from several threads at once: it must be a pure function of the path.
using DescendPredicate = std::function<bool(const std::filesystem::path& folder)>;

// How a parallel listing (ParallelTreeListing) runs, and what it leaves out before anything else
// looks at it.
struct ParallelWalkOptions {
  unsigned threads = 0;            // 0: one per processor
  bool skipHiddenEntries = false;  // names starting with "." are neither listed nor entered
  // Called on a listing thread, in no particular order and long before the visit gets there, for
  // every listed regular file of at least `largeFileSize` bytes.
  std::function<void(const std::filesystem::path& path, const FileStatus& status)> onLargeFileListed;
  std::int64_t largeFileSize = 0;
};

// The allocated size of each root by `rule` and `shared`, exactly as allocatedTreeSizes measures
// it, with the folders of all roots shared out among `threads` threads (0: one per processor) so
// that one large subtree does not keep the others waiting; each entry's status is read once. A
// result is incomplete when `stop` was requested before its walk ended, or when a folder in it
// could not be opened or read for want of descriptors or memory. A folder unreadable for any
// other reason counts 0, as in the serial walk. At most one descriptor per thread is held for the
// roots, however many there are.
std::vector<TreeSize> allocatedTreeSizesInParallel(const std::vector<std::filesystem::path>& roots,
                                                   unsigned threads = 0, std::stop_token stop = {},
                                                   SizeRule rule = SizeRule::filesOnly,
                                                   SharedContent shared = SharedContent::countedInEach);

}  // namespace morvantide::platform
