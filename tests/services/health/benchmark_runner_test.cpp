/*
 * Checks the benchmark runner's CPU and disk figures over a scripted environment. One run uses the
 * real clock and file system. Another uses a clock that advances a fixed step per reading, so the
 * rates come out exact. The rest use a file system that fails one chosen operation. Every disk
 * test also checks that no test file is left in the cache folder, whether or not the measurement
 * worked.
 */
#include "services/health/benchmark_runner.h"

#include <gtest/gtest.h>

#include <cmath>

#include "platform/testing/faulty_file_system.h"
#include "services/scripted_environment.h"
#include "support/temp_dir.h"

namespace morvantide::services {
namespace {

using namespace std::chrono_literals;

class BenchmarkRunnerTest : public ::testing::Test {
 protected:
  // The files the disk test left in its folder.
  std::vector<std::string> leftOver() const {
    std::vector<std::string> names;
    std::error_code error;
    // The error_code overload keeps a missing cache folder from throwing; the loop then yields
    // nothing, so a folder never made counts as empty.
    for (const auto& entry : std::filesystem::directory_iterator(env_.cacheHome() / "morvantide", error)) {
      names.push_back(entry.path().filename().string());
    }
    return names;
  }

  morvantide::testing::TempDir home_;
  testing::ScriptedEnvironment env_{home_.path()};
};

TEST_F(BenchmarkRunnerTest, ARealRunGivesPositiveFiguresAndLeavesNoFile) {
  // With the real clock the figures come from actual elapsed time, so only their sign and
  // finiteness can be checked, not exact values.
  env_.realClock = true;
  const BenchmarkRunner runner(env_, platform::systemFileSystem());

  const auto result = runner.run();

  EXPECT_GT(result.cpuHashesPerSecond, 0);
  for (const double rate : {result.diskWriteMBPerSecond, result.diskReadMBPerSecond}) {
    EXPECT_TRUE(std::isfinite(rate));
    EXPECT_GT(rate, 0);
  }
  EXPECT_EQ(runner.folder(), home_ / ".cache/morvantide");
  EXPECT_TRUE(leftOver().empty());
  std::printf("this machine: %.1f SHA-256 passes of 1 MiB per second, disk write %.1f MB/s, read %.1f MB/s\n",
              result.cpuHashesPerSecond, result.diskWriteMBPerSecond, result.diskReadMBPerSecond);
}

TEST_F(BenchmarkRunnerTest, RatesCountMebibytesOverTheSteadyClocksSeconds) {
  // Every clock reading is half a second after the one before: the write (start to end of the
  // flush) and the read each take 0.5 s.
  env_.clockStep = 500ms;
  const BenchmarkRunner runner(env_, platform::systemFileSystem());
  // Half a second per direction and 256 per second means 128 MiB moved each way.
  EXPECT_EQ(runner.diskBenchmark(), (BenchmarkRunner::DiskFigures{256.0, 256.0}));
  EXPECT_TRUE(leftOver().empty());
}

TEST_F(BenchmarkRunnerTest, ADiskTestThatCannotRunSaysWhyAndLeavesNoFile) {
  using platform::testing::FsOperation;
  env_.clockStep = 1ms;
  struct Case {
    const char* name;
    FsOperation failing;
    int code;
    std::string reason;
  };
  // Each of these failures happens before anything is read back, so both figures are zero and both
  // carry the same reason: the step's wording plus the system's message for the code.
  const Case cases[] = {
      {"the folder cannot be written", FsOperation::create, EACCES,
       "The test file could not be made in the cache folder: Permission denied."},
      {"the disk is full", FsOperation::write, ENOSPC, "The test file could not be written: No space left on device."},
      {"the data never reaches the device", FsOperation::sync, EIO,
       "The test file did not reach the disk: Input/output error."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh file system per case keeps one case's fault from carrying into the next.
    platform::testing::FaultyFileSystem fs;
    fs.failAll(c.failing, c.code);
    const BenchmarkRunner runner(env_, fs);
    EXPECT_EQ(runner.diskBenchmark(), (BenchmarkRunner::DiskFigures{0, 0, c.reason, c.reason}));
    EXPECT_TRUE(leftOver().empty());
  }

  // Written but not read back: the write's figure stands, the read says why it has none.
  platform::testing::FaultyFileSystem fs;
  // Failing open but not create lets the write phase finish; only reopening the file to read it
  // fails.
  fs.failAll(FsOperation::open, EIO);
  const auto figures = BenchmarkRunner(env_, fs).diskBenchmark();
  EXPECT_GT(figures.writeMBPerSecond, 0);
  EXPECT_FALSE(figures.writeFailure);
  EXPECT_EQ(figures.readFailure, "The test file could not be read back: Input/output error.");
  EXPECT_TRUE(leftOver().empty());
}

}  // namespace
}  // namespace morvantide::services
