/*
 * Checks that ReadableFileProbe, built on a fake environment whose home is a temporary folder,
 * grants only once the bookmarks plist under that home's Library folder can actually be read: a
 * missing file or a dangling symlink in its place both deny.
 */
#include "platform/linux/readable_file_probe.h"

#include <gtest/gtest.h>

#include "platform/testing/fake_environment.h"
#include "support/temp_dir.h"

namespace morvantide::platform {
namespace {

using morvantide::testing::makeSymlink;
using morvantide::testing::TempDir;
using morvantide::testing::writeFile;

TEST(ReadableFileProbe, GrantsOnlyWhenTheBookmarksFileOfTheGivenHomeCanBeRead) {
  TempDir dir;
  testing::FakeEnvironment env(dir / "home");
  ReadableFileProbe probe(env);
  EXPECT_FALSE(probe.isGranted());
  const auto file = dir / "home/Library/Safari/Bookmarks.plist";
  makeSymlink(dir / "missing", file);
  EXPECT_FALSE(probe.isGranted());  // a dangling link reads nothing
  std::filesystem::remove(file);
  writeFile(file, "bookmarks");
  EXPECT_TRUE(probe.isGranted());
}

}  // namespace
}  // namespace morvantide::platform
