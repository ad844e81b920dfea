/*
 * Tests LinuxProcessStatsReader on /proc trees and on the live machine. The reader reads each
 * numeric /proc folder before and after one sleep of the environment. Memory is rss pages times
 * 4096. The processor share is ticks used over the interval of one processor. The name comes from
 * the exe link, the command line or the stat name. Scripted onSleep rewrites files between the
 * readings. A process whose start time changed counts as new, and a process that disappeared is
 * dropped.
 */
#include "services/health/linux/linux_process_stats_reader.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>

#include "platform/linux/posix_machine_facts.h"
#include "platform/testing/fake_environment.h"
#include "platform/testing/fake_machine_facts.h"
#include "services/scripted_environment.h"
#include "support/temp_dir.h"

namespace morvantide::services {
namespace {

using Stat = ProcessStatsReader::ProcessStat;
using namespace std::string_literals;
using morvantide::testing::writeFile;

// A /proc/[pid]/stat line: utime, stime, starttime and rss in their places.
std::string pidStat(int pid, const std::string& comm, int utime, int stime, int start, int rss) {
  // Counting comm as the 2nd field, utime and stime fall 14th and 15th, starttime 22nd and rss
  // 24th. Parentheses wrap comm, so names holding spaces or parentheses must be split at the last
  // ")".
  return std::to_string(pid) + " (" + comm + ") S 1 1 1 0 -1 4194560 100 0 0 0 " + std::to_string(utime) + " " +
         std::to_string(stime) + " 0 0 20 0 1 0 " + std::to_string(start) + " 123456 " + std::to_string(rss) +
         " 18446744073709551615 1 1 0 0 0 0 0 0 0 0 0 0 17 0 0 0 0 0 0\n";
}

TEST(LinuxProcessStatsReader, ShareIsTheTimeUsedBetweenTwoReadingsOverTheIntervalOfOneProcessor) {
  morvantide::testing::TempDir root;
  const auto proc = root / "proc";
  // Two processors; between the readings 400 ticks pass, 200 on each.
  writeFile(proc / "stat", "cpu  1000 0 0 3000 0 0 0 0 0 0\ncpu0 500 0 0 1500 0 0 0 0 0 0\ncpu1 500 0 0 1500 0 0 0 0 0 0\n");
  writeFile(proc / "1/stat", pidStat(1, "systemd", 100, 50, 5, 2000));
  // The parentheses inside the name must survive parsing.
  writeFile(proc / "42/stat", pidStat(42, "my (odd) name", 0, 0, 900, 10));
  writeFile(proc / "55/stat", pidStat(55, "gone", 1, 1, 950, 10));
  writeFile(proc / "77/stat", pidStat(77, "old", 500, 500, 100, 10));
  // "self" is not a number, so this entry, with pid 12345, must not appear in the result.
  writeFile(proc / "self/stat", pidStat(12345, "not a process folder", 1, 1, 1, 1));
  writeFile(proc / "meminfo", "MemTotal: 1000 kB\n");

  testing::ScriptedEnvironment env(root / "home");
  env.onSleep = [&] {
    writeFile(proc / "stat", "cpu  1100 0 100 3200 0 0 0 0 0 0\ncpu0 550 0 50 1600 0 0 0 0 0 0\ncpu1 550 0 50 1600 0 0 0 0 0 0\n");
    writeFile(proc / "1/stat", pidStat(1, "systemd", 110, 60, 5, 2000));
    writeFile(proc / "42/stat", pidStat(42, "my (odd) name", 150, 50, 900, 10));
    // Process 55 is gone at the second reading, so it is left out.
    std::filesystem::remove_all(proc / "55");
    // The identifier was taken again by a process that started meanwhile.
    writeFile(proc / "77/stat", pidStat(77, "new", 20, 10, 3300, 10));
    // Process 99 appears only at the second reading, so all 10 of its ticks count.
    writeFile(proc / "99/stat", pidStat(99, "newer", 6, 4, 3350, 3));
  };
  platform::testing::FakeMachineFacts facts;
  const LinuxProcessStatsReader reader(KernelFiles(platform::systemFileSystem(), root.path()), facts, env);

  // The aggregate cpu line goes from 4000 to 4400 ticks, a gap of 400, which is 200 per processor.
  // pid 1 used 170 − 150 = 20 ticks, giving 10%. pid 42 used 200, giving 100%. pid 77 restarted
  // (its start moved from 100 to 3300), so its whole 30 ticks count, giving 15%. pid 99 used 10,
  // giving 5%.
  EXPECT_EQ(reader.stats(), (std::vector<Stat>{{1, "systemd", 2000 * 4096, 10, {}, 1},
                                              {42, "my (odd) name", 10 * 4096, 100, {}, 1},
                                              {77, "new", 10 * 4096, 15, {}, 1},
                                              {99, "newer", 3 * 4096, 5, {}, 1}}));
  // Exactly one sleep of one second separates the readings.
  EXPECT_EQ(env.sleeps(), std::vector<std::chrono::nanoseconds>{std::chrono::seconds(1)});
}

TEST(LinuxProcessStatsReader, WithoutProcessorTicksEveryShareIsZero) {
  morvantide::testing::TempDir root;
  writeFile(root / "proc/7/stat", pidStat(7, "sh", 100, 100, 1, 1));
  platform::testing::FakeEnvironment env(root / "home");
  platform::testing::FakeMachineFacts facts;
  const LinuxProcessStatsReader reader(KernelFiles(platform::systemFileSystem(), root.path()), facts, env);
  // With no /proc/stat there is no interval, so the 200 ticks used still give a share of 0. One
  // rss page gives 4096 bytes.
  EXPECT_EQ(reader.stats(), (std::vector<Stat>{{7, "sh", 4096, 0, {}, 1}}));
}

TEST(LinuxProcessStatsReader, NamesAreTheProgramsFileNameNotTheKernelsShortenedOne) {
  morvantide::testing::TempDir root;
  const auto proc = root / "proc";
  writeFile(root / "usr/bin/morvantide-screenshot-tour", "");
  const auto process = [&](int pid, const std::string& comm) { writeFile(proc / std::to_string(pid) / "stat",
                                                                           pidStat(pid, comm, 0, 0, 1, 1)); };
  // The program the kernel runs names the process, however it calls itself.
  process(10, "morvantide-scre");
  // Process 10 is named by the file its exe link resolves to.
  std::filesystem::create_symlink(root / "usr/bin/morvantide-screenshot-tour", proc / "10/exe");
  // Where the program cannot be read (another user's), the command's first word, when the kernel's
  // name may have been cut at its 15 bytes.
  process(11, "dbus-run-sessio");
  // The exe link of process 11 is broken. Its comm is exactly 15 bytes, so the base name of the
  // command's first word is used.
  std::filesystem::create_symlink(root / "missing", proc / "11/exe");
  writeFile(proc / "11/cmdline", "/usr/bin/dbus-run-session\0--\0ctest\0"s);
  process(12, "Isolated Web Co");
  // Process 12 has no exe link at all, and again has a 15-byte comm.
  writeFile(proc / "12/cmdline", "/usr/lib/firefox-esr/firefox-esr\0-contentproc\0"s);
  // A shorter name is whole: a command line rewritten as a title does not replace it.
  process(13, "sshd");
  writeFile(proc / "13/cmdline", "sshd: bob@pts/0\0"s);
  // A kernel thread has neither.
  process(14, "kworker/0:1-eve");
  // The comm "kworker/0:1-eve" is 15 bytes, but the command line is empty, so the kernel's name
  // stays.
  writeFile(proc / "14/cmdline", "");

  platform::testing::FakeEnvironment env(root / "home");
  platform::testing::FakeMachineFacts facts;
  const LinuxProcessStatsReader reader(KernelFiles(platform::systemFileSystem(), root.path()), facts, env);
  std::vector<std::string> names;
  // The expected names follow pids 10 to 14 in order.
  for (const auto& stat : reader.stats()) names.push_back(stat.name);
  EXPECT_EQ(names, (std::vector<std::string>{"morvantide-screenshot-tour", "dbus-run-session", "firefox-esr", "sshd",
                                             "kworker/0:1-eve"}));
}

TEST(LinuxProcessStatsReader, OnThisMachineTheListHoldsThisProcess) {
  platform::testing::FakeEnvironment env("/nonexistent");
  const platform::PosixMachineFacts facts;
  const LinuxProcessStatsReader reader(KernelFiles(platform::systemFileSystem(), "/"), facts, env);
  const auto stats = reader.stats();
  // The test process itself must appear, under the name of the test binary.
  const auto self = std::find_if(stats.begin(), stats.end(), [](const Stat& s) { return s.id == ::getpid(); });
  ASSERT_NE(self, stats.end());
  EXPECT_EQ(self->name, "services_tests");
  EXPECT_GT(self->memoryBytes, 0);
  EXPECT_GE(self->cpuPercent, 0);
}

TEST(LinuxProcessStatsReader, OnThisMachineAProgramWithALongNameKeepsItWhole) {
  morvantide::testing::TempDir folder;
  const auto program = folder / "a-program-with-a-long-name";
  // A copy of sleep under a name far longer than the kernel's 15 bytes.
  std::filesystem::copy_file("/bin/sleep", program);
  // posix_spawn returns once the child runs the program.
  pid_t child = 0;
  char* const arguments[] = {const_cast<char*>(program.c_str()), const_cast<char*>("60"), nullptr};
  // The child runs "sleep 60". It is killed and reaped right after the stats are read, before any
  // assertion can return early.
  ASSERT_EQ(::posix_spawn(&child, program.c_str(), nullptr, nullptr, arguments, environ), 0);
  platform::testing::FakeEnvironment env("/nonexistent");
  const platform::PosixMachineFacts facts;
  const LinuxProcessStatsReader reader(KernelFiles(platform::systemFileSystem(), "/"), facts, env);
  const auto stats = reader.stats();
  ::kill(child, SIGKILL);
  ::waitpid(child, nullptr, 0);
  const auto found = std::find_if(stats.begin(), stats.end(), [&](const Stat& s) { return s.id == child; });
  ASSERT_NE(found, stats.end());
  EXPECT_EQ(found->name, "a-program-with-a-long-name");
}

}  // namespace
}  // namespace morvantide::services
