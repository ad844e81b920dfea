/*
 * Drives the storage scanner against real folders under a temporary home to check how it sizes
 * each top-level home entry and caches those sizes, lists the largest content files, groups
 * duplicate contents and moves listed files or copies to the trash with one log line per item.
 * Most tests use a fixture whose file system wrapper either fails chosen operations and counts
 * calls, or runs a hook when a chosen folder is listed, together with a fake environment whose
 * clock the tests move. Expected sizes come from the disk's own block counts, so they match what
 * du reports. The Linux tests build a home laid out by user-dirs, add bind and tmpfs mounts, and
 * skip themselves when a mount cannot be made.
 */
#include "engine/storage/storage_scanner.h"

#include <gtest/gtest.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <functional>
#include <map>
#include <memory>
#include <tuple>
#include <set>
#include <stdexcept>

#include "platform/paths.h"
#include "platform/testing/fake_environment.h"
#include "platform/testing/faulty_file_system.h"
#include "platform/testing/recording_audit_log.h"
#include "support/change_since_listed.h"
#include "support/hook_file_system.h"
#include "support/linux_home.h"
#include "support/private_mount.h"
#include "support/shown_item.h"
#include "support/temp_dir.h"
#include "platform/freedesktop/freedesktop_trash.h"

namespace morvantide::engine {
namespace {

using namespace std::chrono_literals;
using morvantide::testing::allocatedSize;
using morvantide::testing::duBytes;
using morvantide::testing::makeDirectory;
using morvantide::testing::makeSymlink;
using morvantide::testing::TempDir;
using morvantide::testing::writeFile;
using morvantide::testing::writeFileOfSize;
using platform::testing::FakeEnvironment;
using platform::testing::FaultyFileSystem;
using platform::testing::FsOperation;
using platform::testing::RecordingAuditLog;

// Templated on the file system type so one set of members serves both the fault-injecting and the
// hook-running tests. Members are built in declaration order, so fs, env and defaults exist before
// the trash, scanner and cache that take them.
template <typename FileSystemType>
class ScannerFixture : public ::testing::Test {
 protected:
  TempDir dir;
  std::filesystem::path home = platform::standardPath(dir / "home");
  FileSystemType fs;
  FakeEnvironment env{home};
  platform::DefaultsStore defaults{fs, dir / "defaults.json"};
  platform::FreedesktopTrash trashCan{fs, env};
  RecordingAuditLog log;
  StorageScanner scanner{fs, env, defaults, trashCan, log, ScanStrategy::serial};
  // A second reader over the same defaults store the scanner writes into, used to check what the
  // scanner remembered.
  FolderSizeCache cache{defaults, fs, env};

  // The home must exist even in a test that writes nothing into it, so that listing it succeeds.
  void SetUp() override { makeDirectory(home); }

