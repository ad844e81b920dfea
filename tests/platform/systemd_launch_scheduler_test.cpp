/*
 * Tests SystemdLaunchScheduler with a temporary home, a file system that can be told to fail, and
 * a command runner that records each command line. Scheduling writes a .service and a .timer unit
 * into ~/.config/systemd/user, then runs systemctl --user daemon-reload, enable and restart on the
 * timer. Unscheduling runs stop, disable and daemon-reload, and removes the units. Whether a
 * launch counts as scheduled follows the timer file, not the service manager's answers.
 * systemdTimerUnit's choice of OnCalendar value is checked on its own.
 */
#include "platform/linux/systemd_launch_scheduler.h"

#include <gtest/gtest.h>

#include "platform/command_runner.h"
#include "platform/testing/fake_environment.h"
#include "platform/testing/faulty_file_system.h"
#include "platform/testing/scripted_command_runner.h"
#include "support/temp_dir.h"

namespace morvantide::platform {
namespace {

using namespace std::chrono_literals;
using testing::FakeEnvironment;
using testing::FaultyFileSystem;
using testing::FsOperation;
using testing::ScriptedCommandRunner;
using Lines = std::vector<std::vector<std::string>>;

// The launch name: the unit files are this name plus .service or .timer, and every systemctl
// command addresses the timer.
const std::string kName = "com.brellowfield.morvantide.autoscan";
const std::string kTimer = "com.brellowfield.morvantide.autoscan.timer";
// Expected commands, compared whole against what the runner recorded, so any change in their order
// or arguments fails the tests.
const std::vector<std::string> kReload{"/usr/bin/systemctl", "--user", "daemon-reload"};
const std::vector<std::string> kEnable{"/usr/bin/systemctl", "--user", "enable", kTimer};
const std::vector<std::string> kRestart{"/usr/bin/systemctl", "--user", "restart", kTimer};
const std::vector<std::string> kStop{"/usr/bin/systemctl", "--user", "stop", kTimer};
const std::vector<std::string> kDisable{"/usr/bin/systemctl", "--user", "disable", kTimer};

// The schedules as the automation makes them: one name and description, its program and
// argument, its interval.
class SystemdLaunchSchedulerTest : public ::testing::Test {
 protected:
  // Builds the launch the way the tests use it, varying only the interval and optionally the
  // program; the aggregate's field order is name, description, program, interval, arguments.
  static RecurringLaunch launch(std::chrono::seconds interval,
                                std::filesystem::path program = "/opt/morvantide/bin/morvantide") {
    return {kName, "Start Morvantide for its scheduled junk scan", std::move(program), interval, {"--scheduled-start"}};
  }
  std::filesystem::path unitFolder() const { return home_ / ".config" / "systemd" / "user"; }

