/*
 * Tests BenchmarkRunner's CPU and disk figures in three settings: a real run on the system clock,
 * rates computed from a scripted clock, and disk tests that fail part way or cannot start.
 * FillingScratchFiles wraps the system's scratch files so that writes fail with ENOSPC after a set
 * count. It also records the path it created, so the test can check that no such file is left in
 * the cache folder.
 */
#include "services/system/benchmark_runner.h"

#include <gtest/gtest.h>

#include <cmath>

#include "scripted_environment.h"
#include "support/temp_dir.h"

namespace morvantide::services {
namespace {

using namespace std::chrono_literals;

// Real scratch files whose writes start failing after a given number (a disk that fills up).
class FillingScratchFiles final : public platform::ScratchFiles {
 public:
  explicit FillingScratchFiles(int writesBeforeFull) : writesLeft_(writesBeforeFull) {}

  Result<std::unique_ptr<platform::ScratchFile>> createNew(const std::filesystem::path& path) const override {
    auto file = platform::systemScratchFiles().createNew(path);
    if (!file) return file.error();
    // Mutable because createNew is const; it is set only after the real file exists, so it stays
    // empty when creation fails.
    created = path;
    return std::unique_ptr<platform::ScratchFile>(std::make_unique<Filling>(std::move(*file), writesLeft_));
  }

  mutable std::filesystem::path created;

 private:
  class Filling final : public platform::ScratchFile {
   public:
    Filling(std::unique_ptr<platform::ScratchFile> real, int writesLeft) : real_(std::move(real)), left_(writesLeft) {}
    Status write(std::span<const std::byte> bytes) override {
      // The post-decrement checks the count before lowering it: starting from 3, three writes
      // pass, and the fourth and every later one fail.
      if (left_-- <= 0) return systemError(ENOSPC, "write");
      return real_->write(bytes);
    }
    Status flushToDevice() override { return real_->flushToDevice(); }
    Result<std::size_t> readAt(std::int64_t offset, std::span<std::byte> buffer) override {
      return real_->readAt(offset, buffer);
    }

   private:
    std::unique_ptr<platform::ScratchFile> real_;
    int left_;
  };

  int writesLeft_;
};

class BenchmarkRunnerTest : public ::testing::Test {
 protected:
  // The files the disk test left in its folder.
  std::vector<std::string> leftOver() const {
    std::vector<std::string> names;
    std::error_code error;
    // The error_code overload yields no entries when the folder is missing, instead of throwing.
    for (const auto& entry : std::filesystem::directory_iterator(env_.cacheHome() / "morvantide", error)) {
      names.push_back(entry.path().filename().string());
    }
    return names;
  }

  morvantide::testing::TempDir home_;
  testing::ScriptedEnvironment env_{home_.path()};
};

TEST_F(BenchmarkRunnerTest, ARealRunGivesPositiveFiguresAndLeavesNoFile) {
  env_.realClock = true;
  const BenchmarkRunner runner(env_, platform::systemFileSystem(), platform::systemScratchFiles());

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
  const BenchmarkRunner runner(env_, platform::systemFileSystem(), platform::systemScratchFiles());
  // 256 MB per second over 0.5 s means 128 MiB written and 128 MiB read.
  EXPECT_EQ(runner.diskBenchmark(), std::make_pair(256.0, 256.0));
  EXPECT_TRUE(leftOver().empty());
}

TEST_F(BenchmarkRunnerTest, ADiskTestThatCannotRunGivesZeroAndZeroAndLeavesNoFile) {
  env_.clockStep = 1ms;
  {
    SCOPED_TRACE("the disk fills up after three chunks");
    const FillingScratchFiles filling(3);
    const BenchmarkRunner runner(env_, platform::systemFileSystem(), filling);
    EXPECT_EQ(runner.diskBenchmark(), std::make_pair(0.0, 0.0));
    EXPECT_FALSE(filling.created.empty());
    // The file had the runner's prefix and .tmp extension, and it is gone afterwards, so a failed
    // write still deletes it.
    EXPECT_TRUE(filling.created.filename().string().starts_with(BenchmarkRunner::fileNamePrefix));
    EXPECT_EQ(filling.created.extension(), ".tmp");
    EXPECT_TRUE(leftOver().empty());
  }
  {
    SCOPED_TRACE("the cache folder cannot be made: a file stands where it would go");
    morvantide::testing::TempDir home;
    testing::ScriptedEnvironment env(home.path());
    env.clockStep = 1ms;
    // A plain file at the cache home path blocks making the folder; the check afterwards shows
    // that this file was not replaced.
    morvantide::testing::writeFile(env.cacheHome(), "not a folder");
    const BenchmarkRunner runner(env, platform::systemFileSystem(), platform::systemScratchFiles());
    EXPECT_EQ(runner.diskBenchmark(), std::make_pair(0.0, 0.0));
    EXPECT_EQ(morvantide::testing::readFile(env.cacheHome()), "not a folder");
  }
}

}  // namespace
}  // namespace morvantide::services
