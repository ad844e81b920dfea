#pragma once

#include <chrono>
#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "platform/environment.h"
#include "platform/file_system.h"

namespace morvantide::services {

// The Benchmarks screen's figures: SHA-256 passes over one mebibyte per second, and how fast a
// 128-mebibyte file is written to the disk and read back from it. No state; a run always
// completes and never fails: a disk figure that could not be measured is 0 and comes with the
// reason. Runs on a worker thread.
class BenchmarkRunner {
 public:
  // The disk test's two rates in mebibytes per second, each with why it could not be measured
  // (then 0); a read that never ran because the write failed carries the write's reason.
  struct DiskFigures {
    double writeMBPerSecond = 0;
    double readMBPerSecond = 0;
    std::optional<std::string> writeFailure = std::nullopt;
    std::optional<std::string> readFailure = std::nullopt;

    bool operator==(const DiskFigures&) const = default;
  };

  struct Result {
    double cpuHashesPerSecond = 0;
    // Mebibytes per second.
    double diskWriteMBPerSecond = 0;
    double diskReadMBPerSecond = 0;
    // Why a disk figure could not be measured, as DiskFigures says; none when it was.
    std::optional<std::string> diskWriteFailure = std::nullopt;
    std::optional<std::string> diskReadFailure = std::nullopt;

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
  // however the test ends. When it cannot be created, written or flushed neither rate is measured,
  // and when it cannot be read back the read rate is not: each says why.
  DiskFigures diskBenchmark() const;

  // The folder the disk test writes into.
  std::filesystem::path folder() const;

 private:
  double elapsedSeconds(platform::MonotonicTime since) const;

  const platform::Environment& env_;
  const platform::FileSystem& fs_;
};

}  // namespace morvantide::services
