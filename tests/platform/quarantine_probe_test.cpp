/*
 * Tests two probes that report a file's extended attribute names. One runs the xattr tool through
 * a scripted command runner and passes its output on only when the tool exits with 0. The other
 * reads the file's own attributes: it gives one name per line, an empty string when there are
 * none, no value for a missing file, and the link's own names for a link.
 */
#include "platform/quarantine_probe.h"

#include <sys/xattr.h>

#include <gtest/gtest.h>

#include "platform/linux/extended_attribute_quarantine_probe.h"
#include "platform/testing/scripted_command_runner.h"
#include "support/temp_dir.h"

namespace morvantide::platform {
namespace {

using morvantide::testing::makeSymlink;
using morvantide::testing::TempDir;
using morvantide::testing::writeFile;
using testing::ScriptedCommandRunner;

TEST(QuarantineProbeTest, TheXattrToolGivesItsOutputOnlyWhenItSucceeds) {
  ScriptedCommandRunner runner;
  const XattrCommandQuarantineProbe probe(runner);
  const CommandLine line{"/usr/bin/xattr", {"/Applications/A.app/Contents/MacOS/A"}};
  // The script ties an outcome to this exact command line, and re-scripting it later replaces the
  // outcome for the next call.
  runner.script(line, ProcessOutcome{0, "com.apple.quarantine\n"});
  EXPECT_EQ(probe.attributeNames("/Applications/A.app/Contents/MacOS/A"), "com.apple.quarantine\n");
  runner.script(line, ProcessOutcome{1, "xattr: No such file\n"});
  EXPECT_FALSE(probe.attributeNames("/Applications/A.app/Contents/MacOS/A"));
  // No outcome at all, as when the tool cannot be run, also yields no value.
  runner.script(line, std::nullopt);
  EXPECT_FALSE(probe.attributeNames("/Applications/A.app/Contents/MacOS/A"));
  // Three calls were made, and each must have asked for standard error to be discarded.
  EXPECT_EQ(runner.standardErrors(), std::vector<StandardError>(3, StandardError::discard));
}

TEST(QuarantineProbeTest, ListsAFilesOwnAttributeNamesOnePerLine) {
  TempDir dir;
  const ExtendedAttributeQuarantineProbe probe;
  writeFile(dir / "plain", "x");
  // An empty string means "no attributes", which is distinct from the missing file's lack of a
  // value.
  EXPECT_EQ(probe.attributeNames(dir / "plain"), "");
  EXPECT_FALSE(probe.attributeNames(dir / "missing"));

  writeFile(dir / "downloaded", "x");
  // The value lengths 4 and 20 are the byte counts of the strings given.
  if (::setxattr((dir / "downloaded").c_str(), "user.com.apple.quarantine", "0081", 4, 0) != 0 ||
      ::setxattr((dir / "downloaded").c_str(), "user.xdg.origin.url", "https://example.com/", 20, 0) != 0) {
    GTEST_SKIP() << "this file system keeps no user attributes";
  }
  const auto names = probe.attributeNames(dir / "downloaded");
  ASSERT_TRUE(names);
  // The order of the names is not fixed, so either order is accepted.
  EXPECT_TRUE(*names == "user.com.apple.quarantine\nuser.xdg.origin.url\n" ||
              *names == "user.xdg.origin.url\nuser.com.apple.quarantine\n")
      << *names;
  // A link is judged as the link: the mark on what it leads to is not its own.
  makeSymlink(dir / "downloaded", dir / "link");
  EXPECT_EQ(probe.attributeNames(dir / "link"), "");
}

}  // namespace
}  // namespace morvantide::platform
