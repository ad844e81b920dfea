/*
 * Measures processor and disk speed for the Benchmarks screen. run() calls cpuBenchmark(), then
 * diskBenchmark(), and copies both into one Result. Every time is taken on the environment's
 * monotonic clock through elapsedSeconds(). The disk test makes a test file with a fresh name
 * under folder(), writes it, flushes it, reads it back and removes it. Any failure turns into a
 * zero rate with a readable reason rather than an error.
 */
#include "services/health/benchmark_runner.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <memory>
#include <vector>

#include "core/sha256.h"
#include "core/uuid.h"

namespace morvantide::services {
namespace {

// Bytes in one mebibyte, used to turn the byte count that was read back into mebibytes.
constexpr double mebibyte = 1'048'576.0;

// Mebibytes over seconds; 0 when no time passed.
double rate(double mebibytes, double seconds) { return seconds > 0 ? mebibytes / seconds : 0; }

// The test file's name: the prefix, a new UUID in capitals, ".tmp".
std::string testFileName() {
  // A fresh UUID makes a clash with an existing file unlikely; the exclusive create below still
  // refuses a name that is taken.
  std::string id = Uuid::random().toString();
  std::transform(id.begin(), id.end(), id.begin(), [](unsigned char c) { return std::toupper(c); });
  return std::string(BenchmarkRunner::fileNamePrefix) + id + ".tmp";
}

// Removes the test file when the disk test ends, whichever way it ends.
class RemoveOnExit {
 public:
  RemoveOnExit(const platform::FileSystem& fs, std::filesystem::path path) : fs_(fs), path_(std::move(path)) {}
  // Whether the removal worked is ignored, since a destructor has no way to report it.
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
  auto disk = diskBenchmark();
  result.diskWriteMBPerSecond = disk.writeMBPerSecond;
  result.diskReadMBPerSecond = disk.readMBPerSecond;
  result.diskWriteFailure = std::move(disk.writeFailure);
  result.diskReadFailure = std::move(disk.readFailure);
  return result;
}

double BenchmarkRunner::cpuBenchmark() const {
  const std::vector<std::byte> buffer(bufferBytes, std::byte{0xAB});
  Sha256 hasher;
  const auto start = env_.monotonicNow();
  double passes = 0;
  // The clock is checked before each pass, so at least one pass runs. Only passes whose digest was
  // produced are counted.
  while (env_.monotonicNow() - start < cpuDuration) {
    // A whole pass: the digest started afresh, the buffer, the digest.
    if (hasher.digestOf(buffer)) ++passes;
  }
  return rate(passes, elapsedSeconds(start));
}

BenchmarkRunner::DiskFigures BenchmarkRunner::diskBenchmark() const {
  const auto path = folder() / testFileName();
  std::vector<std::byte> chunk(bufferBytes, std::byte{0xCD});
  // When the write fails, the read never runs, so both figures carry the same reason.
  const auto notRun = [](const char* step, const Error& error) {
    const auto reason = std::string(step) + ": " + std::strerror(error.code) + ".";
    return DiskFigures{0, 0, reason, reason};
  };
  constexpr const char* cannotMake = "The test file could not be made in the cache folder";

  // The write timer starts before the folder and the file are created, so their creation counts
  // toward the write rate.
  const auto writeStart = env_.monotonicNow();
  if (const auto made = fs_.createDirectories(folder()); !made) return notRun(cannotMake, made.error());
  // A name that was taken is not ours to remove.
  if (const auto made = fs_.createFileExclusive(path, "", 0600); !made) return notRun(cannotMake, made.error());
  // Armed only after the exclusive create succeeded, so a file that already existed is never
  // removed.
  RemoveOnExit removal(fs_, path);
  {
    // The writer lives in its own block, so its handle is closed before the file is opened again
    // for reading.
    auto file = fs_.openRegularFileForWriting(path);
    if (!file) return notRun(cannotMake, file.error());
    for (int i = 0; i < diskChunks; ++i) {
      if (const auto written = (*file)->writeAt(static_cast<std::int64_t>(i) * bufferBytes, chunk); !written) {
        return notRun("The test file could not be written", written.error());
      }
    }
    if (const auto synced = (*file)->syncData(); !synced) {
      return notRun("The test file did not reach the disk", synced.error());
    }
  }
  // 128 one-mebibyte chunks: a write and flush that take 0.5 s give 256 MiB/s.
  DiskFigures figures{rate(diskChunks, elapsedSeconds(writeStart))};

  // Keeps the write rate that was already measured and records only the read's failure.
  const auto unread = [&](const Error& error) {
    figures.readFailure = std::string("The test file could not be read back: ") + std::strerror(error.code) + ".";
    return figures;
  };
  auto file = fs_.openRegularFile(path);
  if (!file) return unread(file.error());
  // Without dropping the cached pages, the read would come from memory the write just filled, not
  // from the device.
  file->dropCachedPages();
  const auto readStart = env_.monotonicNow();
  std::int64_t read = 0;
  // Reads at increasing offsets until a read returns 0 bytes; the bytes actually read, not the
  // planned 128 MiB, set the rate.
  for (;;) {
    auto got = file->readAt(read, chunk);
    if (!got) return unread(got.error());
    if (*got == 0) break;
    read += static_cast<std::int64_t>(*got);
  }
  // For example, 134,217,728 bytes read in 0.25 s give 128 MiB / 0.25 s = 512 MiB/s.
  figures.readMBPerSecond = rate(static_cast<double>(read) / mebibyte, elapsedSeconds(readStart));
  return figures;
}

std::filesystem::path BenchmarkRunner::folder() const { return env_.cacheHome() / "morvantide"; }

double BenchmarkRunner::elapsedSeconds(platform::MonotonicTime since) const {
  return std::chrono::duration<double>(env_.monotonicNow() - since).count();
}

}  // namespace morvantide::services
