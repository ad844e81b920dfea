#include "engine/cleaning/automation_scheduler.h"

#include <gtest/gtest.h>

#include "platform/command_runner.h"
#include "platform/testing/fake_environment.h"
#include "platform/testing/faulty_file_system.h"
#include "platform/testing/scripted_command_runner.h"
#include "support/temp_dir.h"

namespace morvantide::engine {
namespace {

using Interval = AutomationScheduler::Interval;
using platform::testing::FakeEnvironment;
using platform::testing::FaultyFileSystem;
using platform::testing::FsOperation;
using platform::testing::ScriptedCommandRunner;
using Lines = std::vector<std::vector<std::string>>;

const std::string kTimer = "com.brellowfield.morvantide.autoscan.timer";
const std::vector<std::string> kReload{"/usr/bin/systemctl", "--user", "daemon-reload"};
const std::vector<std::string> kEnable{"/usr/bin/systemctl", "--user", "enable", kTimer};
const std::vector<std::string> kRestart{"/usr/bin/systemctl", "--user", "restart", kTimer};
const std::vector<std::string> kStop{"/usr/bin/systemctl", "--user", "stop", kTimer};
const std::vector<std::string> kDisable{"/usr/bin/systemctl", "--user", "disable", kTimer};

class AutomationSchedulerTest : public ::testing::Test {
 protected:
  AutomationScheduler scheduler(std::filesystem::path executable = "/opt/morvantide/bin/morvantide") {
    return AutomationScheduler(environment_, fs_, runner_, std::move(executable));
  }
  std::filesystem::path unitFolder() const { return home_ / ".config" / "systemd" / "user"; }

