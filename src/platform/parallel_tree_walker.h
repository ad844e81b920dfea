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

// What a parallel listing leaves out before anything else looks at it.
struct ParallelWalkOptions {
  unsigned threads = 0;            // 0: one per processor
  bool skipHiddenEntries = false;  // names starting with "." are neither listed nor entered
  std::stop_token listingStop;     // ends the listing early; what was listed is still visited
};

// The same walk as walkTree, with the system calls spread over several threads: the tree is
// first listed in parallel (openat/fstatat relative to each folder's descriptor, a shared queue
// of folders, folders recognised from the listing's entry type without a stat), and then
// `visit` is called on the calling thread for every listed entry in exactly walkTree's order
// (depth-first, folder entries in byte order of their names). A folder is entered when both
// `descend` (during the listing) and `visit` (during the replay) say so; `descend` must accept
// every folder that `visit` would enter, or that folder is visited as empty. Folders reach
// `visit` with their type only (size 0, no inode); every other entry with its full lstat status.
// `stop` is read before every visited entry, as walkTree reads it, and between listings.
// Returns false when it stopped early because `stop` was requested.
bool walkTreeInParallel(const std::filesystem::path& root, const DescendPredicate& descend, const WalkVisitor& visit,
                        const ParallelWalkOptions& options, std::stop_token stop = {});

// The allocated size of each root, exactly as allocatedTreeSize measures it, with the folders
// of all roots shared out among `threads` threads (0: one per processor) so that one large
// subtree does not keep the others waiting. A result is incomplete when `stop` was requested
// before its walk ended.
std::vector<TreeSize> allocatedTreeSizesInParallel(const std::vector<std::filesystem::path>& roots,
                                                   unsigned threads = 0, std::stop_token stop = {});

}  // namespace morvantide::platform
