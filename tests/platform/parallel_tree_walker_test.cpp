#include "platform/parallel_tree_walker.h"

#include <gtest/gtest.h>
#include <sys/resource.h>

#include <algorithm>
#include <cstdlib>
#include <string>

#include "platform/parallel_tree_listing.h"
#include "support/fixture_tree.h"
#include "support/private_mount.h"
#include "support/temp_dir.h"

namespace morvantide::platform {
namespace {

using morvantide::testing::makeSymlink;
using morvantide::testing::TempDir;
using morvantide::testing::writeFileOfSize;

// A tree of a few hundred entries whose names sort differently by bytes and by path strings
// ("a b" < "a" + "/..."), with hidden entries, links to a file and to a folder, a FIFO and
// folders deep enough to be shared among threads.
void buildTree(const std::filesystem::path& root) {
  morvantide::testing::FixtureTreeShape shape;
  shape.seed = 7;
  shape.tops = {"a", "a b", "a-b", "A", "b", ".hidden", "Z z", "caches", "x.txt", "\xc3\xa9"};
  shape.folderNames = shape.tops;
  shape.files = 300;
  shape.lengths = {0, 1, 100, 5'000, 19'999};
  morvantide::testing::buildFixtureTree(root, shape);
}

struct Visit {
  std::string path;
  FileType type;
  std::int64_t size;
  std::uint64_t inode;
  bool operator==(const Visit&) const = default;
};

using Sequence = std::vector<Visit>;

ParallelWalkOptions withThreads(unsigned threads, bool skipHidden = false) {
  ParallelWalkOptions options;
  options.threads = threads;
  options.skipHiddenEntries = skipHidden;
  return options;
}

// One root listed and visited in parallel: the walk that the content walk makes of each root.
bool walkTreeInParallel(const std::filesystem::path& root, const DescendPredicate& descend, const WalkVisitor& visit,
                        const ParallelWalkOptions& options, std::stop_token stop = {}) {
  ParallelTreeListing listing({root}, descend, options);
  return listing.visit(0, visit, stop);
}

// Records every visit; skips hidden entries and folders named caches, and asks for a stop
// at the visit numbered `stopAt` (0: never).
struct Recorder {
  std::stop_source stop;
  std::size_t stopAt = 0;
  Sequence seen;