  morvantide::testing::TempDir home_;
  FakeEnvironment environment_{home_.path()};
  FaultyFileSystem fs_;
  ScriptedCommandRunner runner_;
};

TEST(AutomationInterval, RawValuesLabelsAndOnlyExactSecondsMakeAnInterval) {
  const auto cases = allCases<Interval>();
  ASSERT_EQ(cases.size(), 3u);
  const std::array<std::pair<std::int64_t, std::string_view>, 3> expected{
      {{86'400, "Daily"}, {604'800, "Weekly"}, {2'592'000, "Monthly"}}};
  for (std::size_t i = 0; i < cases.size(); ++i) {
    EXPECT_EQ(rawValue(cases[i]), expected[i].first);
    EXPECT_EQ(label(cases[i]), expected[i].second);
    EXPECT_EQ(intervalFromRawValue(expected[i].first), cases[i]);
  }
  for (const std::int64_t seconds : {3'600LL, 0LL, -86'400LL, 86'401LL, 2'592'000LL * 2}) {
    EXPECT_FALSE(intervalFromRawValue(seconds)) << seconds;
  }
}

TEST_F(AutomationSchedulerTest, EnableWeeklyWritesBothUnitsAndStartsTheTimer) {
  const auto automation = scheduler();
  EXPECT_FALSE(automation.isEnabled());
  automation.enable(Interval::weekly);  // the unit folder is missing and gets created

  EXPECT_EQ(automation.timerFile(), unitFolder() / kTimer);
  EXPECT_EQ(morvantide::testing::readFile(unitFolder() / "com.brellowfield.morvantide.autoscan.service"),
            "[Unit]\n"
            "Description=Start Morvantide for its scheduled junk scan\n"
            "After=graphical-session.target\n"
            "\n"
            "[Service]\n"
            "ExecStart=\"/opt/morvantide/bin/morvantide\"\n");
  EXPECT_EQ(morvantide::testing::readFile(unitFolder() / kTimer),
            "[Unit]\n"
            "Description=Start Morvantide for its scheduled junk scan\n"
            "\n"
            "[Timer]\n"
            "OnActiveSec=604800\n"
            "OnUnitActiveSec=604800\n"
            "\n"
            "[Install]\n"
            "WantedBy=timers.target\n");
  EXPECT_EQ(runner_.commandLines(), (Lines{kReload, kEnable, kRestart}));
  EXPECT_TRUE(automation.isEnabled());
}

TEST_F(AutomationSchedulerTest, ReEnableWithAnotherIntervalRewritesTheTimerAndRestartsIt) {
  const auto automation = scheduler();
  automation.enable(Interval::weekly);
  automation.enable(Interval::daily);
  const auto timer = morvantide::testing::readFile(unitFolder() / kTimer);
  EXPECT_NE(timer.find("OnActiveSec=86400\nOnUnitActiveSec=86400\n"), std::string::npos) << timer;
  EXPECT_EQ(runner_.commandLines(), (Lines{kReload, kEnable, kRestart, kReload, kEnable, kRestart}));
}

TEST_F(AutomationSchedulerTest, DisableStopsDisablesRemovesAndReloads) {
  const auto automation = scheduler();
  automation.enable(Interval::monthly);
  automation.disable();
  EXPECT_FALSE(automation.isEnabled());
  EXPECT_FALSE(std::filesystem::exists(automation.serviceFile()));
  EXPECT_EQ(runner_.commandLines(), (Lines{kReload, kEnable, kRestart, kStop, kDisable, kReload}));

  // With nothing installed it still asks the service manager and returns normally.
  automation.disable();
  EXPECT_EQ(runner_.commandLines().size(), 9u);
  EXPECT_FALSE(automation.isEnabled());
}

TEST_F(AutomationSchedulerTest, OnOffFollowsTheTimerFileWhateverTheServiceManagerAnswers) {
  const auto automation = scheduler();
  for (const auto& answer : {std::optional<platform::ProcessOutcome>(platform::ProcessOutcome{1, "Failed"}),
                             std::optional<platform::ProcessOutcome>()}) {
    runner_.setDefaultOutcome(answer);
    automation.enable(Interval::weekly);
    EXPECT_TRUE(automation.isEnabled());
    automation.disable();
    EXPECT_FALSE(automation.isEnabled());
  }
}

TEST_F(AutomationSchedulerTest, ExecutablePathWithSpacePercentAndDollarIsQuotedForSystemd) {
  const auto automation = scheduler("/home/ann/My Apps/100% $HOME/morvantide");
  automation.enable(Interval::weekly);
  const auto service = morvantide::testing::readFile(automation.serviceFile());
  // "%" starts a specifier and is doubled; "$" expands nothing in the program's name and stays.
  EXPECT_NE(service.find("\nExecStart=\"/home/ann/My Apps/100%% $HOME/morvantide\"\n"), std::string::npos)
      << service;
}

// systemd's own parser is the judge: it must read back the very path that was written.
TEST_F(AutomationSchedulerTest, SystemdAcceptsTheUnitsAndFindsTheProgram) {
  if (!std::filesystem::exists("/usr/bin/systemd-analyze")) GTEST_SKIP() << "systemd-analyze is not installed";
  const auto program = home_ / "My Apps" / "100% $fast" / "morvantide";
  morvantide::testing::writeFile(program, "#!/bin/sh\n");
  std::filesystem::permissions(program, std::filesystem::perms::owner_all);
  scheduler(program).enable(Interval::weekly);
  const auto verify = platform::systemCommandRunner().run(
      {"/bin/sh",
       {"-c", "cd \"$1\" && SYSTEMD_LOG_COLOR=0 systemd-analyze verify --man=no ./*.service ./*.timer 2>&1; echo \"rc=$?\"",
        "sh", unitFolder().string()}});
  ASSERT_TRUE(verify);
  EXPECT_EQ(*verify, "rc=0\n");
}

TEST_F(AutomationSchedulerTest, AnExecutablePathSystemdCannotStartIsRefusedAndNothingIsWritten) {
  // A newline would end ExecStart= and make the rest of the path a directive of its own; quotes
  // and backslashes are names systemd refuses to start whatever the escaping.
  for (const std::string path : {"/opt/evil\nExecStartPre=/bin/rm -rf ~", "/opt/cr\rpath", "/opt/tab\tpath",
                                 "/opt/\"quoted\"/app", "/opt/o'brien/app", "/opt/back\\slash/app",
                                 "relative/morvantide", "", "/opt/folder/", "/opt/bad\xFFutf8"}) {
    SCOPED_TRACE(::testing::PrintToString(path));
    const auto automation = scheduler(path);
    automation.enable(Interval::daily);
    EXPECT_FALSE(automation.isEnabled());
    EXPECT_FALSE(std::filesystem::exists(automation.serviceFile()));
    EXPECT_TRUE(runner_.commandLines().empty());
  }
}

TEST_F(AutomationSchedulerTest, AFailedWriteRunsNoCommand) {
  const auto automation = scheduler();
  fs_.failAll(FsOperation::replace, ENOSPC);
  automation.enable(Interval::weekly);
  EXPECT_FALSE(automation.isEnabled());
  EXPECT_TRUE(runner_.commandLines().empty());
  // No temporary file is left beside the units.
  EXPECT_TRUE(std::filesystem::is_empty(unitFolder()));
}

}  // namespace
}  // namespace morvantide::engine
