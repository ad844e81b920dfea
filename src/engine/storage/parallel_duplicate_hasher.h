#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <stop_token>
#include <vector>

#include "engine/storage/duplicate_search.h"
#include "engine/storage/storage_results.h"
#include "platform/file_system.h"

namespace morvantide::engine {

class EarlyHashes;

// The hashing phase of the duplicate search with the same results and reports as
// DuplicateFinder::hashClasses, but faster: each length class is first split by a hash of its
// files' first bytes (and, for large files, last bytes), so that a file that differs from every
// other file of its length early or late is never read to the end; only the files that still
// share both with another file are read in full. Of those, one file per set is run through
// SHA-256 and the others are compared with it byte for byte as they are read: a file equal to
// it has its digest. Several threads take up classes ahead of the caller; the caller's thread
// hands out progress reports and groups in class order, as the serial search does, and work done
// past the point where it sees a cancellation or reaches `maxGroups` is thrown away, so that a
// cancellation from inside a progress report gives exactly the serial result.
class ParallelDuplicateHasher {
 public:
  // `threads` 0: one per processor, at most duplicate_search::maxThreads.
  explicit ParallelDuplicateHasher(const platform::FileSystem& fs, unsigned threads = 0);
  ~ParallelDuplicateHasher();
  ParallelDuplicateHasher(const ParallelDuplicateHasher&) = delete;
  ParallelDuplicateHasher& operator=(const ParallelDuplicateHasher&) = delete;

  // Told of files as the sizing phase's listing finds them, from any thread and in any order: a
  // file of duplicate_search::hashEachFromLength or more is hashed in the background from the
  // moment a second file of its length is heard of, so that its digest is ready, or nearly, when
  // hashClasses takes its class up. Digests made this way are the same as those made later, and are used
  // only for the files of the classes handed to hashClasses, never past a cancellation.
  void fileListed(const std::filesystem::path& path, std::int64_t length);

  // As DuplicateFinder::hashClasses: the classes in their order; every file taken up counts and
  // every `hashingReportInterval`th is reported (hashing, n, total) on the calling thread before
  // its digest is used; `maxGroups` is checked before each class; a file that cannot be opened or
  // read is left out. Groups come unsorted, in the order in which the serial search makes them.
  // Each class is let go of once its groups are made.
  std::vector<DuplicateGroup> hashClasses(std::vector<duplicate_search::LengthClass> classes,
                                          std::int64_t maxGroups, const DuplicateProgressHandler& onProgress,
                                          std::stop_token stop) const;

 private:
  const platform::FileSystem& fs_;
  unsigned threads_;
  std::unique_ptr<EarlyHashes> early_;  // made while the sizing phase walks on (see fileListed)
};

}  // namespace morvantide::engine
