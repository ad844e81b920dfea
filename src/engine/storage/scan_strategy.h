#pragma once

namespace morvantide::engine {

// How the storage engine reads the disk. Both strategies give the same results, the same
// progress reports in the same order and the same answer to a cancellation made from a
// progress report; `parallel` spreads the walks and the hashing over the processors. The choice
// is made once, where the storage scanner is built.
enum class ScanStrategy {
  serial,    // one entry at a time through the FileSystem interface: the reference
  parallel,  // walks read the system's file system directly on several threads
};

}  // namespace morvantide::engine
