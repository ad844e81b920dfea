/*
 * Tests the tree walker and the size measures built on it, using real temporary folders and a file
 * system that can fail chosen operations. allocatedTreeSize sums allocated blocks by one of two
 * rules. Under the files-only rule, each name of a file counts and folders add nothing. Under the
 * disk-usage rule, folders count too and each file counts once. measureTree adds the newest
 * modification date, counts a file with several names only when all of them lie in the tree, and
 * reports whether every part was looked at. walkTree visits in name order and honours skip and
 * stop.
 */
#include "platform/tree_walker.h"

#include <gtest/gtest.h>

#include "platform/testing/faulty_file_system.h"
#include "support/private_mount.h"
#include "support/temp_dir.h"

namespace morvantide::platform {
namespace {

using morvantide::testing::allocatedSize;
using morvantide::testing::TempDir;
using morvantide::testing::writeFileOfSize;
using platform::testing::FaultyFileSystem;
using platform::testing::FsOperation;

TEST(AllocatedTreeSize, CountsHiddenFilesAndLinksAsLinks) {
  TempDir dir;
  writeFileOfSize(dir / "big/blob", 1 << 20);
  writeFileOfSize(dir / "root/a", 10'000);
  writeFileOfSize(dir / "root/.hidden", 5'000);
  writeFileOfSize(dir / "root/sub/b", 100);
  morvantide::testing::makeSymlink(dir / "big", dir / "root/link-to-big");
  // The link counts with its own allocated size, never the 1 MiB blob it points to, and the hidden
  // file counts like any other.
  const auto expected = allocatedSize(dir / "root/a") + allocatedSize(dir / "root/.hidden") +
                        allocatedSize(dir / "root/sub/b") + allocatedSize(dir / "root/link-to-big");
  const TreeSize size = allocatedTreeSize(systemFileSystem(), dir / "root");
  EXPECT_EQ(size.bytes, expected);
  EXPECT_LT(size.bytes, allocatedSize(dir / "big/blob")) << "the link's target is not counted";
  EXPECT_TRUE(size.complete);
  EXPECT_EQ(allocatedTreeSize(systemFileSystem(), dir / "root/a").bytes, allocatedSize(dir / "root/a"));
  // A missing root sums to zero rather than failing.
  EXPECT_EQ(allocatedTreeSize(systemFileSystem(), dir / "missing").bytes, 0);
}

TEST(AllocatedTreeSize, CountsWhatDuCountsByTheDiskUsageRule) {
  TempDir dir;
  writeFileOfSize(dir / "big/blob", 1 << 20);
  writeFileOfSize(dir / "root/a", 10'000);
  writeFileOfSize(dir / "root/sub/deeper/b", 30'000);
  // a gets a second name inside the tree, and blob gets a name inside while its first name stays
  // outside.
  std::filesystem::create_hard_link(dir / "root/a", dir / "root/sub/a-again");
  std::filesystem::create_hard_link(dir / "big/blob", dir / "root/blob-linked-in");
  morvantide::testing::makeSymlink(dir / "big", dir / "root/link-to-big");
  // Every folder's own blocks, the root's too; "a" once under its two names; a file linked in
  // from outside counts, as du counts it.
  const auto expected = allocatedSize(dir / "root") + allocatedSize(dir / "root/sub") +
                        allocatedSize(dir / "root/sub/deeper") + allocatedSize(dir / "root/a") +
                        allocatedSize(dir / "root/sub/deeper/b") + allocatedSize(dir / "big/blob") +
                        allocatedSize(dir / "root/link-to-big");
  ASSERT_GT(allocatedSize(dir / "root/sub"), 0) << "a file system whose folders take no blocks shows nothing here";
  EXPECT_EQ(allocatedTreeSize(systemFileSystem(), dir / "root", {}, SizeRule::diskUsage).bytes, expected);
  // Worked: the files-only rule drops the three folders' own blocks and counts a twice, once per
  // name, while blob still counts once because it has one name in root.
  EXPECT_EQ(allocatedTreeSize(systemFileSystem(), dir / "root").bytes,
            expected - allocatedSize(dir / "root") - allocatedSize(dir / "root/sub") -
                allocatedSize(dir / "root/sub/deeper") + allocatedSize(dir / "root/a"))
      << "by the files-only rule, folders add nothing and each name counts";
  // For a single-file root, the disk-usage rule gives just that file's size.
  EXPECT_EQ(allocatedTreeSize(systemFileSystem(), dir / "root/a", {}, SizeRule::diskUsage).bytes,
            allocatedSize(dir / "root/a"));
}

TEST(AllocatedTreeSize, PassesOverAnUnreadableSubtree) {
  TempDir dir;
  writeFileOfSize(dir / "root/a", 10'000);
  writeFileOfSize(dir / "root/locked/b", 50'000);
  FaultyFileSystem fs;
  // Listing root/locked fails, so b is never reached; the result is only a's size, since folders
  // add nothing under this rule.
  fs.fail(FsOperation::list, dir / "root/locked");
  EXPECT_EQ(allocatedTreeSize(fs, dir / "root").bytes, allocatedSize(dir / "root/a"));
}

// One walk gives the files-only size and the newest modification date anywhere in the tree: a
// file deep inside, not the folders above it, nor what a link leads to.
TEST(MeasureTree, GivesTheSizeAndTheNewestDateAnywhereInTheTree) {
  TempDir dir;
  // Every entry except b and the outside file gets this old time, so only b's later date can be
  // the newest.
  const auto old = std::chrono::system_clock::from_time_t(1'700'000'000);
  const auto deep = old + std::chrono::hours(30);
  writeFileOfSize(dir / "outside/newer", 100);
  writeFileOfSize(dir / "root/a", 10'000);
  writeFileOfSize(dir / "root/sub/deeper/b", 30'000);
  writeFileOfSize(dir / "root/locked/c", 50'000);
  // The link's target is an hour newer than b; a walk that followed links would report that date
  // instead of b's.
  morvantide::testing::makeSymlink(dir / "outside/newer", dir / "root/sub/link");
  for (const char* path : {"root/a", "root/sub/link", "root/sub/deeper", "root/sub", "root/locked/c", "root/locked",
                           "root"}) {
    morvantide::testing::setModificationTime(dir / path, old);
  }
  morvantide::testing::setModificationTime(dir / "root/sub/deeper/b", deep);
  morvantide::testing::setModificationTime(dir / "outside/newer", deep + std::chrono::hours(1));

  const TreeMeasure measure = measureTree(systemFileSystem(), dir / "root");
  // The size part must equal allocatedTreeSize's files-only result on the same tree.
  EXPECT_EQ(measure.bytes, allocatedTreeSize(systemFileSystem(), dir / "root").bytes);
  EXPECT_TRUE(measure.complete);
  EXPECT_EQ(measure.newestModified, deep);

  // A file is its own measure; a missing root has no date.
  const auto file = measureTree(systemFileSystem(), dir / "root/a");
  EXPECT_EQ(std::pair(file.bytes, file.newestModified), std::pair(allocatedSize(dir / "root/a"), std::optional(old)));
  EXPECT_EQ(measureTree(systemFileSystem(), dir / "missing").newestModified, std::nullopt);

  // What an unreadable folder holds is neither counted nor dated; the folder's own date counts.
  morvantide::testing::setModificationTime(dir / "root/locked/c", deep + std::chrono::hours(2));
  FaultyFileSystem fs;
  fs.fail(FsOperation::list, dir / "root/locked");
  const auto partly = measureTree(fs, dir / "root");
  EXPECT_EQ(partly.bytes, measure.bytes - allocatedSize(dir / "root/locked/c"));
  EXPECT_EQ(partly.newestModified, deep);

  std::stop_source stop;
  stop.request_stop();
  // A stop requested before the walk starts marks the measure incomplete.
  EXPECT_FALSE(measureTree(systemFileSystem(), dir / "root", stop.get_token()).complete);
}

// Moving a tree away frees a file's data only when no name of it is left behind: a file with a
// name outside counts nothing, one with two names inside counts once.
TEST(MeasureTree, CountsAFileWithSeveralNamesOnceAndOnlyWhenAllOfThemLieInTheTree) {
  TempDir dir;
  writeFileOfSize(dir / "root/own", 10'000);
  writeFileOfSize(dir / "root/twice", 20'000);
  writeFileOfSize(dir / "Documents/report", 30'000);
  morvantide::testing::makeDirectory(dir / "root/sub");
  std::filesystem::create_hard_link(dir / "root/twice", dir / "root/sub/twice-again");
  std::filesystem::create_hard_link(dir / "Documents/report", dir / "root/sub/report");

  // own and twice count once each, and report counts nothing because its first name is in
  // Documents.
  EXPECT_EQ(measureTree(systemFileSystem(), dir / "root").bytes,
            allocatedSize(dir / "root/own") + allocatedSize(dir / "root/twice"));
  // Under root/sub, twice-again still has a name at root/twice, outside this subtree.
  EXPECT_EQ(measureTree(systemFileSystem(), dir / "root/sub").bytes, 0) << "both its files have a name outside it";
  EXPECT_EQ(measureTree(systemFileSystem(), dir / "root/sub/report").bytes, 0);
}

// What cannot be looked at may hold anything, of any date; what is gone since its folder was
// listed held nothing.
TEST(MeasureTree, SaysWhetherEveryPartOfTheTreeWasLookedAt) {
  TempDir dir;
  writeFileOfSize(dir / "root/a", 100);
  writeFileOfSize(dir / "root/sub/b", 100);
  struct Case {
    const char* what;
    FsOperation operation;
    const char* path;
    int code;
    bool whole;
  };
  // EACCES on a listing or a status makes seenWhole false, while ENOENT on either keeps it true.
  const Case cases[] = {
      {"a folder that cannot be listed", FsOperation::list, "root/sub", EACCES, false},
      {"an entry in a folder that cannot be entered", FsOperation::status, "root/sub/b", EACCES, false},
      {"a folder gone since it was listed", FsOperation::list, "root/sub", ENOENT, true},
      {"an entry gone since it was listed", FsOperation::status, "root/a", ENOENT, true},
  };
  EXPECT_TRUE(measureTree(systemFileSystem(), dir / "root").seenWhole);
  for (const auto& c : cases) {
    FaultyFileSystem fs;
    fs.fail(c.operation, dir / c.path, c.code);
    EXPECT_EQ(measureTree(fs, dir / "root").seenWhole, c.whole) << c.what;
  }
  std::stop_source stop;
  stop.request_stop();
  EXPECT_FALSE(measureTree(systemFileSystem(), dir / "root", stop.get_token()).seenWhole);

  // What lies across a mount is another file system's.
  morvantide::testing::PrivateTmpfs mount(dir / "root/sub/mounted");
  // When the tmpfs cannot be mounted, the test skips with the helper's reason.
  if (!mount.error().empty()) GTEST_SKIP() << mount.error();
  EXPECT_FALSE(measureTree(systemFileSystem(), dir / "root").seenWhole);
}

TEST(WalkTree, VisitsInNameOrderSkipsWhatItIsToldAndStopsOnRequest) {
  TempDir dir;
  // The order in the expected list puts B before a, as in byte order, where uppercase letters come
  // first.
  for (const char* name : {"b/2", "a/1", "c", "B", "a/skip/x"}) writeFileOfSize(dir / name, 1);
  std::vector<std::string> seen;
  const bool complete = walkTree(systemFileSystem(), dir.path(), [&](const auto& path, const FileStatus&) {
    seen.push_back(std::filesystem::relative(path, dir.path()).string());
    return path.filename() == "skip" ? WalkAction::skip : WalkAction::enter;
  });
  EXPECT_TRUE(complete);
  // a/skip itself is visited, because the callback sees it before answering skip, but a/skip/x
  // never is.
  EXPECT_EQ(seen, (std::vector<std::string>{"B", "a", "a/1", "a/skip", "b", "b/2", "c"}));

  std::stop_source stop;
  int visited = 0;
  EXPECT_FALSE(walkTree(systemFileSystem(), dir.path(), [&](const auto&, const FileStatus&) {
    // Stop is requested during the second visit; exactly two visits and a false result show that
    // no entry is visited after the request and the walk reports itself incomplete.
    if (++visited == 2) stop.request_stop();
    return WalkAction::enter;
  }, stop.get_token()));
  EXPECT_EQ(visited, 2);
}

}  // namespace
}  // namespace morvantide::platform