  WalkVisitor visitor() {
    return [this](const std::filesystem::path& path, const FileStatus& status) {
      const bool directory = status.type == FileType::directory;
      seen.push_back({path.string(), status.type, directory ? 0 : status.size, directory ? 0 : status.inode});
      if (seen.size() == stopAt) stop.request_stop();
      return entered(path) ? WalkAction::enter : WalkAction::skip;
    };
  }
  static bool entered(const std::filesystem::path& path) {
    return path.filename().string()[0] != '.' && path.filename() != "caches";
  }
};

TEST(WalkTreeInParallel, VisitsExactlyAsTheSerialWalkIncludingAStopFromTheVisitor) {
  TempDir dir;
  buildTree(dir.path());
  Recorder serial;
  ASSERT_TRUE(walkTree(systemFileSystem(), dir.path(), serial.visitor()));
  ASSERT_GT(serial.seen.size(), 200u);

  for (unsigned threads : {1u, 3u, 8u}) {
    Recorder parallel;
    EXPECT_TRUE(walkTreeInParallel(dir.path(), Recorder::entered, parallel.visitor(), withThreads(threads)));
    EXPECT_EQ(parallel.seen, serial.seen) << threads << " threads";
  }

  for (std::size_t stopAt : {std::size_t{1}, std::size_t{57}, serial.seen.size() - 1}) {
    Recorder stoppedSerial;
    Recorder stoppedParallel;
    stoppedSerial.stopAt = stoppedParallel.stopAt = stopAt;
    EXPECT_FALSE(walkTree(systemFileSystem(), dir.path(), stoppedSerial.visitor(), stoppedSerial.stop.get_token()));
    EXPECT_FALSE(walkTreeInParallel(dir.path(), Recorder::entered, stoppedParallel.visitor(), withThreads(4),
                                    stoppedParallel.stop.get_token()));
    EXPECT_EQ(stoppedParallel.seen, stoppedSerial.seen) << "stop at " << stopAt;
  }
}

// Enough entries to fill several of the blocks the listing keeps them in, one folder too large
// for a shared block, and folders that are listed (the listing descends into everything) but
// that the visitor does not enter: a block goes back to the system while the listing goes on.
TEST(WalkTreeInParallel, VisitsLargeTreesAndFoldersListedButNotEntered) {
  TempDir dir;
  for (int i = 0; i < 4'000; ++i) writeFileOfSize(dir / "large" / ("file-" + std::to_string(i)), 0);
  for (int f = 0; f < 40; ++f) {
    const auto folder = dir / ("folder-" + std::to_string(f));
    for (int i = 0; i < 50; ++i) {
      writeFileOfSize(folder / ("file-" + std::to_string(i)), i);
      writeFileOfSize(folder / "not-entered" / ("file-" + std::to_string(i)), i);
    }
  }
  const auto visitor = [](Sequence& seen) -> WalkVisitor {
    return [&seen](const std::filesystem::path& path, const FileStatus& status) {
      const bool directory = status.type == FileType::directory;
      seen.push_back({path.string(), status.type, directory ? 0 : status.size, directory ? 0 : status.inode});
      return path.filename() == "not-entered" ? WalkAction::skip : WalkAction::enter;
    };
  };
  Sequence serial;
  ASSERT_TRUE(walkTree(systemFileSystem(), dir.path(), visitor(serial)));
  ASSERT_GT(serial.size(), 6'000u);
  for (unsigned threads : {2u, 8u}) {
    Sequence parallel;
    EXPECT_TRUE(walkTreeInParallel(dir.path(), [](const auto&) { return true; }, visitor(parallel), withThreads(threads)));
    EXPECT_EQ(parallel, serial) << threads << " threads";
  }
}

// What a visit has visited is given back to the system as it goes: a second visit of the same
// root, after a full or a stopped one, must see nothing rather than read it.
TEST(ParallelTreeListing, ARootIsVisitedOnceWhetherTheVisitEndedOrWasStopped) {
  TempDir dir;
  buildTree(dir / "a");
  buildTree(dir / "b");
  ParallelTreeListing listing({dir / "a", dir / "b"}, Recorder::entered, withThreads(4));
  Recorder full;
  ASSERT_TRUE(listing.visit(0, full.visitor()));
  ASSERT_GT(full.seen.size(), 200u);
  Recorder stopped;
  stopped.stopAt = 150;
  ASSERT_FALSE(listing.visit(1, stopped.visitor(), stopped.stop.get_token()));
  for (std::size_t root : {0u, 1u}) {
    Recorder again;
    EXPECT_TRUE(listing.visit(root, again.visitor()));
    EXPECT_TRUE(again.seen.empty()) << root;
  }
}

TEST(WalkTreeInParallel, LeavesHiddenEntriesOutWhenAskedAndListsARootGivenAsALink) {
  TempDir dir;
  buildTree(dir / "tree");
  makeSymlink(dir / "tree", dir / "root-link");
  Recorder serial;
  walkTree(systemFileSystem(), dir / "root-link", serial.visitor());
  std::erase_if(serial.seen, [](const Visit& v) { return v.path.find("/.") != std::string::npos; });

  Recorder parallel;
  walkTreeInParallel(dir / "root-link", Recorder::entered, parallel.visitor(), withThreads(4, true));
  EXPECT_EQ(parallel.seen, serial.seen);

  Recorder missing;
  EXPECT_TRUE(walkTreeInParallel(dir / "missing", Recorder::entered, missing.visitor(), {}));
  EXPECT_TRUE(missing.seen.empty());
}

TEST(AllocatedTreeSizesInParallel, EqualTheSerialSizesForFoldersFilesLinksAndMissingRoots) {
  TempDir dir;
  buildTree(dir / "tree");
  writeFileOfSize(dir / "single", 70'000);
  makeSymlink(dir / "tree", dir / "link");
  const std::vector<std::filesystem::path> roots{dir / "tree", dir / "single", dir / "link", dir / "missing",
                                                 dir / "tree/a"};
  std::filesystem::create_hard_link(dir / "single", dir / "tree/single-again");
  std::filesystem::create_hard_link(dir / "single", dir / "tree/a/single-again");
  for (const auto rule : {SizeRule::filesOnly, SizeRule::diskUsage}) {
    const auto sizes = allocatedTreeSizesInParallel(roots, 4, {}, rule);
    ASSERT_EQ(sizes.size(), roots.size());
    for (std::size_t i = 0; i < roots.size(); ++i) {
      const TreeSize serial = allocatedTreeSize(systemFileSystem(), roots[i], {}, rule);
      EXPECT_EQ(sizes[i].bytes, serial.bytes) << roots[i] << " by rule " << static_cast<int>(rule);
      EXPECT_TRUE(sizes[i].complete);
    }
    EXPECT_GT(sizes[0].bytes, sizes[1].bytes);
  }

  std::stop_source stop;
  stop.request_stop();
  EXPECT_FALSE(allocatedTreeSizesInParallel(roots, 4, stop.get_token())[0].complete);
}

// The entries of a tree as roots, as the storage scanner measures a home: files with names in
// several of them (the tree's second names), a root inside another, a loose file linked into
// one, a folder bound beside itself and one inside itself, and another disk mounted in one.
TEST(AllocatedTreeSizesInParallel, EqualTheSerialSizesWhereRootsShareFilesAndMountsShowFoldersAgain) {
  TempDir dir;
  const auto tree = dir / "tree";
  buildTree(tree);
  writeFileOfSize(tree / "loose", 70'000);
  std::filesystem::create_hard_link(tree / "loose", tree / "b/loose-again");
  morvantide::testing::PrivateBindMount inside(tree / "A", tree / "A/again");
  if (!inside.error().empty()) GTEST_SKIP() << inside.error();
  morvantide::testing::PrivateTmpfs disk(tree / "Z z/disk");
  ASSERT_TRUE(disk.error().empty());
  writeFileOfSize(tree / "Z z/disk/file", 90'000);
  // What the tree holds, the mounts so far included (du passes over the folder bound inside
  // itself), less the folder that the next mount hides: du walks that mount as a second "a".
  morvantide::testing::makeDirectory(tree / "b/a-again");
  const auto once = morvantide::testing::duBytes(tree) - morvantide::testing::allocatedSize(tree) -
                    morvantide::testing::allocatedSize(tree / "b/a-again");
  morvantide::testing::PrivateBindMount beside(tree / "a", tree / "b/a-again");
  ASSERT_TRUE(beside.error().empty());
  std::vector<std::filesystem::path> roots;
  for (const auto& entry : std::filesystem::directory_iterator(tree)) roots.push_back(entry.path());
  std::sort(roots.begin(), roots.end());
  roots.push_back(tree / "b/a-again");
  roots.push_back(tree / "a b");
  for (const auto rule : {SizeRule::filesOnly, SizeRule::diskUsage}) {
    for (const auto shared : {SharedContent::countedInEach, SharedContent::countedOnce}) {
      SCOPED_TRACE(::testing::Message() << "rule " << static_cast<int>(rule) << ", shared "
                                        << static_cast<int>(shared));
      const auto serial = allocatedTreeSizes(systemFileSystem(), roots, {}, rule, shared);
      const auto sizes = allocatedTreeSizesInParallel(roots, 4, {}, rule, shared);
      ASSERT_EQ(sizes.size(), roots.size());
      for (std::size_t i = 0; i < roots.size(); ++i) {
        EXPECT_EQ(sizes[i].bytes, serial[i].bytes) << roots[i];
        EXPECT_TRUE(sizes[i].complete && serial[i].complete) << roots[i];
      }
      if (rule == SizeRule::filesOnly) continue;
      std::int64_t whole = 0;
      for (std::size_t i = 0; i + 2 < roots.size(); ++i) whole += serial[i].bytes;
      if (shared == SharedContent::countedOnce) {
        EXPECT_EQ(whole, once);
        EXPECT_EQ(serial[roots.size() - 2].bytes, 0) << "shown in \"a\" already";
        EXPECT_EQ(serial[roots.size() - 1].bytes, 0) << "named twice";
      } else {
        EXPECT_GT(whole, once) << "the second names count in each root";
        EXPECT_EQ(serial[roots.size() - 1].bytes, morvantide::testing::duBytes(tree / "a b"));
      }
    }
  }
}

// The roots whose parallel size is reported complete but differs from the serial one, measured
// with the process allowed only `descriptors` open files.
int wronglyCompleteSizesUnderDescriptorLimit(const std::vector<std::filesystem::path>& roots, rlim_t descriptors) {
  const rlimit limit{descriptors, descriptors};
  ::setrlimit(RLIMIT_NOFILE, &limit);
  const auto sizes = allocatedTreeSizesInParallel(roots, 4);
  int wrong = 0;
  for (std::size_t i = 0; i < roots.size(); ++i) {
    if (sizes[i].complete && sizes[i].bytes != allocatedTreeSize(systemFileSystem(), roots[i]).bytes) ++wrong;
  }
  return wrong;
}

// Folders d0, d1, ... in `dir`, each holding a file of 5,000 bytes at every one of `files`.
std::vector<std::filesystem::path> foldersHolding(const TempDir& dir, int count,
                                                  std::initializer_list<const char*> files) {
  std::vector<std::filesystem::path> folders;
  for (int i = 0; i < count; ++i) {
    folders.push_back(dir / ("d" + std::to_string(i)));
    for (const char* file : files) writeFileOfSize(folders.back() / file, 5'000);
  }
  return folders;
}

TEST(AllocatedTreeSizesInParallel, ManyRootsUnderADescriptorLimitAreMeasuredOrMarkedIncomplete) {
  // More top-level folders than the process may hold descriptors (1,024 is the usual soft limit
  // on a desktop): a folder that could not be read must not be reported as a complete size of 0.
  TempDir dir;
  const auto roots = foldersHolding(dir, 100, {"sub/file"});
  EXPECT_EXIT(std::_Exit(wronglyCompleteSizesUnderDescriptorLimit(roots, 48)), ::testing::ExitedWithCode(0), "");
}

TEST(AllocatedTreeSizesInParallel, AFolderLeftUnreadForWantOfDescriptorsIsIncompleteNeverSmaller) {
  // With no descriptor, one, or two to spare, the roots are opened but not listed, or listed but
  // their subfolders not opened: each size is the true one or marked incomplete. A root that is a
  // file needs no descriptor and is always measured.
  TempDir dir;
  auto roots = foldersHolding(dir, 6, {"file", "sub/deeper/file"});
  writeFileOfSize(dir / "loose", 5'000);
  roots.push_back(dir / "loose");
  std::vector<std::int64_t> expected;
  for (const auto& root : roots) expected.push_back(allocatedTreeSize(systemFileSystem(), root).bytes);

  const auto measureShortOfDescriptors = [&] {
    int wrong = 0;
    for (int spare = 0; spare <= 2; ++spare) {
      const int lowestFree = ::dup(0);
      ::close(lowestFree);
      rlimit limit{};
      ::getrlimit(RLIMIT_NOFILE, &limit);
      limit.rlim_cur = static_cast<rlim_t>(lowestFree + spare);
      ::setrlimit(RLIMIT_NOFILE, &limit);
      const auto sizes = allocatedTreeSizesInParallel(roots, 4);
      for (std::size_t i = 0; i < roots.size(); ++i) {
        if (sizes[i].complete && sizes[i].bytes != expected[i]) ++wrong;
      }
      if (spare == 0 && sizes.front().complete) ++wrong;
      if (!sizes.back().complete) ++wrong;
    }
    std::_Exit(wrong);
  };
  EXPECT_EXIT(measureShortOfDescriptors(), ::testing::ExitedWithCode(0), "");
}

}  // namespace
}  // namespace morvantide::platform
