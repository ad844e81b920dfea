/*
 * Tests for the macOS process reader. parsePs turns ps axo pid,rss,pcpu,comm output into process
 * records, and the reader's top lists and its running-application lookup are checked against a
 * fixture that scripts one ps output.
 */
#include "services/health/process_stats_reader.h"

#include <gtest/gtest.h>

#include "platform/testing/scripted_command_runner.h"

namespace morvantide::services {
namespace {

using Stat = ProcessStatsReader::ProcessStat;
using platform::ProcessOutcome;

constexpr std::string_view kHeading = "  PID    RSS  %CPU COMM\n";

// Memory is read in KiB and stored in bytes: 20480 × 1024 = 20,971,520. The name is the last path
// component, with runs of blanks collapsed to one. A line is dropped whole when its share is not a
// finite number, it has fewer than four fields, its identifier exceeds 32 bits, or its size times
// 1024 passes the signed 64-bit range, as (2^53 + 1) × 1024 = 2^63 + 1024 does.
TEST(MacProcessStatsReader, PsLinesGiveIdentifierMemoryShareAndTheCommandsLastComponent) {
  struct Case {
    const char* name;
    std::string line;
    std::vector<Stat> stats;
  };
  const Case cases[] = {
      {"a path with blanks", "  123  20480   3.5 /Applications/Some App.app/Contents/MacOS/Some App",
       {{123, "Some App", 20'971'520, 3.5, {}}}},
      {"runs of blanks in the path become one", "7 1 0.0 /opt/Two  Blanks/bin/tool  x", {{7, "tool x", 1024, 0, {}}}},
      {"no path", "0 0 12.0 kernel_task", {{0, "kernel_task", 0, 12, {}}}},
      {"a trailing slash", "9 4 1 /usr/libexec/helper/", {{9, "helper", 4096, 1, {}}}},
      {"a share that is not a number", "123 20480 n/a /bin/zsh", {}},
      {"a share that is no finite number", "123 20480 nan /bin/zsh", {}},
      {"three fields", "123 20480 3.5", {}},
      {"an identifier beyond 32 bits", "4294967296 1 1 /bin/sh", {}},
      {"a size whose bytes pass 64 bits", "5 9007199254740993 1 /bin/sh", {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(MacProcessStatsReader::parsePs(std::string(kHeading) + c.line + "\n"), c.stats);
  }
  EXPECT_TRUE(MacProcessStatsReader::parsePs(kHeading).empty());
  EXPECT_TRUE(MacProcessStatsReader::parsePs("").empty());
}

class MacProcessStatsReaderTest : public ::testing::Test {
 protected:
  MacProcessStatsReaderTest() {
    runner_.script(MacProcessStatsReader::command,
                   ProcessOutcome{0, std::string(kHeading) +
                                         "  1  1000  0.5 /sbin/launchd\n"
                                         "200  9000  7.0 /Applications/Mail.app/Contents/MacOS/Mail\n"
                                         "300  5000  7.0 /usr/bin/top\n"
                                         "400  9000 12.5 /Applications/Safari.app/Contents/MacOS/Safari\n"});
  }

  static std::vector<std::int32_t> ids(const std::vector<Stat>& stats) {
    std::vector<std::int32_t> out;
    for (const auto& stat : stats) out.push_back(stat.id);
    return out;
  }

  platform::testing::ScriptedCommandRunner runner_;
};

TEST_F(MacProcessStatsReaderTest, TopListsAreSortedStablyAndCutAtTheLimit) {
  const MacProcessStatsReader reader(runner_);
  // By CPU the order is 12.5, 7.0, 7.0, 0.5, and the two 7.0 entries keep their ps order, 200
  // before 300. By memory the two 9000 entries likewise keep 200 before 400.
  EXPECT_EQ(ids(reader.topByCPU()), (std::vector<std::int32_t>{400, 200, 300, 1}));
  EXPECT_EQ(ids(reader.topByCPU(2)), (std::vector<std::int32_t>{400, 200}));
  EXPECT_EQ(ids(reader.topByMemory(3)), (std::vector<std::int32_t>{200, 400, 300}));
  EXPECT_TRUE(reader.topByMemory(0).empty());
  EXPECT_EQ(runner_.commandLines().front(), (std::vector<std::string>{"/bin/ps", "axo", "pid,rss,pcpu,comm"}));

  // A ps that fails to run leaves every list empty.
  runner_.script(MacProcessStatsReader::command, std::nullopt);
  EXPECT_TRUE(reader.topByCPU().empty());
}

// Applications are matched by identifier. With 200 listed twice, the first entry, Mail, is the one
// attached. Identifier -1 matches no process, and processes 1 and 300 get no application.
TEST_F(MacProcessStatsReaderTest, AProcessCarriesTheRunningApplicationWithItsIdentifier) {
  const MacProcessStatsReader reader(runner_, [] {
    return std::vector<RunningApplication>{{200, "Mail"}, {400, "Safari"}, {200, "Mail Helper"}, {-1, "No Process"}};
  });
  std::vector<std::optional<RunningApplication>> apps;
  for (const auto& stat : reader.stats()) apps.push_back(stat.runningApp);
  EXPECT_EQ(apps, (std::vector<std::optional<RunningApplication>>{
                      std::nullopt, RunningApplication{200, "Mail"}, std::nullopt, RunningApplication{400, "Safari"}}));
}

}  // namespace
}  // namespace morvantide::services