  // std::filesystem::relative resolves links, so it is only fit for tests in which no listed path
  // runs through a link.
  std::vector<std::string> relativeNames(const std::vector<LargeFile>& files) const {
    std::vector<std::string> names;
    for (const auto& file : files) names.push_back(std::filesystem::relative(file.url(), home).string());
    return names;
  }
};

using StorageScannerTest = ScannerFixture<FaultyFileSystem>;
using StorageScannerCancelTest = ScannerFixture<morvantide::testing::HookFileSystem>;

// What du counts for `path`: its own blocks and, for a folder, those of every entry below it,
// a file with several names once, links as links.
std::int64_t diskUsage(const std::filesystem::path& path) {
  // Starts from the entry's own blocks; for a folder these are its own, as du counts the named
  // path itself.
  std::int64_t total = allocatedSize(path);
  // symlink_status makes a link to a folder count as the link alone, never as what it leads to.
  if (!std::filesystem::is_directory(std::filesystem::symlink_status(path))) return total;
  std::set<std::pair<dev_t, ino_t>> linked;
  // The default options of recursive_directory_iterator do not follow links to folders, which
  // matches du's default.
  for (const auto& entry : std::filesystem::recursive_directory_iterator(path)) {
    struct ::stat st{};
    if (::lstat(entry.path().c_str(), &st) != 0) throw std::runtime_error("lstat failed");
    // A name of an inode already seen is skipped. Folders are never skipped, and a file with one
    // name never enters the set: a file with three names counts once, at the first name met.
    if (!S_ISDIR(st.st_mode) && st.st_nlink > 1 && !linked.emplace(st.st_dev, st.st_ino).second) continue;
    // st_blocks counts 512-byte units whatever block size the file system uses.
    total += static_cast<std::int64_t>(st.st_blocks) * 512;
  }
  return total;
}

std::vector<std::pair<std::string, std::int64_t>> namesAndSizes(const std::vector<FolderSize>& folders) {
  std::vector<std::pair<std::string, std::int64_t>> out;
  for (const auto& folder : folders) out.emplace_back(folder.name(), folder.sizeBytes);
  return out;
}

TEST_F(StorageScannerTest, MeasuresEveryHomeEntryLargestFirstAndCachesEvenEmptyOnes) {
  writeFileOfSize(home / "Big/inner/blob", 5 << 20);
  writeFileOfSize(home / "Big/.hidden-inside", 300'000);
  makeDirectory(home / "Empty");
  writeFile(home / "empty.txt", "");
  writeFileOfSize(home / "loose.bin", 2 << 20);
  writeFileOfSize(home / ".hidden/blob", 8 << 20);
  writeFileOfSize(home / "Twin-b/x", 40'000);
  writeFileOfSize(home / "Twin-a/x", 40'000);

  // With the default limit all six listed entries fit.
  const auto result = scanner.largestTopLevelFolders();
  EXPECT_TRUE(result.complete);
  // Both twins hold one 40,000-byte file, so their du sizes are equal. Twin-b was created first,
  // yet Twin-a comes first below, so equal sizes are not ordered by creation.
  const auto twin = diskUsage(home / "Twin-a");
  // A folder takes its own blocks, empty or not, as du counts them.
  EXPECT_EQ(namesAndSizes(result.folders),
            (std::vector<std::pair<std::string, std::int64_t>>{{".hidden", diskUsage(home / ".hidden")},
                                                                {"Big", diskUsage(home / "Big")},
                                                                {"loose.bin", allocatedSize(home / "loose.bin")},
                                                                {"Twin-a", twin},
                                                                {"Twin-b", twin},
                                                                {"Empty", allocatedSize(home / "Empty")}}));
  EXPECT_EQ(result.folders[1].url, home / "Big");
  EXPECT_EQ(result.folders[0].kind, HomeEntryKind::hidden);
  EXPECT_EQ(result.folders[1].kind, HomeEntryKind::visible);

  const auto entries = cache.entries();
  // The empty file allocates no blocks; its 0 keeps it off the list, yet it is measured and stored
  // like the rest.
  EXPECT_EQ(entries.at((home / "empty.txt").string()).sizeBytes, 0) << "measured and remembered, not listed";
  // Seven entries: the six listed plus the empty file.
  EXPECT_EQ(entries.size(), 7u);

  // A limit of 0 gives an empty list, and a limit of 1 gives the largest entry alone.
  EXPECT_TRUE(scanner.largestTopLevelFolders(0).folders.empty());
  EXPECT_EQ(namesAndSizes(scanner.largestTopLevelFolders(1).folders),
            (std::vector<std::pair<std::string, std::int64_t>>{{".hidden", diskUsage(home / ".hidden")}}));
}

TEST_F(StorageScannerTest, AMeasurementWithinTheHourComesFromTheCacheWithoutAWalk) {
  writeFileOfSize(home / "Documents/sub/a", 70'000);
  // Counts the listings of a folder two levels down, which only a full walk of Documents reaches,
  // so each count is one real measurement.
  const auto walks = [&] { return fs.calls(FsOperation::list, home / "Documents/sub"); };
  const auto first = scanner.largestTopLevelFolders();
  EXPECT_EQ(walks(), 1);

  // A change deeper down leaves the folder's own date alone: the hour hides it.
  writeFileOfSize(home / "Documents/sub/b", 70'000);
  // One second short of the hour, the cached size still answers, even though a new 70,000-byte
  // file lies below.
  env.advance(3'599s);
  const auto second = scanner.largestTopLevelFolders();
  EXPECT_EQ(walks(), 1);
  EXPECT_EQ(second.folders.at(0).sizeBytes, first.folders.at(0).sizeBytes);

  // At exactly 3,600 s the entry has expired: the folder is walked again and the new file shows in
  // the size.
  env.advance(1s);
  const auto third = scanner.largestTopLevelFolders();
  EXPECT_EQ(walks(), 2);
  EXPECT_GT(third.folders.at(0).sizeBytes, first.folders.at(0).sizeBytes);
}

TEST_F(StorageScannerTest, AnUnlistableHomeGivesNothing) {
  writeFileOfSize(home / "Documents/a", 10);
  // Listing home itself fails; the result is empty yet marked complete, because a failure is not
  // treated as a cancellation.
  fs.fail(FsOperation::list, home);
  const auto result = scanner.largestTopLevelFolders();
  EXPECT_TRUE(result.folders.empty());
  EXPECT_TRUE(result.complete);
}

TEST_F(StorageScannerCancelTest, ACancelledMeasurementIsMarkedPartialAndNeverCached) {
  writeFileOfSize(home / "A/file", 10'000);
  writeFileOfSize(home / "B/deep/file", 10'000);
  writeFileOfSize(home / "C/file", 10'000);
  std::stop_source stop;
  // The hook runs when B/deep is listed, midway through B's walk, so A is finished, B is cut short
  // and C is never reached.
  fs.trigger = home / "B/deep";
  fs.onList = [&] { stop.request_stop(); };

  const auto partial = scanner.largestTopLevelFolders(12, stop.get_token());
  EXPECT_FALSE(partial.complete);
  EXPECT_EQ(namesAndSizes(partial.folders),
            (std::vector<std::pair<std::string, std::int64_t>>{{"A", diskUsage(home / "A")}}));
  // A was measured in full before the stop, so its size is remembered.
  EXPECT_TRUE(cache.entries().contains((home / "A").string()));
  EXPECT_FALSE(cache.entries().contains((home / "B").string())) << "a part of B must not pass for its size";

  // With the hook removed the next call finishes, and B is now cached at its real size.
  fs.onList = nullptr;
  const auto full = scanner.largestTopLevelFolders();
  EXPECT_TRUE(full.complete);
  EXPECT_EQ(full.folders.size(), 3u);
  EXPECT_EQ(cache.cachedSize(home / "B"), diskUsage(home / "B"));
}

TEST_F(StorageScannerTest, AFolderMeasuredShortOfDescriptorsIsNeitherListedNorCached) {
  // The parallel measurement, with a single descriptor to spare: each folder is opened but cannot
  // be listed. The file after them needs no descriptor and is still listed.
  writeFileOfSize(home / "Documents/a", 10'000);
  writeFileOfSize(home / "Music/b", 10'000);
  writeFileOfSize(home / "zz-loose.bin", 10'000);
  StorageScanner parallel(fs, env, defaults, trashCan, log, ScanStrategy::parallel);
  const auto scanShortOfDescriptors = [&] {
    // dup returns the lowest free descriptor number; closing it at once leaves that number as the
    // next one handed out.
    const int lowestFree = ::dup(0);
    ::close(lowestFree);
    rlimit limit{};
    ::getrlimit(RLIMIT_NOFILE, &limit);
    limit.rlim_cur = static_cast<rlim_t>(lowestFree + 1);
    ::setrlimit(RLIMIT_NOFILE, &limit);
    // The loose file needs no descriptor, so it is still sized, while both folders fail and the
    // result is marked incomplete.
    const auto result = parallel.largestTopLevelFolders();
    limit.rlim_cur = limit.rlim_max;
    ::setrlimit(RLIMIT_NOFILE, &limit);
    const auto entries = cache.entries();
    const bool sound = !result.complete && namesAndSizes(result.folders) ==
                                               std::vector<std::pair<std::string, std::int64_t>>{
                                                   {"zz-loose.bin", allocatedSize(home / "zz-loose.bin")}} &&
                       !entries.contains((home / "Documents").string()) && !entries.contains((home / "Music").string());
    // _Exit ends the child at once with its verdict as the exit code, skipping destructors and
    // exit handlers in the forked process.
    std::_Exit(sound ? 0 : 1);
  };
  // EXPECT_EXIT runs the lambda in a child process, so the lowered descriptor limit never reaches
  // the rest of the test run.
  EXPECT_EXIT(scanShortOfDescriptors(), ::testing::ExitedWithCode(0), "");
}

TEST_F(StorageScannerCancelTest, ACancelledLargeFileSearchReturnsWhatItFoundSortedAndCut) {
  writeFileOfSize(home / "Desktop/small", 1'000);
  writeFileOfSize(home / "Desktop/large", 3'000);
  writeFileOfSize(home / "Documents/middle", 2'000);
  writeFileOfSize(home / "Downloads/largest", 9'000);
  std::stop_source stop;
  fs.trigger = home / "Documents";
  // Documents is still walked in full after the hook runs; the stop is then seen before Downloads.
  // Of what was found, sorted by size and cut to 2, large (3,000) and middle (2,000) stay, small
  // (1,000) drops, and largest (9,000) would have led had Downloads been walked.
  fs.onList = [&] { stop.request_stop(); };
  // The request is seen before the next content folder: Downloads is never walked.
  EXPECT_EQ(relativeNames(scanner.largestFiles(1'000, 2, stop.get_token())),
            (std::vector<std::string>{"Desktop/large", "Documents/middle"}));
}

TEST_F(StorageScannerTest, LargeFilesComeOnlyFromVisibleNonCacheContent) {
  constexpr std::int64_t kMin = 1'500;
  struct Case {
    const char* path;
    bool reported;
  };
  // Cache folders are matched by whole name in any case (Caches, cache, CACHE), so Caches2 and
  // mycache are walked; a file named Cache is left out too. Hidden folders and files are skipped,
  // and anything outside the content folders, whether loose in home, in Library or in Other, is
  // never walked.
  const Case cases[] = {
      {"Documents/Caches/big", false},  {"Movies/cache/big", false},      {"Documents/CACHE/big", false},
      {"Pictures/a/caches/b/big", false}, {"Documents/Caches2/big", true}, {"Documents/x/Cache", false},
      {"Documents/mycache/big", true},  {"Documents/.hidden/big", false}, {"Documents/.big", false},
      {"loose-in-home", false},         {"Library/big", false},           {"Other/big", false},
      {"Music/big", true},              {"Desktop/deep/er/big", true},
  };
  // Every file is exactly kMin, so the minimum is inclusive and all reported files tie, leaving
  // walk order as the only order.
  for (const auto& c : cases) writeFileOfSize(home / c.path, kMin);
  std::vector<std::string> expected;
  // Walk order: content folders in their fixed order, names in byte order inside each.
  for (const char* path : {"Desktop/deep/er/big", "Documents/Caches2/big", "Documents/mycache/big", "Music/big"}) {
    expected.emplace_back(path);
  }
  EXPECT_EQ(relativeNames(scanner.largestFiles(kMin)), expected);
}

TEST_F(StorageScannerTest, LargeFilesHonourTheBoundaryTheLimitAndWalkOrderForTies) {
  writeFileOfSize(home / "Documents/exact", 5'000);
  // One byte under the minimum, so it is never listed.
  writeFileOfSize(home / "Documents/one-less", 4'999);
  writeFileOfSize(home / "Desktop/z-tie", 5'000);
  writeFileOfSize(home / "Music/largest", 6'000);
  // Desktop/z-tie comes before Documents/exact because Desktop is walked first, even though its
  // name sorts later.
  EXPECT_EQ(relativeNames(scanner.largestFiles(5'000)),
            (std::vector<std::string>{"Music/largest", "Desktop/z-tie", "Documents/exact"}));
  EXPECT_EQ(scanner.largestFiles(5'000).at(0).sizeBytes, 6'000);
  // The limit cuts after sorting, so the 5,000-byte tie in Documents is the one dropped.
  EXPECT_EQ(relativeNames(scanner.largestFiles(5'000, 2)), (std::vector<std::string>{"Music/largest", "Desktop/z-tie"}));
  // A limit of 0 yields nothing, even with a minimum of 1.
  EXPECT_TRUE(scanner.largestFiles(1, 0).empty());
}

TEST_F(StorageScannerTest, LargeFilesAreRegularFilesListedOnceUnderTheirFirstName) {
  writeFileOfSize(home / "Documents/real", 8'000);
  makeSymlink(home / "Documents/real", home / "Desktop/link-to-real");
  makeDirectory(home / "Music");
  std::filesystem::create_hard_link(home / "Documents/real", home / "Music/second-name");
  // Three names of one inode: the walk meets Documents/another-name before real in byte order, and
  // before Music/second-name because Documents is walked earlier.
  std::filesystem::create_hard_link(home / "Documents/real", home / "Documents/another-name");
  ASSERT_EQ(::mkfifo((home / "Documents/pipe").c_str(), 0600), 0);
  makeDirectory(home / "Documents/folder");
  // Only one name is reported: the link, the FIFO, the folder and the later names of the same file
  // are all left out, even with a minimum of 0.
  EXPECT_EQ(relativeNames(scanner.largestFiles(0)), (std::vector<std::string>{"Documents/another-name"}));
}

// A content folder may be a link into another one, or two may lead to one folder. Each file is
// still met once, under the first name the walk gives it: never listed twice, never a copy of
// itself, while real copies still group; and no top-level size counts a file twice.
TEST(StorageScannerLinkedContentFolders, EachFileIsMetOnceUnderItsFirstNameInBothStrategies) {
  using Groups = std::vector<std::vector<std::string>>;
  // Each case plants files, links content folders to where they lead, then states both the
  // large-file list expected, in walk order since all files share one size, and the duplicate
  // groups expected, by the names the walk gives.
  struct Case {
    const char* layout;
    std::vector<std::pair<const char*, const char*>> links;  // content folder -> where it leads
    std::vector<std::pair<const char*, char>> files;          // where each file really lies, its fill
    std::vector<const char*> largeFiles;                      // of one size: in walk order
    Groups groups;
  };
  const Case cases[] = {
      {"an earlier folder inside a later one, and a later one inside that",
       {{"Desktop", "Documents/Desk"}, {"Pictures", "Documents/Desk/Pics"}},
       {{"Documents/Desk/Pics/pic", 'p'}, {"Documents/Desk/photo", 'p'}, {"Documents/report", 'r'},
        {"Music/report copy", 'r'}},
       {"Desktop/Pics/pic", "Desktop/photo", "Documents/report", "Music/report copy"},
       {{"Desktop/Pics/pic", "Desktop/photo"}, {"Documents/report", "Music/report copy"}}},
      {"a later folder inside an earlier one",
       {{"Documents", "Desktop/Docs"}},
       {{"Desktop/Docs/report", 'r'}, {"Desktop/note", 'n'}},
       {"Desktop/Docs/report", "Desktop/note"},
       {}},
      {"two folders leading to one, one through the other",
       {{"Downloads", "Shared"}, {"Music", "Downloads"}},
       {{"Shared/song", 's'}, {"Movies/song", 's'}},
       {"Downloads/song", "Movies/song"},
       {{"Downloads/song", "Movies/song"}}},
      {"reached by another folder's walk only through a hidden or cache folder",
       {{"Desktop", "Documents/.sync/Desk"}, {"Music", "Documents/Caches/Tunes"}},
       {{"Documents/.sync/Desk/a", 'a'}, {"Documents/Caches/Tunes/b", 'a'}, {"Documents/c", 'c'}},
       {"Desktop/a", "Documents/c", "Music/b"},
       {{"Desktop/a", "Music/b"}}},
  };
  // One size for every file, so the large-file order is walk order alone.
  constexpr std::int64_t kSize = 1'000;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.layout);
    TempDir dir;
    const auto home = platform::standardPath(dir / "home");
    std::int64_t allocated = 0;
    // allocated sums each real file and each link's own blocks once; the measured total must reach
    // at least this much.
    for (const auto& [path, fill] : c.files) {
      writeFileOfSize(home / path, kSize, fill);
      allocated += allocatedSize(home / path);
    }
    for (const auto& [folder, target] : c.links) {
      makeSymlink(home / target, home / folder);
      allocated += allocatedSize(home / folder);
    }
    const auto& fs = platform::systemFileSystem();
    FakeEnvironment env{home};
    platform::FreedesktopTrash trashCan{fs, env};
    RecordingAuditLog log;
    for (const ScanStrategy strategy : {ScanStrategy::serial, ScanStrategy::parallel}) {
      SCOPED_TRACE(strategy == ScanStrategy::serial ? "serial" : "parallel");
      // A separate defaults file for each strategy, so the parallel run cannot answer from sizes
      // the serial run cached.
      platform::DefaultsStore defaults{fs, dir / (strategy == ScanStrategy::serial ? "serial.json" : "parallel.json")};
      StorageScanner scanner{fs, env, defaults, trashCan, log, strategy};

      // Names as the walk gives them (std::filesystem::relative would resolve the links).
      std::vector<std::string> large;
      for (const auto& file : scanner.largestFiles(1)) large.push_back(file.url().lexically_relative(home).string());
      EXPECT_EQ(large, std::vector<std::string>(c.largeFiles.begin(), c.largeFiles.end()));
      Groups groups;
      for (const auto& group : scanner.findDuplicates()) {
        auto& names = groups.emplace_back();
        for (const auto& file : group.files) names.push_back(file.url().lexically_relative(home).string());
      }
      EXPECT_EQ(groups, c.groups);

      // A top-level link is measured as the link: what it leads to is counted where it lies.
      std::int64_t measured = 0;
      for (const auto& folder : scanner.largestTopLevelFolders(100).folders) measured += folder.sizeBytes;
      // The sizes of all top-level entries add up to du of the home less home's own blocks: every
      // file once, where it really lies.
      EXPECT_EQ(measured, diskUsage(home) - allocatedSize(home));
      EXPECT_GE(measured, allocated);
    }
  }
}

TEST_F(StorageScannerTest, TrashMovesOnlyWhatLiesInsideHomeAndLogsEachItem) {
  writeFile(home / "Documents/report.pdf", "12345");
  writeFile(home / "Documents/folder/inside", "abc");
  writeFile(dir / "outside.txt", "keep");
  writeFile(dir / "home2/sibling.txt", "keep");
  // A link whose ".." leads out of home: the lexical gate sees home/victim.txt, so that is the
  // only file that may move.
  writeFile(dir / "elsewhere/victim.txt", "keep");
  makeDirectory(dir / "elsewhere/sub");
  // The link leads to elsewhere/sub, so the kernel would read home/link/.. as elsewhere.
  makeSymlink(dir / "elsewhere/sub", home / "link");
  // This is the file the lexical reading of home/link/../victim.txt names; its 7 B in the log
  // shows this file moved, not the 4-byte one outside.
  writeFile(home / "victim.txt", "move me");

  const std::vector<std::filesystem::path> urls{
      home / "Documents/report.pdf", dir / "outside.txt",      dir / "home2/sibling.txt",
      home / "Documents/gone.txt",   home,                      home / "Documents/../../outside.txt",
      home / "Documents/folder",     home / "link/../victim.txt",
  };
  std::vector<LargeFile> files;
  for (const auto& url : urls) {
    files.push_back(morvantide::testing::shownFile(url));
  }
  using enum CleanOutcome;
  // One outcome per item, in order: paths outside home, home itself and a path whose lexical form
  // climbs out are blocked; a file gone since listing is skipped; a folder inside home is trashed.
  EXPECT_EQ(scanner.trash(files, "Large File Finder"),
            (std::vector<CleanOutcome>{trashed, blocked, blocked, skipped, blocked, blocked, trashed, trashed}));
  const std::string h = home.string();
  const std::string d = dir.path().string();
  EXPECT_EQ(log.messages(), (std::vector<std::string>{
                                "[Large File Finder] trashed " + h + "/Documents/report.pdf (5 B)",
                                "[Large File Finder] blocked " + d + "/outside.txt (0 B)",
                                "[Large File Finder] blocked " + d + "/home2/sibling.txt (0 B)",
                                // Gone since it was listed: no longer the file shown.
                                "[Large File Finder] skipped " + h + "/Documents/gone.txt (0 B)",
                                "[Large File Finder] blocked " + h + " (0 B)",
                                "[Large File Finder] blocked " + h + "/Documents/../../outside.txt (0 B)",
                                "[Large File Finder] trashed " + h + "/Documents/folder (0 B)",
                                "[Large File Finder] trashed " + h + "/link/../victim.txt (7 B)",
                            }));
  // Every log line goes to the same category, whatever the outcome.
  for (const auto& line : log.lines()) EXPECT_EQ(line.category, "clean");
  EXPECT_FALSE(std::filesystem::exists(home / "Documents/report.pdf"));
  EXPECT_FALSE(std::filesystem::exists(home / "Documents/folder"));
  EXPECT_FALSE(std::filesystem::exists(home / "victim.txt"));
  // The home's trash lies under .local/share/Trash, and the moved file keeps its name there.
  EXPECT_TRUE(std::filesystem::exists(home / ".local/share/Trash/files/report.pdf"));
  for (const char* kept : {"outside.txt", "home2/sibling.txt", "elsewhere/victim.txt"}) {
    EXPECT_TRUE(std::filesystem::exists(dir / kept)) << kept;
  }
}

// What a move may find in place of a file a walk listed an hour after it was last written: the
// file replaced under its name by another with the same content and date, or the file itself
// written to since, also in place with the same length and its date set back.
const auto listedAnHourAgo = std::chrono::system_clock::now() - 1h;
// Each entry names a way the file may have changed and applies it to a path, given the content the
// file was written with.
const struct ChangeSinceListed {
  const char* name;
  std::function<void(const std::filesystem::path&, const std::string&)> change;
} changesSinceListed[] = {
    {"replaced",
     [](const std::filesystem::path& path, const std::string& content) {
       morvantide::testing::replaceFile(path, content, listedAnHourAgo);
     }},
    {"modified", [](const std::filesystem::path& path, const std::string& content) { writeFile(path, content + "!"); }},
    {"edited in place, date set back",
     [](const std::filesystem::path& path, const std::string&) {
       morvantide::testing::editInPlace(path, listedAnHourAgo);
     }},
};

TEST_F(StorageScannerTest, ALargeFileThatChangedSinceItWasListedStaysAndIsLoggedAsSkipped) {
  for (const auto& c : changesSinceListed) {
    SCOPED_TRACE(c.name);
    // Both files get the same 12-byte content and the same hour-old date, so only what c.change
    // does sets the changed one apart.
    for (const char* name : {"changed.iso", "listed.iso"}) {
      writeFile(home / "Downloads" / name, "a disk image");
      morvantide::testing::setModificationTime(home / "Downloads" / name, listedAnHourAgo);
    }
    // Listed before the change, so the listing describes the file as it was.
    const auto listed = scanner.largestFiles(1);
    ASSERT_EQ(listed.size(), 2u);
    c.change(home / "Downloads/changed.iso", "a disk image");
    std::vector<std::size_t> moved;
    // The callback is called only for items actually moved, with their index in `listed`.
    const auto outcomes = scanner.trash(listed, "Large File Finder", [&](std::size_t index) { moved.push_back(index); });
    EXPECT_EQ(outcomes, (std::vector<CleanOutcome>{CleanOutcome::skipped, CleanOutcome::trashed}));
    EXPECT_EQ(moved, std::vector<std::size_t>{1});
    EXPECT_TRUE(std::filesystem::exists(home / "Downloads/changed.iso"));
    EXPECT_FALSE(std::filesystem::exists(home / "Downloads/listed.iso"));
    // The trashed line gives the 12 bytes of the content; the skipped line before it gives 0 B.
    EXPECT_EQ(log.messages().back(), "[Large File Finder] trashed " + (home / "Downloads/listed.iso").string() + " (12 B)");
    EXPECT_EQ(log.messages().end()[-2], "[Large File Finder] skipped " + (home / "Downloads/changed.iso").string() + " (0 B)");
  }
}

// A copy that is no longer the file the search hashed may no longer be a copy: it never goes,
// though a copy that stays still holds the content.
TEST_F(StorageScannerTest, ACopyThatChangedSinceTheSearchHashedItNeverGoes) {
  for (const auto& c : changesSinceListed) {
    SCOPED_TRACE(c.name);
    const std::string content = "a copy of the report";
    for (const char* path : {"Documents/report.txt", "Desktop/changed.txt", "Downloads/copy.txt"}) {
      writeFile(home / path, content);
      morvantide::testing::setModificationTime(home / path, listedAnHourAgo);
    }
    // No progress callback is passed.
    const auto groups = scanner.findDuplicates(StorageScanner::defaultMaxGroups, nullptr);
    ASSERT_EQ(groups.size(), 1u);
    // Walk order: Desktop, then Documents, then Downloads.
    ASSERT_EQ(relativeNames(groups[0].files),
              (std::vector<std::string>{"Desktop/changed.txt", "Documents/report.txt", "Downloads/copy.txt"}));
    // As the Duplicate Finder plans it: the report stays, the others go.
    DuplicateMoveGroup plan;
    plan.length = groups[0].files[0].sizeBytes;
    plan.digest = groups[0].digest;
    // The copy that stays has no shown entry; shown entries go with the copies only, one for each,
    // in the same order.
    plan.kept.push_back(groups[0].files[1].url());
    for (const auto i : {0, 2}) {
      plan.copies.push_back(groups[0].files[i].url());
      plan.shown.push_back(groups[0].shown[i]);
    }
    // Changed after the search hashed it, so the digest in the plan no longer describes this copy.
    c.change(home / "Desktop/changed.txt", content);
    // One fate per copy, in the order of plan.copies: the changed Desktop copy stays, and the
    // Downloads copy moves.
    EXPECT_EQ(scanner.trashDuplicates({plan}, "Duplicate Finder"),
              (std::vector<CopyFate>{CopyFate::changed, CopyFate::moved}));
    EXPECT_TRUE(std::filesystem::exists(home / "Desktop/changed.txt"));
    EXPECT_FALSE(std::filesystem::exists(home / "Downloads/copy.txt"));
    // The changed copy's line is the second to last, because the move of the other copy is logged
    // after it.
    EXPECT_EQ(log.messages().end()[-2], "[Duplicate Finder] skipped " + (home / "Desktop/changed.txt").string() + " (0 B)");
  }
}

// A content folder that is a link to a folder of home is walked where it leads: what it lists
// moves from there, the name it showed in the log and the history.
TEST_F(StorageScannerTest, AFileListedThroughALinkedContentFolderMovesFromWhereItLies) {
  writeFile(home / "Media/Music/song.flac", "a song");
  makeSymlink(home / "Media/Music", home / "Music");
  const auto listed = scanner.largestFiles(1);
  ASSERT_EQ(listed.size(), 1u);
  ASSERT_TRUE(listed[0].shown);
  // The base recorded for the listed file is the folder the link leads to, not the link's own
  // name.
  EXPECT_EQ(listed[0].shown->base, home / "Media/Music");
  EXPECT_EQ(scanner.trash(listed, "Large File Finder"), std::vector<CleanOutcome>{CleanOutcome::trashed});
  EXPECT_FALSE(std::filesystem::exists(home / "Media/Music/song.flac"));
  // The file leaves the linked folder, while the log names it as it was shown, through Music; its
  // 6 bytes are the content written.
  EXPECT_EQ(log.messages().back(), "[Large File Finder] trashed " + (home / "Music/song.flac").string() + " (6 B)");
}

TEST_F(StorageScannerTest, TrashRefusesAPathThatALinkLeadsOutOfHome) {
  writeFileOfSize(dir / "other-disk/film.mov", 1000);
  makeSymlink(dir / "other-disk", home / "Movies");
  // Listed as the walk lists it (where it really lies, outside home), or shown by its name.
  const auto listed = scanner.largestFiles(1);
  ASSERT_EQ(listed.size(), 1u);
  // Whether named where it lies or through the link in home, the move is refused and the file
  // stays.
  EXPECT_EQ(scanner.trash({listed[0], morvantide::testing::shownFile(home / "Movies/film.mov")}, "Large File Finder"),
            (std::vector<CleanOutcome>{CleanOutcome::blocked, CleanOutcome::blocked}));
  EXPECT_TRUE(std::filesystem::exists(dir / "other-disk/film.mov"));
}

TEST_F(StorageScannerTest, TrashRefusesAPathThatIsNotAbsolute) {
  // The gate must not read a path against the process's working folder: with the working folder
  // inside home, an empty path (a value never filled in) or "." would move that folder itself.
  writeFile(home / "Documents/keep.txt", "keep");
  // The working folder is changed to one inside home so that a relative path would name something
  // there.
  const auto previous = std::filesystem::current_path();
  std::filesystem::current_path(home / "Documents");
  // Each shown by a name that is not absolute, though the walk found the file itself.
  std::vector<LargeFile> files;
  for (const char* url : {"", ".", "keep.txt"}) {
    // Each item keeps a shown entry for the real file, so only the non-absolute url sets it apart.
    files.emplace_back(url, 0).shown = morvantide::testing::shownFile(home / "Documents/keep.txt").shown;
  }
  const auto outcomes = scanner.trash(files, "Duplicate Finder");
  // Restored right after the call, so that later tests in the process do not run inside a home
  // this fixture deletes.
  std::filesystem::current_path(previous);
  EXPECT_EQ(outcomes, std::vector<CleanOutcome>(3, CleanOutcome::blocked));
  EXPECT_TRUE(std::filesystem::exists(home / "Documents/keep.txt"));
  for (const auto& message : log.messages()) EXPECT_TRUE(message.starts_with("[Duplicate Finder] blocked")) << message;
}

TEST_F(StorageScannerTest, TrashReportsAFailedMoveAndGoesOnWithTheRest) {
  writeFile(home / "Music/a", "a");
  writeFile(home / "Music/b", "bb");
  // With no error number given, the injected failure is logged as a denial of permission, and the
  // move of the next file still takes place.
  fs.fail(FsOperation::move, home / "Music/a");
  EXPECT_EQ(scanner.trash(morvantide::testing::shownFiles({home / "Music/a", home / "Music/b"}), "Duplicate Finder"),
            (std::vector<CleanOutcome>{CleanOutcome::failed, CleanOutcome::trashed}));
  EXPECT_EQ(log.messages(), (std::vector<std::string>{"[Duplicate Finder] failed " + home.string() +
                                                          "/Music/a (0 B) \u2014 the system denied permission",
                                                      "[Duplicate Finder] trashed " + home.string() + "/Music/b (2 B)"}));
  EXPECT_TRUE(std::filesystem::exists(home / "Music/a"));

  // An empty list gives an empty result.
  EXPECT_TRUE(scanner.trash({}, "Duplicate Finder").empty());
  EXPECT_EQ(log.messages().size(), 2u) << "an empty list logs nothing, and there is never a batch line";
}

TEST_F(StorageScannerTest, AMoveThatAFullDiskFailedIsToldAndLoggedWithItsReason) {
  writeFile(home / "Music/a", "a");
  writeFile(home / "Music/b", "bb");
  fs.fail(FsOperation::move, home / "Music/a", ENOSPC);
  fs.fail(FsOperation::move, home / "Music/b", EIO);
  std::vector<std::pair<std::size_t, MoveFailureReason>> told;
  // ENOSPC is reported to the callback as diskFull and logged with a reason, while EIO becomes
  // other and its line has no reason at all.
  EXPECT_EQ(scanner.trash(morvantide::testing::shownFiles({home / "Music/a", home / "Music/b"}), "Large File Finder",
                          {}, [&](std::size_t index, MoveFailureReason reason) { told.emplace_back(index, reason); }),
            (std::vector<CleanOutcome>{CleanOutcome::failed, CleanOutcome::failed}));
  EXPECT_EQ(told, (std::vector<std::pair<std::size_t, MoveFailureReason>>{{0, MoveFailureReason::diskFull},
                                                                         {1, MoveFailureReason::other}}));
  EXPECT_EQ(log.messages(),
            (std::vector<std::string>{"[Large File Finder] failed " + home.string() + "/Music/a (0 B) \u2014 the disk is full",
                                      "[Large File Finder] failed " + home.string() + "/Music/b (0 B)"}));
}

TEST_F(StorageScannerTest, FindsDuplicatesInTheContentFolders) {
  writeFile(home / "Music/b", "x");
  writeFile(home / "Desktop/a", "x");
  const auto groups = scanner.findDuplicates(StorageScanner::defaultMaxGroups, nullptr);
  ASSERT_EQ(groups.size(), 1u);
  EXPECT_EQ(relativeNames(groups[0].files), (std::vector<std::string>{"Desktop/a", "Music/b"}));
  // What a move checks the copy that stays against.
  const std::string x = "x";
  // The digest is the SHA-256 of the whole content, here of the single byte x.
  EXPECT_EQ(groups[0].digest, Sha256().digestOf(std::as_bytes(std::span(x))));
}

// A group as the search would hand it over: `content` at the copies that go and those that stay.
DuplicateMoveGroup moveGroup(const std::string& content, const std::vector<std::filesystem::path>& kept,
                             const std::vector<std::filesystem::path>& copies) {
  // Builds the group as a search would hand it over: the length and digest come from `content`,
  // the paths that stay carry no shown entry, and each copy gets one entry built from its path.
  DuplicateMoveGroup group;
  group.length = static_cast<std::int64_t>(content.size());
  group.digest = Sha256().digestOf(std::as_bytes(std::span(content)));
  for (const auto& path : kept) group.kept.push_back(path);
  for (const auto& path : copies) {
    group.copies.push_back(path);
    group.shown.push_back(morvantide::testing::shownEntry(path));
  }
  return group;
}

// Whatever became of the copies that stay since the search, the copies of a group go only while
// one that stays still holds the group's content; every other group goes on as usual.
TEST_F(StorageScannerTest, DuplicatesGoOnlyWhileACopyThatStaysStillHoldsTheContent) {
  const std::string content = "the only content";
  const auto keep = home / "Pictures/keep.txt";
  const auto copy = home / "Desktop/copy.txt";
  const struct {
    const char* name;
    std::function<void()> change;  // what happens to the copy that stays after the search
    CopyFate fate;                 // of the copy that was to go
  } cases[] = {
      {"unchanged", [] {}, CopyFate::moved},
      {"same length, other bytes", [&] { writeFile(keep, "the only c0ntent"); }, CopyFate::keptCopyChanged},
      {"shorter", [&] { writeFile(keep, "the only"); }, CopyFate::keptCopyChanged},
      {"removed", [&] { std::filesystem::remove(keep); }, CopyFate::keptCopyMissing},
      {"a link to the copy",
       [&] {
         std::filesystem::remove(keep);
         makeSymlink(copy, keep);
       },
       CopyFate::keptCopyMissing},
      {"a FIFO",
       [&] {
         std::filesystem::remove(keep);
         ASSERT_EQ(mkfifo(keep.c_str(), 0600), 0);
       },
       CopyFate::keptCopyMissing},
      {"another name of the copy",
       [&] {
         std::filesystem::remove(keep);
         std::filesystem::create_hard_link(copy, keep);
       },
       CopyFate::keptCopyIsCopy},
      {"its folder now a link to the copy's",
       [&] {
         std::filesystem::remove_all(home / "Pictures");
         std::filesystem::rename(home / "Desktop/copy.txt", home / "Desktop/keep.txt");
         makeSymlink(home / "Desktop", home / "Pictures");
         std::filesystem::create_hard_link(home / "Desktop/keep.txt", copy);
       },
       CopyFate::keptCopyIsCopy},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case starts from an empty home, so what one case changed cannot leak into the next.
    std::filesystem::remove_all(home);
    makeDirectory(home);
    // Log lines of this case are counted from here.
    const auto logged = log.messages().size();
    writeFile(keep, content);
    writeFile(copy, content);
    writeFile(home / "Music/other-a", "another group");
    writeFile(home / "Music/other-b", "another group");
    const std::vector<DuplicateMoveGroup> groups{moveGroup(content, {keep}, {copy}),
                                                 moveGroup("another group", {home / "Music/other-a"},
                                                           {home / "Music/other-b"})};
    // Applied after the groups were built, as a change made between the search and the move would
    // be.
    c.change();
    const auto fates = scanner.trashDuplicates(groups, "Duplicate Finder");
    EXPECT_EQ(fates, (std::vector<CopyFate>{c.fate, CopyFate::moved}));
    // A copy that did not move must still exist.
    EXPECT_EQ(std::filesystem::exists(copy), c.fate != CopyFate::moved);
    EXPECT_FALSE(std::filesystem::exists(home / "Music/other-b"));
    // Two lines per case, one for each group's copy, whether it moved or was blocked.
    ASSERT_EQ(log.messages().size(), logged + 2);
    if (c.fate != CopyFate::moved) {
      // A blocked copy is logged with 0 B and the detail text that goes with its fate.
      EXPECT_EQ(log.messages()[logged],
                "[Duplicate Finder] blocked " + copy.string() + " (0 B) — " + std::string(keptCopyDetail(c.fate)));
    }
  }
}

TEST_F(StorageScannerTest, DuplicatesGoWhenAnyCopyThatStaysHoldsTheContentAndNeverWithoutAKnownContent) {
  const std::string content = "twice kept";
  writeFile(home / "Pictures/best.txt", "changed!!!");
  writeFile(home / "Documents/unticked.txt", content);
  writeFile(home / "Desktop/copy.txt", content);
  writeFile(home / "Music/a", "no digest");
  writeFile(home / "Music/b", "no digest");
  // The second group's copies really match, but its digest is cleared below.
  auto unknown = moveGroup("no digest", {home / "Music/a"}, {home / "Music/b"});
  unknown.digest.reset();
  const auto fates = scanner.trashDuplicates(
      {moveGroup(content, {home / "Pictures/best.txt", home / "Documents/unticked.txt"}, {home / "Desktop/copy.txt"}),
       unknown},
      "Duplicate Finder");
  // The first kept path no longer holds the content, but the second still does, so the copy moves;
  // a group with no digest is treated as changed and never moves.
  EXPECT_EQ(fates, (std::vector<CopyFate>{CopyFate::moved, CopyFate::keptCopyChanged}));
  EXPECT_FALSE(std::filesystem::exists(home / "Desktop/copy.txt"));
  EXPECT_TRUE(std::filesystem::exists(home / "Music/b"));
}

TEST_F(StorageScannerTest, AMoveOfDuplicatesStopsBetweenTwoCopiesAndReportsEachOne) {
  const std::string content = "many copies";
  writeFile(home / "Pictures/keep", content);
  std::vector<std::filesystem::path> copies;
  for (int i = 0; i < 4; ++i) {
    copies.push_back(home / "Desktop" / ("copy-" + std::to_string(i)));
    writeFile(copies.back(), content);
  }
  // The first copy's move fails, while the others would succeed.
  fs.fail(FsOperation::move, copies[0]);
  std::stop_source stop;
  std::vector<std::size_t> reports;
  const auto fates = scanner.trashDuplicates(
      {moveGroup(content, {home / "Pictures/keep"}, copies)}, "Duplicate Finder",
      [&](const DuplicateMoveGroup&, std::size_t copy, CopyFate, std::optional<MoveFailureReason>) {
        reports.push_back(copy);
        // Stopping after the second copy's report: the copies after it are not moved.
        if (copy == 1) stop.request_stop();
      },
      stop.get_token());
  // Copies left unmoved after the stop are reported as notReached, each with its own callback.
  EXPECT_EQ(fates, (std::vector<CopyFate>{CopyFate::failed, CopyFate::moved, CopyFate::notReached,
                                          CopyFate::notReached}));
  EXPECT_EQ(reports, (std::vector<std::size_t>{0, 1, 2, 3}));
  for (std::size_t i = 0; i < copies.size(); ++i) EXPECT_EQ(std::filesystem::exists(copies[i]), i != 1) << i;
  // Only the failed and the moved copy are logged.
  EXPECT_EQ(log.messages().size(), 2u) << "a copy the move never came to is not logged";
}

// A Linux home, and what a storage scanner is built with beside it.
class LinuxStorageScannerTest : public ::testing::Test {
 protected:
  TempDir dir;
  // A Linux home in the temporary folder, with its user folders and data, config, cache and state
  // folders under it.
  const morvantide::testing::LinuxHome h{dir / "home"};
  FakeEnvironment env{h.home};
  const platform::FileSystem& fs = platform::systemFileSystem();
  platform::DefaultsStore defaults{fs, dir / "defaults.json"};
  platform::FreedesktopTrash trash{fs, env};
  RecordingAuditLog log;
};

TEST_F(LinuxStorageScannerTest, WalksTheUserFoldersWhereUserDirsPutsThemAndShowsWhereLinuxKeepsItsData) {
  // linuxLayout makes the scanner find the content folders through user-dirs rather than by fixed
  // names.
  StorageScanner scanner(fs, env, defaults, trash, log, ScanStrategy::serial, linuxLayout());
  writeFileOfSize(h.downloads / "debian.iso", 3000, 'a');
  writeFileOfSize(h.videos / "holiday.mkv", 2000, 'b');
  writeFileOfSize(h.videos / "copies/debian.iso", 3000, 'a');
  writeFileOfSize(h.desktop / "holiday.mkv", 2000, 'b');
  // Not content: the English Downloads and Movies beside the French ones, Music switched off
  // (home itself), the cache.
  writeFileOfSize(h.home / "Downloads/old.iso", 4000, 'a');
  // Movies exists but is not a user folder in this layout, so its file is not content.
  writeFileOfSize(h.home / "Movies/film.mov", 4000, 'a');
  writeFileOfSize(h.home / "loose.flac", 4000, 'a');
  // Files in the cache and state folders, under .var and in a hidden folder are all outside
  // content, even when they are 4,000 bytes.
  writeFileOfSize(h.cache / "thumbnails/big.png", 4000, 'a');
  writeFileOfSize(h.state / "app/app.log", 4000, 'a');
  writeFileOfSize(h.home / ".var/app/org.gnome.Maps/cache/tiles", 4000, 'a');
  writeFileOfSize(h.home / ".hidden-app/blob", 4000, 'a');

  const auto relative = [&](const std::vector<LargeFile>& files) {
    std::vector<std::string> names;
    for (const auto& file : files) names.push_back(file.url().lexically_relative(h.home).string());
    return names;
  };
  // Two sizes tie at 3,000 and two at 2,000; within each tie the Downloads folder comes before the
  // videos folder, and the desktop folder before the videos folder, in walk order.
  EXPECT_EQ(relative(scanner.largestFiles(2000)),
            (std::vector<std::string>{"T\u00e9l\u00e9chargements/debian.iso", "Vid\u00e9os/copies/debian.iso",
                                      "Bureau/holiday.mkv", "Vid\u00e9os/holiday.mkv"}));
  const auto groups = scanner.findDuplicates(StorageScanner::defaultMaxGroups);
  // The two groups come back with the group of larger files first.
  ASSERT_EQ(groups.size(), 2u);
  EXPECT_EQ(relative(groups[0].files),
            (std::vector<std::string>{"T\u00e9l\u00e9chargements/debian.iso", "Vid\u00e9os/copies/debian.iso"}));
  EXPECT_EQ(relative(groups[1].files), (std::vector<std::string>{"Bureau/holiday.mkv", "Vid\u00e9os/holiday.mkv"}));

  // Beside the visible entries, the hidden ones, where Linux keeps what a Mac keeps in Library.
  std::vector<std::string> top;
  for (const auto& folder : scanner.largestTopLevelFolders(20).folders) top.push_back(folder.name());
  // Sorted by name: the test checks which entries appear, not their order by size.
  std::sort(top.begin(), top.end());
  EXPECT_EQ(top, (std::vector<std::string>{".cache", ".config", ".hidden-app", ".local", ".var", "Bureau", "Documents",
                                           "Downloads", "Movies", "Pictures", "T\u00e9l\u00e9chargements", "Vid\u00e9os",
                                           "loose.flac"}));
}

// A developer's home: where did the space go? Every entry of it is listed once, hidden ones too,
// the Trash and our own folders by what they are, and the sizes add up to what du counts.
TEST_F(LinuxStorageScannerTest, ListsEveryEntryOfTheHomeOnceWithoutFollowingALinkAndAccountsForItAll) {
  h.file(h.documents / "report.pdf", 30);
  h.file(h.home / "Projects/app/src/main.c", 3);
  h.file(h.videos / "film.mkv", 500);
  // Ten hidden folders of known sizes, where the tools of a developer keep their data.
  const std::vector<std::pair<std::string, int>> hiddenFolders{
      {".android", 400}, {".gradle", 350}, {".rustup", 300}, {".thunderbird", 250}, {".pyenv", 200},
      {".cargo", 150},   {".vscode", 100}, {".nvm", 90},     {".m2", 60},           {".npm", 40}};
  std::map<std::string, std::int64_t> known;
  for (const auto& [name, blocks] : hiddenFolders) {
    // Each hidden folder's expected size is its file's blocks plus the own blocks of the folder
    // and of its store subfolder.
    known[name] = h.file(h.home / name / "store/blob", blocks) + allocatedSize(h.home / name) +
                  allocatedSize(h.home / name / "store");
  }
  // Loose dot-files, one of them large; the Trash and our own folders inside .local and .config.
  for (const auto* name : {".bashrc", ".profile", ".gitconfig", ".bash_history"}) h.file(h.home / name);
  // Large enough to stand on its own; the four small dot-files are folded into one entry instead.
  h.file(h.home / ".xsession-errors", 300);
  // The trash is reported as an entry of its own and taken out of the .local that holds it.
  h.file(h.data / "Trash/files/old.iso", 700);
  h.file(h.data / "Trash/info/old.iso.trashinfo");
  // The program's own folders in data and config are combined into one entry and taken out of
  // .local and .config.
  h.file(h.data / "morvantide/history.sqlite", 20);
  h.file(h.config / "morvantide/settings.json");
  h.file(h.data / "gnome-shell/state", 5);
  // A link to a large folder outside the home, and a file with two names in one folder of it.
  writeFileOfSize(dir / "outside/huge", 64 << 20);
  makeSymlink(dir / "outside", h.home / "external");
  makeDirectory(h.videos / "copies");
  // A second name of the film in the same folder, so the film's blocks must be counted once.
  std::filesystem::create_hard_link(h.videos / "film.mkv", h.videos / "copies/film-again.mkv");

  // The home's du less its own blocks is what all entries must add up to.
  const auto home = diskUsage(h.home) - allocatedSize(h.home);
  // Keeps the home well under the 64 MiB outside it, so a followed link could not go unnoticed in
  // the total.
  ASSERT_LT(home, 64 << 20);
  const auto trashed = diskUsage(h.data / "Trash");
  const auto ours = diskUsage(h.data / "morvantide") + diskUsage(h.config / "morvantide");
  // Four small dot-files of one allocation each make up the folded entry.
  const auto smallDotFiles = 4 * allocatedSize(h.home / ".bashrc");
  for (const ScanStrategy strategy : {ScanStrategy::serial, ScanStrategy::parallel}) {
    SCOPED_TRACE(strategy == ScanStrategy::serial ? "serial" : "parallel");
    platform::DefaultsStore sizes(fs, dir / (strategy == ScanStrategy::serial ? "serial.json" : "parallel.json"));
    StorageScanner scanner(fs, env, sizes, trash, log, strategy, linuxLayout());
    // everyEntry asks for the whole list, uncut.
    const auto result = scanner.largestTopLevelFolders(StorageScanner::everyEntry);
    ASSERT_TRUE(result.complete);

    std::map<std::string, const FolderSize*> byName;
    std::int64_t total = 0;
    for (const auto& folder : result.folders) {
      EXPECT_TRUE(byName.emplace(folder.name(), &folder).second) << folder.name() << " listed twice";
      // The external link is measured as a link; nothing reached through it may appear.
      EXPECT_FALSE(platform::isSameOrInside(folder.url, dir / "outside")) << folder.name();
      total += folder.sizeBytes;
    }
    EXPECT_EQ(total, home) << "every byte of the home once, none of the link's target";
    // Largest first throughout.
    EXPECT_TRUE(std::is_sorted(result.folders.begin(), result.folders.end(),
                               [](const FolderSize& a, const FolderSize& b) { return a.sizeBytes > b.sizeBytes; }));
    for (const auto& [name, size] : known) {
      ASSERT_TRUE(byName.contains(name)) << name;
      EXPECT_EQ(byName[name]->sizeBytes, size) << name;
      EXPECT_EQ(byName[name]->kind, HomeEntryKind::hidden) << name;
    }
    const std::vector<std::tuple<std::string, HomeEntryKind, std::int64_t>> named{
        {"Trash", HomeEntryKind::trash, trashed},
        {"Morvantide", HomeEntryKind::ours, ours},
        {".local", HomeEntryKind::hidden, diskUsage(h.home / ".local") - trashed - diskUsage(h.data / "morvantide")},
        {".config", HomeEntryKind::hidden, diskUsage(h.home / ".config") - diskUsage(h.config / "morvantide")},
        {"Other hidden files", HomeEntryKind::otherHiddenFiles, smallDotFiles},
        {".xsession-errors", HomeEntryKind::hidden, allocatedSize(h.home / ".xsession-errors")},
        {"Projects", HomeEntryKind::visible, diskUsage(h.home / "Projects")},
    };
    for (const auto& [name, kind, size] : named) {
      ASSERT_TRUE(byName.contains(name)) << name;
      EXPECT_EQ(byName[name]->kind, kind) << name;
      EXPECT_EQ(byName[name]->sizeBytes, size) << name;
    }
    EXPECT_EQ(byName["Trash"]->url, h.data / "Trash");
    // The folded entry points at home itself, since it stands for files lying directly there.
    EXPECT_EQ(byName["Other hidden files"]->url, h.home);
    EXPECT_FALSE(byName.contains(".bashrc"));
  }
}

// Where entries of the home share what they hold (a file with a name in each, a folder that a
// bind mount shows again), the shared part counts once, in the first entry that holds it, and the
// sizes add up to what du counts for the home folder, less its own blocks. Only a folder bound
// beside itself is counted by du twice; it counts once here too.
TEST_F(LinuxStorageScannerTest, CountsWhatEntriesShareOnceSoTheSizesAddUpToDu) {
  struct Case {
    const char* name;
    // Plants the files, mounts what it mounts (kept in `mounts`), fills in what the named
    // entries must measure and says how many bytes du counts more than once.
    std::function<std::int64_t(const morvantide::testing::LinuxHome&, std::map<std::string, std::int64_t>&)> plant;
  };
  // Mounts are kept alive until the end of a case, then cleared so each case unmounts before the
  // next one is built.
  std::vector<std::unique_ptr<morvantide::testing::PrivateBindMount>> mounts;
  const auto bind = [&](const std::filesystem::path& source, const std::filesystem::path& at) {
    mounts.push_back(std::make_unique<morvantide::testing::PrivateBindMount>(source, at));
  };
  const std::vector<Case> cases{
      {"a file with a name in two entries",
       [](const auto& h, auto& expected) -> std::int64_t {
         h.file(h.home / "Alpha/own.bin", 732);
         const auto shared = h.file(h.home / "Alpha/shared.bin", 256);
         h.file(h.home / "Beta/own.bin", 757);
         std::filesystem::create_hard_link(h.home / "Alpha/shared.bin", h.home / "Beta/shared-again.bin");
         expected["Alpha"] = duBytes(h.home / "Alpha");
         // The shared file goes to Alpha, the first entry met; Beta counts it nothing.
         expected["Beta"] = duBytes(h.home / "Beta") - shared;
         return 0;
       }},
      {"a loose file of the home linked into an entry and into the Trash",
       [](const auto& h, auto& expected) -> std::int64_t {
         const auto loose = h.file(h.home / "loose.bin", 64);
         h.file(h.documents / "report.pdf", 8);
         std::filesystem::create_hard_link(h.home / "loose.bin", h.documents / "loose-again.bin");
         makeDirectory(h.data / "Trash/files");
         std::filesystem::create_hard_link(h.home / "loose.bin", h.data / "Trash/files/loose.bin");
         // ".local", which holds the Trash, comes first in the listing.
         expected["Documents"] = duBytes(h.documents) - loose;
         // The Trash keeps the shared blocks because .local, which holds it, is measured before
         // Documents.
         expected["Trash"] = duBytes(h.data / "Trash");
         expected[".local"] = duBytes(h.home / ".local") - duBytes(h.data / "Trash");
         return 0;
       }},
      {"a folder bound inside itself",
       [&](const auto& h, auto& expected) -> std::int64_t {
         h.file(h.home / "Projects/app/main.c", 16);
         makeDirectory(h.home / "Projects/mirror");
         bind(h.home / "Projects", h.home / "Projects/mirror");
         // The bound copy lies inside Projects, and its contents count once here.
         expected["Projects"] = duBytes(h.home / "Projects");
         return 0;
       }},
      {"the home bound inside itself",
       [&](const auto& h, auto& expected) -> std::int64_t {
         h.file(h.documents / "report.pdf", 16);
         makeDirectory(h.documents / "home-again");
         // Computed before the bind: after it the mount point shows the home, which Documents must
         // not count again, not even as its own blocks.
         expected["Documents"] = duBytes(h.documents) - allocatedSize(h.documents / "home-again");
         bind(h.home, h.documents / "home-again");
         return 0;
       }},
      {"a folder bound beside itself",
       [&](const auto& h, auto& expected) -> std::int64_t {
         h.file(h.home / "Projects/app/main.c", 16);
         makeDirectory(h.documents / "projects-again");
         expected["Projects"] = duBytes(h.home / "Projects");
         expected["Documents"] = duBytes(h.documents) - allocatedSize(h.documents / "projects-again");
         bind(h.home / "Projects", h.documents / "projects-again");
         // The value returned is taken out of du's total, because du walks the mount as a second
         // Projects.
         return expected["Projects"];  // du walks the mount as a second Projects
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const morvantide::testing::LinuxHome h(dir / c.name);
    FakeEnvironment home(h.home);
    std::map<std::string, std::int64_t> expected;
    const auto countedTwiceByDu = c.plant(h, expected);
    // Mounts need privileges the test may not have; without them the test is skipped rather than
    // failed.
    if (!mounts.empty() && !mounts.back()->error().empty()) GTEST_SKIP() << mounts.back()->error();
    // What all entries must add up to: du of the home, less its own blocks and less what du
    // counted twice.
    const auto total = duBytes(h.home) - allocatedSize(h.home) - countedTwiceByDu;
    for (const ScanStrategy strategy : {ScanStrategy::serial, ScanStrategy::parallel}) {
      SCOPED_TRACE(strategy == ScanStrategy::serial ? "serial" : "parallel");
      platform::DefaultsStore sizes(
          fs, dir / (std::string(c.name) + (strategy == ScanStrategy::serial ? ".serial.json" : ".parallel.json")));
      StorageScanner scanner(fs, home, sizes, trash, log, strategy, linuxLayout());
      const auto result = scanner.largestTopLevelFolders(StorageScanner::everyEntry);
      ASSERT_TRUE(result.complete);
      std::int64_t sum = 0;
      std::map<std::string, std::int64_t> byName;
      for (const auto& folder : result.folders) {
        sum += folder.sizeBytes;
        byName[folder.name()] = folder.sizeBytes;
      }
      EXPECT_EQ(sum, total);
      for (const auto& [name, size] : expected) EXPECT_EQ(byName[name], size) << name;
    }
    mounts.clear();
  }
}

// The inode of the entry at `path` itself.
ino_t inodeOf(const std::filesystem::path& path) {
  struct ::stat st{};
  // 0 when the entry cannot be read, so a missing trash entry fails the comparison against the
  // real inode.
  return ::lstat(path.c_str(), &st) == 0 ? st.st_ino : 0;
}

// A folder of the home's own disk bound below a content folder, and another disk mounted there:
// both searches list what lies on them, and their moves take each file, the very one listed, to
// the Trash at its own mount's top, by either strategy. A mount made over the listed one since
// is not crossed, though it shows the very same file.
TEST_F(LinuxStorageScannerTest, FilesOnAMountBelowAContentFolderMoveToTheTrashAtThatMountsTop) {
  const auto clips = h.videos / "Clips";
  const auto usb = h.videos / "usb";
  // The trash at the top of a mount takes the user's id in its name.
  const std::string trashName = ".Trash-" + std::to_string(env.userId());
  for (const ScanStrategy strategy : {ScanStrategy::serial, ScanStrategy::parallel}) {
    SCOPED_TRACE(strategy == ScanStrategy::serial ? "serial" : "parallel");
    // A separate source per strategy, so the second run starts with nothing the first one moved.
    const auto source = dir / (strategy == ScanStrategy::serial ? "clips-serial" : "clips-parallel");
    makeDirectory(source);
    morvantide::testing::PrivateBindMount bound(source, clips);
    if (!bound.error().empty()) GTEST_SKIP() << bound.error();
    morvantide::testing::PrivateTmpfs disk(usb);
    if (!disk.error().empty()) GTEST_SKIP() << disk.error();
    writeFileOfSize(clips / "big.mkv", 300'000, 'b');
    writeFileOfSize(usb / "other-disk.mkv", 200'000, 'o');
    writeFileOfSize(clips / "copy-a", 5000, 'a');
    writeFileOfSize(h.documents / "copy-a", 5000, 'a');
    writeFileOfSize(usb / "copy-b", 4000, 'c');
    writeFileOfSize(h.documents / "copy-b", 4000, 'c');
    // Inodes are taken before the moves, to show that the very file listed reached the trash.
    const auto bigInode = inodeOf(clips / "big.mkv");
    const auto otherInode = inodeOf(usb / "other-disk.mkv");
    const auto copyAInode = inodeOf(clips / "copy-a");
    const auto copyBInode = inodeOf(usb / "copy-b");
    platform::DefaultsStore sizes(fs, dir / (std::string(strategy == ScanStrategy::serial ? "s" : "p") + ".json"));
    StorageScanner scanner(fs, env, sizes, trash, log, strategy, linuxLayout());

    const auto large = scanner.largestFiles(100'000);
    std::vector<std::filesystem::path> listed;
    for (const auto& file : large) listed.push_back(file.url());
    // Both files are found through their mounts, the larger first.
    ASSERT_EQ(listed, (std::vector<std::filesystem::path>{clips / "big.mkv", usb / "other-disk.mkv"}));
    EXPECT_EQ(scanner.trash(large, "Large File Finder"),
              (std::vector<CleanOutcome>{CleanOutcome::trashed, CleanOutcome::trashed}));
    // The bind mount's own top holds the trash, and the file moved there is the same inode.
    EXPECT_EQ(inodeOf(clips / trashName / "files/big.mkv"), bigInode);
    EXPECT_EQ(inodeOf(usb / trashName / "files/other-disk.mkv"), otherInode);

    std::vector<DuplicateMoveGroup> plan;
    for (const auto& group : scanner.findDuplicates(StorageScanner::defaultMaxGroups)) {
      ASSERT_EQ(group.files.size(), 2u);
      ASSERT_EQ(group.shown.size(), 2u);
      DuplicateMoveGroup move;
      move.length = group.files[0].sizeBytes;
      move.digest = group.digest;
      for (std::size_t i = 0; i < 2; ++i) {
        // The copy inside Documents is kept, and the copy on the mount is the one to move.
        if (platform::isStrictlyInside(group.files[i].url(), h.documents)) {
          move.kept.push_back(group.files[i].url());
        } else {
          move.copies.push_back(group.files[i].url());
          move.shown.push_back(group.shown, i);
        }
      }
      plan.push_back(std::move(move));
    }
    ASSERT_EQ(plan.size(), 2u);
    // Each group's copy moves to the trash at the top of its own mount.
    EXPECT_EQ(scanner.trashDuplicates(plan, "Duplicate Finder"), (std::vector<CopyFate>{CopyFate::moved, CopyFate::moved}));
    EXPECT_EQ(inodeOf(clips / trashName / "files/copy-a"), copyAInode);
    EXPECT_EQ(inodeOf(usb / trashName / "files/copy-b"), copyBInode);
    EXPECT_TRUE(std::filesystem::exists(h.documents / "copy-a"));
    EXPECT_TRUE(std::filesystem::exists(h.documents / "copy-b"));

    // Mounted over the one listed since: the same folder bound again, the same file on another
    // mount; and, the listed mount gone, another folder bound there (the kernel may give the new
    // mount the old one's number) that holds another name of the file.
    writeFileOfSize(clips / "later.mkv", 300'000, 'l');
    const auto other = source.string() + "-other";
    makeDirectory(other);
    // A second name of the same file, in a folder that is bound over the listed spot later.
    std::filesystem::create_hard_link(source / "later.mkv", other + "/later.mkv");
    const auto later = scanner.largestFiles(100'000);
    ASSERT_EQ(later.size(), 1u);
    {
      // The same source bound again over the listed mount: the same file is reached through a
      // different mount, and the move is skipped.
      morvantide::testing::PrivateBindMount again(source, clips);
      ASSERT_TRUE(again.error().empty()) << again.error();
      EXPECT_EQ(scanner.trash(later, "Large File Finder"), std::vector<CleanOutcome>{CleanOutcome::skipped});
    }
    // The scoped mount is gone; this detaches the listed one too, so the next bind becomes the
    // only mount at clips.
    ASSERT_EQ(::umount2(clips.c_str(), MNT_DETACH), 0);
    morvantide::testing::PrivateBindMount elsewhere(other, clips);
    ASSERT_TRUE(elsewhere.error().empty()) << elsewhere.error();
    // Another mount showing another name of the same inode is skipped as well.
    EXPECT_EQ(scanner.trash(later, "Large File Finder"), std::vector<CleanOutcome>{CleanOutcome::skipped});
    // Both names of the file are still in place.
    EXPECT_TRUE(std::filesystem::exists(source / "later.mkv"));
    EXPECT_TRUE(std::filesystem::exists(other + "/later.mkv"));
  }
}

// A protected place bound below a content folder shows its files there: neither search lists
// them, and a move of one, however it was named, is refused.
TEST_F(LinuxStorageScannerTest, AProtectedPlaceBoundBelowAContentFolderIsNeitherSearchedNorMoved) {
  writeFileOfSize(h.home / ".ssh/id_ed25519", 300'000, 'k');
  // Same length and fill as the key, so only the key's absence from the search keeps the two from
  // forming a group.
  writeFileOfSize(h.documents / "id_ed25519.bak", 300'000, 'k');
  const auto keys = h.videos / "keys";
  morvantide::testing::PrivateBindMount bound(h.home / ".ssh", keys);
  if (!bound.error().empty()) GTEST_SKIP() << bound.error();
  for (const ScanStrategy strategy : {ScanStrategy::serial, ScanStrategy::parallel}) {
    SCOPED_TRACE(strategy == ScanStrategy::serial ? "serial" : "parallel");
    StorageScanner scanner(fs, env, defaults, trash, log, strategy, linuxLayout());
    std::vector<std::filesystem::path> large;
    for (const auto& file : scanner.largestFiles(100'000)) large.push_back(file.url());
    // Only the backup in Documents is listed; the key reached through the mount under the videos
    // folder is not.
    EXPECT_EQ(large, std::vector<std::filesystem::path>{h.documents / "id_ed25519.bak"});
    EXPECT_TRUE(scanner.findDuplicates(StorageScanner::defaultMaxGroups).empty());
    // Named through the mount inside a content folder, the key is still refused.
    EXPECT_EQ(scanner.trash(morvantide::testing::shownFiles({keys / "id_ed25519"}), "Large File Finder"),
              std::vector<CleanOutcome>{CleanOutcome::blocked});
    EXPECT_TRUE(std::filesystem::exists(h.home / ".ssh/id_ed25519"));
  }
}

// A user folder that user-dirs.dirs sets to the data folder, settings or keys, or out of home:
// neither the large-file nor the duplicate search walks it.
TEST_F(LinuxStorageScannerTest, SearchesNoUserFolderThatIsNotTheUsersOwn) {
  StorageScanner scanner(fs, env, defaults, trash, log, ScanStrategy::serial, linuxLayout());
  writeFileOfSize(h.data / "evolution/mail/local/Inbox", 5000, 'm');
  writeFileOfSize(h.data / "evolution/mail/local/Inbox.copy", 5000, 'm');
  writeFileOfSize(h.config / "big-settings.db", 5000, 's');
  writeFileOfSize(h.home / ".ssh/big-key-backup.tar", 5000, 'k');
  writeFileOfSize(dir / "alice/Downloads/alice.iso", 5000, 'a');
  writeFileOfSize(h.documents / "thesis.odt", 3000, 't');
  // Downloads is pointed at the data folder, the desktop at settings, the videos at the keys, and
  // Music out of home through "..".
  writeFile(h.config / "user-dirs.dirs",
            "XDG_DOWNLOAD_DIR=\"$HOME/.local/share\"\nXDG_DESKTOP_DIR=\"$HOME/.config\"\n"
            "XDG_VIDEOS_DIR=\"$HOME/.ssh\"\nXDG_MUSIC_DIR=\"$HOME/../alice/Downloads\"\n");
  std::vector<std::string> large;
  for (const auto& file : scanner.largestFiles(2000)) large.push_back(file.url().lexically_relative(h.home).string());
  // Only the file in the untouched Documents folder is listed.
  EXPECT_EQ(large, std::vector<std::string>{"Documents/thesis.odt"});
  // The two mail files would form a group, but the data folder holding them is never searched.
  EXPECT_TRUE(scanner.findDuplicates(StorageScanner::defaultMaxGroups).empty());
}

}  // namespace
}  // namespace morvantide::engine
