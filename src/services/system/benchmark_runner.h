#pragma once

#include <chrono>
#include <cstddef>
#include <filesystem>
#include <string_view>
#include <utility>

#include "platform/environment.h"
#include "platform/file_system.h"

namespace morvantide::services {

// The Benchmarks screen's figures: SHA-256 passes over one mebibyte per second, and how fast a
// 128-mebibyte file is written to the disk and read back from it. No state; a run always
// completes and never fails (a disk test that cannot run gives 0 and 0). Runs on a worker thread.
class BenchmarkRunner {
 public:
  struct Result {
    double cpuHashesPerSecond = 0;
    // Mebibytes per second.
    double diskWriteMBPerSecond = 0;
    double diskReadMBPerSecond = 0;

    bool operator==(const Result&) const = default;
  };

  static constexpr std::size_t bufferBytes = 1'048'576;
  static constexpr int diskChunks = 128;
  static constexpr std::chrono::milliseconds cpuDuration{500};
  static constexpr std::string_view fileNamePrefix = "morvantide_benchmark_";

  // Times are taken on the environment's monotonic clock; the test file goes to
  // cacheHome()/morvantide, on the home volume.
  BenchmarkRunner(const platform::Environment& env, const platform::FileSystem& fs) : env_(env), fs_(fs) {}

  // The processor test, then the disk test.
  Result run() const;

  // Hashes a buffer of 0xAB bytes, a new hasher each pass, until half a second has passed (the
  // first pass starts before any time has); the passes over the time taken.
  double cpuBenchmark() const;

  // Writes 128 chunks of 0xCD to a new file (mode 0600, never through a link) and waits until they
  // are on the device, then drops the file from the page cache and reads it back from the device;
  // (write rate, read rate) in mebibytes per second. The write is timed from before the file is
  // created to the end of the flush. The file is created only if its name is free, and removed
  // however the test ends; 0 and 0 when it cannot be created, written or flushed, and a read rate
  // of 0 when it cannot be read.
  std::pair<double, double> diskBenchmark() const;

  // The folder the disk test writes into.
  std::filesystem::path folder() const;

 private:
  double elapsedSeconds(platform::MonotonicTime since) const;

  const platform::Environment& env_;
  const platform::FileSystem& fs_;
};

}  // namespace morvantide::services
