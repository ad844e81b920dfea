// A temporary entry made a moment ago with old dates, as unzip, tar or cp -p leave what they
// unpack: its modification and access dates are the archive's, its change date is now.
#include <gtest/gtest.h>

#include <chrono>

#include "engine/cleaning/temporary_entry_rule.h"
#include "support/temp_dir.h"

namespace morvantide::engine {
namespace {

using morvantide::testing::setAccessAndModificationTime;
using morvantide::testing::TempDir;
using morvantide::testing::writeFile;

TEST(TemporaryEntryRuleChangeTime, AnEntryUnpackedAMomentAgoWithOldDatesIsInUse) {
  TempDir dir;
  const auto job = dir / "unpack-4711";
  writeFile(job / "data/input.csv", "a,b\n");
  const auto now = std::chrono::system_clock::now();
  const auto archived = now - std::chrono::hours(24 * 400);
  for (const auto& path : {job / "data/input.csv", job / "data", job}) setAccessAndModificationTime(path, archived);
  EXPECT_FALSE(TemporaryEntryRule::isIdle(platform::systemFileSystem(), job, now, {}))
      << "what a running program unpacked a second ago counts as unused for a day";
}

}  // namespace
}  // namespace morvantide::engine
