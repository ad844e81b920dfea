#pragma once

#include "platform/file_system.h"

namespace morvantide::engine {

// How the storage engine reads the disk. Both strategies give the same results, the same
// progress reports in the same order and the same answer to a cancellation made from a
// progress report; `parallel` spreads the walks and the hashing over the processors.
enum class ScanStrategy {
  serial,    // one entry at a time through the FileSystem interface: the reference
  parallel,  // walks read the system's file system directly on several threads
};

// `parallel` for the system's own file system; `serial` for any other (a fake in a test), whose
// answers the parallel walks would bypass.
inline ScanStrategy defaultScanStrategy(const platform::FileSystem& fs) {
  return &fs == &platform::systemFileSystem() ? ScanStrategy::parallel : ScanStrategy::serial;
}

}  // namespace morvantide::engine
