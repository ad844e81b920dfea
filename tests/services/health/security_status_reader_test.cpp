/*
 * Tests for the security status reader. Three static interpreters map the text of spctl, fdesetup
 * and defaults to a flag that may be absent, and the macOS reader runs all three tools and
 * combines their flags.
 */
#include "services/health/security_status_reader.h"

#include <gtest/gtest.h>

#include "platform/testing/scripted_command_runner.h"

namespace morvantide::services {
namespace {

using platform::ProcessOutcome;
using Output = std::optional<std::string>;

// Absent output, meaning the tool did not run, yields an absent flag. Gatekeeper is on only for
// assessments enabled, so empty output reads as off. The firewall value is read as a trimmed
// signed integer: on above zero, off at zero or below, and absent when the text is empty, blank or
// not a number.
TEST(SecurityStatusReader, EachToolsTextIsReadAsItsToolWordsIt) {
  struct Case {
    const char* name;
    std::optional<bool> (*interpret)(const Output&);
    Output output;
    std::optional<bool> state;
  };
  const Case cases[] = {
      {"assessments enabled", SecurityStatusReader::gatekeeperFromOutput, "assessments enabled\n", true},
      {"assessments disabled", SecurityStatusReader::gatekeeperFromOutput, "assessments disabled\n", false},
      {"spctl printed nothing", SecurityStatusReader::gatekeeperFromOutput, "", false},
      {"spctl missing", SecurityStatusReader::gatekeeperFromOutput, std::nullopt, std::nullopt},
      {"FileVault on", SecurityStatusReader::fileVaultFromOutput, "FileVault is On.\n", true},
      {"FileVault off", SecurityStatusReader::fileVaultFromOutput, "FileVault is Off.\n", false},
      {"fdesetup missing", SecurityStatusReader::fileVaultFromOutput, std::nullopt, std::nullopt},
      {"firewall 1", SecurityStatusReader::firewallFromOutput, "1\n", true},
      {"firewall 2", SecurityStatusReader::firewallFromOutput, "2", true},
      {"firewall 0", SecurityStatusReader::firewallFromOutput, "0\n", false},
      {"firewall -1", SecurityStatusReader::firewallFromOutput, " -1 \n", false},
      {"firewall +1", SecurityStatusReader::firewallFromOutput, "+1\n", true},
      {"firewall abc", SecurityStatusReader::firewallFromOutput, "abc\n", std::nullopt},
      {"firewall key missing", SecurityStatusReader::firewallFromOutput, "", std::nullopt},
      {"firewall only blanks", SecurityStatusReader::firewallFromOutput, " \n\t", std::nullopt},
      {"defaults missing", SecurityStatusReader::firewallFromOutput, std::nullopt, std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.interpret(c.output), c.state);
  }
}

// The failing spctl leaves only the Gatekeeper flag absent, while FileVault and the firewall still
// read true.
TEST(MacSecurityStatusReader, AToolThatCannotStartLeavesOnlyItsOwnFlagAbsent) {
  platform::testing::ScriptedCommandRunner runner;
  runner.script(MacSecurityStatusReader::gatekeeperCommand, std::nullopt);
  runner.script(MacSecurityStatusReader::fileVaultCommand, ProcessOutcome{0, "FileVault is On.\n"});
  runner.script(MacSecurityStatusReader::firewallCommand, ProcessOutcome{0, "1\n"});

  EXPECT_EQ(MacSecurityStatusReader(runner).read(), (SecurityStatusReader::Status{std::nullopt, true, true}));
  auto lines = runner.commandLines();
  // The order in which the tools run is not asserted, so the recorded command lines are sorted
  // before they are compared.
  std::sort(lines.begin(), lines.end());
  EXPECT_EQ(lines, (std::vector<std::vector<std::string>>{
                       {"/usr/bin/defaults", "read", "/Library/Preferences/com.apple.alf", "globalstate"},
                       {"/usr/bin/fdesetup", "status"},
                       {"/usr/sbin/spctl", "--status"}}));
}

}  // namespace
}  // namespace morvantide::services