  morvantide::testing::TempDir home_;
  FakeEnvironment environment_{home_.path()};
  FaultyFileSystem fs_;
  ScriptedCommandRunner runner_;
  // Declared last because members initialize in declaration order, so the environment, file system
  // and runner it is constructed with already exist.
  SystemdLaunchScheduler scheduler_{environment_, fs_, runner_};
};

TEST_F(SystemdLaunchSchedulerTest, ScheduleWeeklyWritesBothUnitsAndStartsTheTimer) {
  EXPECT_FALSE(scheduler_.isScheduled(kName));
  EXPECT_TRUE(scheduler_.schedule(launch(604'800s)));  // the unit folder is missing and gets created

  EXPECT_EQ(scheduler_.timerFile(kName), unitFolder() / kTimer);
  EXPECT_EQ(morvantide::testing::readFile(unitFolder() / "com.brellowfield.morvantide.autoscan.service"),
            "[Unit]\n"
            "Description=Start Morvantide for its scheduled junk scan\n"
            "After=graphical-session.target\n"
            "\n"
            "[Service]\n"
            "ExecStart=\"/opt/morvantide/bin/morvantide\" \"--scheduled-start\"\n");
  // 604,800 s is exactly one week, so OnCalendar=weekly; with Persistent=true, systemd starts a
  // run that was missed while the machine was off.
  EXPECT_EQ(morvantide::testing::readFile(unitFolder() / kTimer),
            "[Unit]\n"
            "Description=Start Morvantide for its scheduled junk scan\n"
            "\n"
            "[Timer]\n"
            "OnCalendar=weekly\n"
            "Persistent=true\n"
            "\n"
            "[Install]\n"
            "WantedBy=timers.target\n");
  // Reload comes first so systemd reads the new files before the timer is enabled and restarted.
  EXPECT_EQ(runner_.commandLines(), (Lines{kReload, kEnable, kRestart}));
  EXPECT_TRUE(scheduler_.isScheduled(kName));
}

TEST_F(SystemdLaunchSchedulerTest, ScheduleAgainWithAnotherIntervalRewritesTheTimerAndRestartsIt) {
  EXPECT_TRUE(scheduler_.schedule(launch(604'800s)));
  // 86,400 s is one day, so the rewritten timer must say daily, and the full reload, enable,
  // restart sequence runs again rather than being skipped.
  EXPECT_TRUE(scheduler_.schedule(launch(86'400s)));
  const auto timer = morvantide::testing::readFile(unitFolder() / kTimer);
  EXPECT_NE(timer.find("\nOnCalendar=daily\nPersistent=true\n"), std::string::npos) << timer;
  EXPECT_EQ(runner_.commandLines(), (Lines{kReload, kEnable, kRestart, kReload, kEnable, kRestart}));
}

TEST(SystemdTimerUnit, TheCalendarIsTheLongestOfDayWeekAndMonthThatFitsInTheInterval) {
  // Worked cases: a day or less (1 h, 86,400 s) and up to six days give daily, so daily is the
  // floor. One week up to 2,419,201 s, which is 28 days and a second, gives weekly. 2,592,000 s,
  // which is 30 days, and above gives monthly.
  const struct {
    std::chrono::seconds interval;
    const char* calendar;
  } cases[] = {
      {1h, "daily"},          {86'400s, "daily"},      {86'400s * 6, "daily"},      {604'800s, "weekly"},
      {604'800s * 4, "weekly"}, {2'419'200s + 1s, "weekly"}, {2'592'000s, "monthly"}, {2'592'000s * 12, "monthly"},
  };
  for (const auto& c : cases) {
    const auto unit = systemdTimerUnit("Scan", c.interval);
    EXPECT_NE(unit.find(std::string("\nOnCalendar=") + c.calendar + "\nPersistent=true\n"), std::string::npos)
        << c.interval.count() << "\n" << unit;
  }
}

TEST_F(SystemdLaunchSchedulerTest, UnscheduleStopsDisablesRemovesAndReloads) {
  EXPECT_TRUE(scheduler_.schedule(launch(2'592'000s)));
  EXPECT_TRUE(scheduler_.unschedule(kName));
  EXPECT_FALSE(scheduler_.isScheduled(kName));
  EXPECT_FALSE(std::filesystem::exists(scheduler_.serviceFile(kName)));
  // Stop comes before disable, and the final reload makes systemd drop the removed units.
  EXPECT_EQ(runner_.commandLines(), (Lines{kReload, kEnable, kRestart, kStop, kDisable, kReload}));

  // With nothing installed it still asks the service manager and returns normally.
  EXPECT_TRUE(scheduler_.unschedule(kName));
  // Nine: the six earlier commands plus a second stop, disable and daemon-reload.
  EXPECT_EQ(runner_.commandLines().size(), 9u);
  EXPECT_FALSE(scheduler_.isScheduled(kName));
}

TEST_F(SystemdLaunchSchedulerTest, OnOffFollowsTheTimerFileWhateverTheServiceManagerAnswers) {
  // Both a failing exit and a command that cannot be started must still leave schedule and
  // unschedule returning success.
  for (const auto& answer : {std::optional<ProcessOutcome>(ProcessOutcome{1, "Failed"}), std::optional<ProcessOutcome>()}) {
    runner_.setDefaultOutcome(answer);
    EXPECT_TRUE(scheduler_.schedule(launch(604'800s)));
    EXPECT_TRUE(scheduler_.isScheduled(kName));
    EXPECT_TRUE(scheduler_.unschedule(kName));
    EXPECT_FALSE(scheduler_.isScheduled(kName));
  }
}

TEST_F(SystemdLaunchSchedulerTest, ExecutablePathWithSpacePercentAndDollarIsQuotedForSystemd) {
  EXPECT_TRUE(scheduler_.schedule(launch(604'800s, "/home/ann/My Apps/100% $HOME/morvantide")));
  const auto service = morvantide::testing::readFile(scheduler_.serviceFile(kName));
  // "%" starts a specifier and is doubled; "$" expands nothing in the program's name and stays.
  EXPECT_NE(service.find("\nExecStart=\"/home/ann/My Apps/100%% $HOME/morvantide\" \"--scheduled-start\"\n"),
            std::string::npos)
      << service;
}

// systemd's own parser is the judge: it must read back the very path that was written, and a
// calendar it knows for every interval.
TEST_F(SystemdLaunchSchedulerTest, SystemdAcceptsTheUnitsAndFindsTheProgram) {
  if (!std::filesystem::exists("/usr/bin/systemd-analyze")) GTEST_SKIP() << "systemd-analyze is not installed";
  const auto program = home_ / "My Apps" / "100% $fast" / "morvantide";
  morvantide::testing::writeFile(program, "#!/bin/sh\n");
  std::filesystem::permissions(program, std::filesystem::perms::owner_all);
  // One interval for each calendar value: daily, weekly, monthly.
  for (const auto interval : {86'400s, 604'800s, 2'592'000s}) {
    SCOPED_TRACE(interval.count());
    ASSERT_TRUE(scheduler_.schedule(launch(interval, program)));
    // The unit folder is passed as $1, so the script text never embeds the path, and "sh" fills
    // $0. The exit code is echoed after all output, so "rc=0" alone means verify printed nothing
    // and succeeded.
    const auto verify = systemCommandRunner().run(
        {"/bin/sh",
         {"-c",
          "cd \"$1\" && SYSTEMD_LOG_COLOR=0 systemd-analyze verify --man=no ./*.service ./*.timer 2>&1; echo \"rc=$?\"",
          "sh", unitFolder().string()}});
    ASSERT_TRUE(verify);
    EXPECT_EQ(*verify, "rc=0\n");
  }
}

TEST_F(SystemdLaunchSchedulerTest, AnExecutablePathSystemdCannotStartIsRefusedAndNothingIsWritten) {
  // A newline would end ExecStart= and make the rest of the path a directive of its own; quotes
  // and backslashes are names systemd refuses to start whatever the escaping.
  for (const std::string path : {"/opt/evil\nExecStartPre=/bin/rm -rf ~", "/opt/cr\rpath", "/opt/tab\tpath",
                                 "/opt/\"quoted\"/app", "/opt/o'brien/app", "/opt/back\\slash/app",
                                 "relative/morvantide", "", "/opt/folder/", "/opt/bad\xFFutf8"}) {
    SCOPED_TRACE(::testing::PrintToString(path));
    // Beyond the cases named above, a relative path, an empty one, one ending in a slash and one
    // that is not valid UTF-8 are each refused with EINVAL before any unit is written or any
    // command is run.
    const auto status = scheduler_.schedule(launch(86'400s, path));
    ASSERT_FALSE(status);
    EXPECT_EQ(status.error().code, EINVAL);
    EXPECT_FALSE(scheduler_.isScheduled(kName));
    EXPECT_FALSE(std::filesystem::exists(scheduler_.serviceFile(kName)));
    EXPECT_TRUE(runner_.commandLines().empty());
  }
}

TEST_F(SystemdLaunchSchedulerTest, AFailedWriteRunsNoCommandAndTellsWhy) {
  // Every atomic replace fails with ENOSPC, so neither unit can be written.
  fs_.failAll(FsOperation::replace, ENOSPC);
  const auto status = scheduler_.schedule(launch(604'800s));
  ASSERT_FALSE(status);
  EXPECT_EQ(status.error().code, ENOSPC);
  EXPECT_FALSE(scheduler_.isScheduled(kName));
  EXPECT_TRUE(runner_.commandLines().empty());
  // No temporary file is left beside the units.
  EXPECT_TRUE(std::filesystem::is_empty(unitFolder()));
}

TEST_F(SystemdLaunchSchedulerTest, ATimerThatCannotBeRemovedIsReportedAndStaysOn) {
  ASSERT_TRUE(scheduler_.schedule(launch(604'800s)));
  // Only removing the timer file fails, with a read-only error. Because the scheduled state
  // follows that file, the launch still reports as on.
  fs_.fail(FsOperation::remove, scheduler_.timerFile(kName), EROFS);
  const auto status = scheduler_.unschedule(kName);
  ASSERT_FALSE(status);
  EXPECT_EQ(status.error().code, EROFS);
  EXPECT_TRUE(scheduler_.isScheduled(kName));
}

}  // namespace
}  // namespace morvantide::platform
