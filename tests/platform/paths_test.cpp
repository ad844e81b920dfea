/*
 * Tests the path helpers. standardPath normalizes separators, dots and a trailing slash and makes
 * relative paths absolute. isStrictlyInside compares normalized whole components, so neither the
 * folder itself nor a name that merely shares a prefix counts as inside. physicalPath follows
 * links in the parent folders but keeps the last entry as named, while resolvedPath follows that
 * entry too.
 */
#include "platform/paths.h"

#include <gtest/gtest.h>

#include "platform/file_system.h"
#include "support/temp_dir.h"

namespace morvantide::platform {
namespace {

TEST(StandardPath, ResolvesDotsSeparatorsAndTrailingSlash) {
  const struct {
    const char* input;
    const char* expected;
  } cases[] = {
      {"/home/bob", "/home/bob"},
      {"/home/bob/", "/home/bob"},
      {"/home//bob///x", "/home/bob/x"},
      {"/home/./bob/.", "/home/bob"},
      {"/home/bob/../alice", "/home/alice"},
      {"/a/b/../../..", "/"},
      {"/", "/"},
      {"//", "/"},
      {"/..", "/"},
  };
  // The input is streamed into the failure message so a failing row names itself.
  for (const auto& c : cases) EXPECT_EQ(standardPath(c.input).string(), c.expected) << c.input;
}

TEST(StandardPath, MakesRelativePathsAbsolute) {
  // Both sides go through standardPath, so only the normalized forms are compared: "x/../y" must
  // reduce to "y" under the current folder.
  EXPECT_EQ(standardPath("x/../y"), standardPath(std::filesystem::current_path() / "y"));
}

TEST(IsStrictlyInside, ComparesWholeComponents) {
  const struct {
    const char* child;
    const char* folder;
    bool inside;
  } cases[] = {
      {"/home/bob/file", "/home/bob", true},
      {"/home/bob/a/b/c", "/home/bob/", true},
      {"/home/bob2/file", "/home/bob", false},
      {"/home/bob2", "/home/bob", false},
      {"/home/bob", "/home/bob", false},
      {"/home/bob/", "/home/bob", false},
      {"/home/bob/.", "/home/bob", false},
      {"/home/bob/x/..", "/home/bob", false},
      {"/home/bob/../alice/x", "/home/bob", false},
      {"/home//bob//x", "/home/bob", true},
      {"/home/bob/x", "/home//bob/.", true},
      {"/home", "/home/bob", false},
      {"/x", "/", true},
      {"/", "/", false},
  };
  for (const auto& c : cases) EXPECT_EQ(isStrictlyInside(c.child, c.folder), c.inside) << c.child << " in " << c.folder;
}

TEST(LastComponent, IgnoresTrailingSeparator) {
  EXPECT_EQ(lastComponent("/a/Caches/"), "Caches");
  // The ".." is resolved first: "/a/b/.." becomes "/a", whose last component is "a".
  EXPECT_EQ(lastComponent("/a/b/.."), "a");
  EXPECT_EQ(lastComponent("/"), "");
}

TEST(PhysicalPath, ResolvesLinksInTheFoldersButNotTheEntryItself) {
  morvantide::testing::TempDir dir;
  const auto& fs = systemFileSystem();
  // Expectations are built on the resolved temporary folder, so they hold even if that folder is
  // reached through a link.
  const auto real = resolvedPath(fs, dir.path());
  morvantide::testing::writeFile(dir / "disk/x", "x");
  morvantide::testing::makeSymlink(dir / "disk", dir / "home/Caches");
  // "Caches" is a link in a parent position, so it is followed and "x" lands under "disk".
  EXPECT_EQ(physicalPath(fs, dir / "home/Caches/x"), real / "disk/x");
  // The link is the last entry here, so it stays unresolved.
  EXPECT_EQ(physicalPath(fs, dir / "home/Caches"), real / "home/Caches");
  EXPECT_EQ(resolvedPath(fs, dir / "home/Caches"), real / "disk");
  // A path that does not exist comes back as its standardPath form.
  EXPECT_EQ(physicalPath(fs, dir / "missing/x"), standardPath(dir / "missing/x"));
  EXPECT_EQ(physicalPath(fs, "/"), "/");
}

}  // namespace
}  // namespace morvantide::platform
