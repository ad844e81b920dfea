#pragma once

#include <cstddef>
#include <filesystem>
#include <memory>
#include <stop_token>
#include <vector>

#include "platform/parallel_tree_walker.h"
#include "platform/tree_walker.h"

namespace morvantide::platform {

// The trees below several roots, listed on a shared set of threads (each folder opened by its
// full path, its entries stat-ed with fstatat relative to its descriptor, a shared stack of
// folders, folders recognised from the listing's entry type without a stat) from the moment the
// object is made, and visited root by root in
// exactly walkTree's order (depth-first, folder entries in byte order of their names) on the
// calling thread, while the listing goes on ahead. A folder is entered when both `descend`
// (during the listing) and the visitor (during the visit) say so; `descend` must accept every
// folder that the visitor would enter, or that folder is visited as empty. Folders reach the
// visitor with their type only (size 0, no inode); every other entry with its full lstat status.
// A root is listed as walkTree lists it: a link to a folder is followed there and nowhere else.
class ParallelTreeListing {
 public:
  ParallelTreeListing(const std::vector<std::filesystem::path>& roots, DescendPredicate descend,
                      const ParallelWalkOptions& options);
  // Stops the listing where it is and waits for its threads.
  ~ParallelTreeListing();
  ParallelTreeListing(const ParallelTreeListing&) = delete;
  ParallelTreeListing& operator=(const ParallelTreeListing&) = delete;

  // Visits the tree of root `index`, once: what it has visited is given back as it goes, so a
  // later visit of the same root sees nothing, not even the root's own entries, and returns
  // true. `stop` is read before
  // every entry, as walkTree reads it; false when it stopped early because of it. `stop` does
  // not end the listing.
  bool visit(std::size_t index, const WalkVisitor& visit, std::stop_token stop = {});

 private:
  class State;

  std::vector<std::filesystem::path> roots_;
  std::unique_ptr<State> state_;
};

}  // namespace morvantide::platform
