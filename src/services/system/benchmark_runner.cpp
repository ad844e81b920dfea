/*
 * Measures the processor and the disk for BenchmarkRunner, with all timing on the environment's
 * monotonic clock. run takes the hash rate first, then the disk test's write and read rates. The
 * disk test makes a uniquely named file in folder(), and a guard object removes it on every return
 * path.
 */
#include "services/system/benchmark_runner.h"

#include <algorithm>
#include <cctype>
#include <memory>
#include <tuple>
#include <vector>

#include "core/sha256.h"
#include "core/uuid.h"

namespace morvantide::services {
namespace {

// Turns bytes read into mebibytes. The write rate needs no division, since each chunk is already
// bufferBytes, one mebibyte.
constexpr double mebibyte = 1'048'576.0;

// Mebibytes over seconds; 0 when no time passed.
double rate(double mebibytes, double seconds) { return seconds > 0 ? mebibytes / seconds : 0; }

// The test file's name: the prefix, a new UUID in capitals, ".tmp".
std::string testFileName() {
  std::string id = Uuid::random().toString();
  std::transform(id.begin(), id.end(), id.begin(), [](unsigned char c) { return std::toupper(c); });
  return std::string(BenchmarkRunner::fileNamePrefix) + id + ".tmp";
}

// Removes the test file when the disk test ends, whichever way it ends.
class RemoveOnExit {
 public:
  RemoveOnExit(const platform::FileSystem& fs, std::filesystem::path path) : fs_(fs), path_(std::move(path)) {}
  // A failed removal is ignored, because a destructor has no way to report it.
  ~RemoveOnExit() { static_cast<void>(fs_.removeEntry(path_)); }
  RemoveOnExit(const RemoveOnExit&) = delete;
  RemoveOnExit& operator=(const RemoveOnExit&) = delete;

 private:
  const platform::FileSystem& fs_;
  std::filesystem::path path_;
};

}  // namespace

BenchmarkRunner::Result BenchmarkRunner::run() const {
  Result result;
  result.cpuHashesPerSecond = cpuBenchmark();
  std::tie(result.diskWriteMBPerSecond, result.diskReadMBPerSecond) = diskBenchmark();
  return result;
}

double BenchmarkRunner::cpuBenchmark() const {
  const std::vector<std::byte> buffer(bufferBytes, std::byte{0xAB});
  Sha256 hasher;
  const auto start = env_.monotonicNow();
  double passes = 0;
  while (env_.monotonicNow() - start < cpuDuration) {
    // A whole pass: the digest started afresh, the buffer, the digest.
    if (hasher.digestOf(buffer)) ++passes;
  }
  return rate(passes, elapsedSeconds(start));
}

std::pair<double, double> BenchmarkRunner::diskBenchmark() const {
  const auto path = folder() / testFileName();
  std::vector<std::byte> chunk(bufferBytes, std::byte{0xCD});

  const auto writeStart = env_.monotonicNow();
  if (!fs_.createDirectories(folder())) return {0, 0};
  // A name that was taken is not ours to remove.
  if (!fs_.createFileExclusive(path, "", 0600)) return {0, 0};
  // The guard exists only once the exclusive create has succeeded, so a file that already existed
  // is never removed.
  RemoveOnExit removal(fs_, path);
  {
    auto file = fs_.openRegularFileForWriting(path);
    if (!file) return {0, 0};
    for (int i = 0; i < diskChunks; ++i) {
      // Chunk i starts at i mebibytes; chunk 3, for example, starts at 3,145,728.
      if (!(*file)->writeAt(static_cast<std::int64_t>(i) * bufferBytes, chunk)) return {0, 0};
    }
    if (!(*file)->syncData()) return {0, 0};
  }
  // The chunk count stands for mebibytes: 128 chunks in 0.5 s gives 256.
  const double writeRate = rate(diskChunks, elapsedSeconds(writeStart));

  auto file = fs_.openRegularFile(path);
  if (!file) return {writeRate, 0};
  file->dropCachedPages();
  const auto readStart = env_.monotonicNow();
  std::int64_t read = 0;
  for (;;) {
    // Reads one chunk-sized block per call until a read returns 0 bytes, which ends the file.
    auto got = file->readAt(read, chunk);
    if (!got) return {writeRate, 0};
    if (*got == 0) break;
    read += static_cast<std::int64_t>(*got);
  }
  return {writeRate, rate(static_cast<double>(read) / mebibyte, elapsedSeconds(readStart))};
}

std::filesystem::path BenchmarkRunner::folder() const { return env_.cacheHome() / "morvantide"; }

double BenchmarkRunner::elapsedSeconds(platform::MonotonicTime since) const {
  return std::chrono::duration<double>(env_.monotonicNow() - since).count();
}

}  // namespace morvantide::services
