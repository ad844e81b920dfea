/*
 * Runs CodesignSignatureProbe against a runner scripted for one exact codesign command line and
 * checks the verdict for each scripted outcome. UnavailableSignatureProbe answers unavailable
 * without running anything.
 */
#include "platform/signature_probe.h"

#include <gtest/gtest.h>

#include "platform/testing/scripted_command_runner.h"

namespace morvantide::platform {
namespace {

using testing::ScriptedCommandRunner;

TEST(SignatureProbeTest, CodesignIsValidExactlyWhenItExitsWithZero) {
  ScriptedCommandRunner runner;
  const CodesignSignatureProbe probe(runner);
  // The exact command the probe is expected to build for this path; the runner is scripted for
  // this line only.
  const CommandLine line{"/usr/bin/codesign", {"-dv", "--verbose=0", "/usr/local/bin/tool"}};
  const struct {
    std::optional<ProcessOutcome> outcome;
    SignatureCheck expected;
  } cases[] = {
      {ProcessOutcome{0, ""}, SignatureCheck::valid},
      {ProcessOutcome{0, "\xff"}, SignatureCheck::valid},  // its output is not looked at
      {ProcessOutcome{1, ""}, SignatureCheck::invalid},
      {std::nullopt, SignatureCheck::invalid},  // codesign cannot be started
  };
  for (const auto& c : cases) {
    runner.script(line, c.outcome);
    EXPECT_EQ(probe.check("/usr/local/bin/tool"), c.expected);
  }
  EXPECT_EQ(UnavailableSignatureProbe().check("/usr/local/bin/tool"), SignatureCheck::unavailable);
}

}  // namespace
}  // namespace morvantide::platform
