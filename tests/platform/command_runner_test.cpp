#include "platform/command_runner.h"

#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <future>
#include <sstream>
#include <thread>

#include <gtest/gtest.h>

#include "support/temp_dir.h"

namespace morvantide::platform {
namespace {

namespace options = command_options;

// A command line that runs a small script with /bin/sh; the runner itself never uses a shell.
CommandLine script(const std::string& text, std::vector<std::string> arguments = {}) {
  CommandLine line{"/bin/sh", {"-c", text, "sh"}};
  line.arguments.insert(line.arguments.end(), arguments.begin(), arguments.end());
  return line;
}

TEST(CommandRunner, AChildFloodingStandardErrorStillFinishesAndOnlyItsOutputIsReturned) {
  const auto& runner = systemCommandRunner();
  // 1 MiB on standard error is far more than a pipe holds; it must not stall the child.
  auto pending = std::async(std::launch::async, [&] {
    return runner.run(script("head -c 1048576 /dev/zero >&2; printf 'done'"));
  });
  ASSERT_EQ(pending.wait_for(std::chrono::seconds(30)), std::future_status::ready);
  EXPECT_EQ(pending.get(), std::optional<std::string>("done"));
}

TEST(CommandRunner, ReadsAllOfALargeOutputUnchanged) {
  const auto text = systemCommandRunner().run(script("head -c 3000000 /dev/zero | tr '\\0' a; printf '  \\n'"));
  ASSERT_TRUE(text);
  EXPECT_EQ(text->size(), 3'000'003u);
  EXPECT_EQ(text->substr(text->size() - 4), "a  \n");  // not trimmed
}

TEST(CommandRunner, ProgramThatCannotStartGivesNoResultInEveryVariant) {
  const auto& runner = systemCommandRunner();
  for (const CommandLine& line : {CommandLine{"/nonexistent/program", {}}, CommandLine{"/etc/hostname", {}},
                                  CommandLine{"/tmp", {}}, CommandLine{"sh", {"-c", "echo x"}}}) {
    SCOPED_TRACE(line.program.string());
    EXPECT_FALSE(runner.execute(line, StandardError::discard));
    EXPECT_FALSE(runner.run(line, options::sharedReader));
    EXPECT_FALSE(runner.run(line, options::malwareCheck));
    EXPECT_FALSE(runner.run(line, options::launchItems));
    EXPECT_FALSE(runner.runForSuccess(line));
    EXPECT_FALSE(runner.startDetached(line));
  }
}

TEST(CommandRunner, ExitStatusAndDecodingFollowEachVariant) {
  const auto& runner = systemCommandRunner();
  const auto silentFailure = script("exit 1");
  const auto invalidText = script("printf 'ok\\377'");
  const auto invalidTextAndFailure = script("printf '\\377'; exit 2");
  const auto overlong = script("printf '\\300\\257'");

  EXPECT_EQ(runner.run(silentFailure, options::sharedReader), std::optional<std::string>(""));
  EXPECT_FALSE(runner.run(silentFailure, options::malwareCheck));
  EXPECT_EQ(runner.run(silentFailure, options::launchItems), std::optional<std::string>(""));

  EXPECT_FALSE(runner.run(invalidText, options::sharedReader));
  EXPECT_FALSE(runner.run(overlong, options::sharedReader));
  EXPECT_EQ(runner.run(invalidText, options::malwareCheck), std::optional<std::string>(""));
  EXPECT_EQ(runner.run(invalidText, options::launchItems), std::optional<std::string>(""));
  EXPECT_FALSE(runner.run(invalidTextAndFailure, options::malwareCheck));

  EXPECT_TRUE(runner.runForSuccess(script("exit 0")));
  EXPECT_FALSE(runner.runForSuccess(script("printf 'lots of text'; exit 1")));
  EXPECT_EQ(runner.execute(script("exit 7"), StandardError::discard)->exitStatus, 7);
  EXPECT_EQ(runner.execute(script("kill -9 $$"), StandardError::discard)->exitStatus, 128 + 9);
}

TEST(CommandRunner, StandardErrorIsDroppedOrMergedAsAsked) {
  const auto& runner = systemCommandRunner();
  const auto both = script("printf 'out '; printf 'err' >&2");
  EXPECT_EQ(runner.run(both, options::sharedReader), std::optional<std::string>("out "));
  EXPECT_EQ(runner.run(script("printf 'only err' >&2"), options::sharedReader), std::optional<std::string>(""));
  EXPECT_EQ(runner.run(both, options::launchItems), std::optional<std::string>("out err"));
}

TEST(CommandRunner, ArgumentsReachTheProgramUnchanged) {
  const std::vector<std::string> arguments{"a b", "*", "$HOME", "'quoted'", "semi;colon", ""};
  const auto text = systemCommandRunner().run(script("for a in \"$@\"; do printf '[%s]' \"$a\"; done", arguments));
  EXPECT_EQ(text, std::optional<std::string>("[a b][*][$HOME]['quoted'][semi;colon][]"));
}

TEST(CommandRunner, ChildReadsEmptyInputAndInheritsNoOtherDescriptor) {
  // A descriptor that this process leaves open across exec must still not reach the child.
  const int leaked = ::open("/dev/null", O_RDONLY);
  ASSERT_GE(leaked, 3);
  const auto check = "cat; if [ -e /proc/$$/fd/" + std::to_string(leaked) + " ]; then printf open; else printf closed; fi";
  // `cat` returns at once: standard input is /dev/null, not this process's terminal or pipe.
  EXPECT_EQ(systemCommandRunner().run(script(check)), std::optional<std::string>("closed"));
  ::close(leaked);
}

// A settings page started for the user stays open after Morvantide quits: the call does not wait
// for it, and it runs in a session of its own without any descriptor of ours.
TEST(CommandRunner, ADetachedProgramRunsOnItsOwnWithoutBeingWaitedFor) {
  morvantide::testing::TempDir dir;
  const auto go = dir.path() / "go";
  const auto report = dir.path() / "report";
  const int leaked = ::open("/dev/null", O_RDONLY);
  ASSERT_GE(leaked, 3);
  // It reports its process, its session and whether our descriptor reached it once the test lets it
  // (or gives up after ten seconds).
  const auto text = "i=0; until [ -e \"$1\" ] || [ $i -ge 1000 ]; do sleep 0.01; i=$((i+1)); done; fd=closed; "
                    "[ -e /proc/$$/fd/" + std::to_string(leaked) + " ] && fd=open; r=\"$2\"; "
                    "set -- $(cat /proc/$$/stat); echo \"$1 $6 $fd\" > \"$r.part\"; mv \"$r.part\" \"$r\"";
  ASSERT_TRUE(systemCommandRunner().startDetached(script(text, {go.string(), report.string()})));
  ::close(leaked);
  EXPECT_FALSE(std::filesystem::exists(report));
  morvantide::testing::writeFile(go, "");
  for (int i = 0; i < 1000 && !std::filesystem::exists(report); ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  std::istringstream read(morvantide::testing::readFile(report));
  std::string pid, session, descriptor;
  read >> pid >> session >> descriptor;
  EXPECT_FALSE(pid.empty());
  EXPECT_EQ(session, pid) << "it leads a session of its own";
  EXPECT_EQ(descriptor, "closed");
}

}  // namespace
}  // namespace morvantide::platform
