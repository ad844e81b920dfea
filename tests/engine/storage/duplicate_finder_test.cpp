/*
 * Tests DuplicateFinder on a home built in a temporary folder and read through a FaultyFileSystem,
 * which counts opens per path and can fail chosen operations. The fixture gives each test a
 * finder, a handler that records progress reports, and helpers that turn groups into paths
 * relative to home, keeping both group order and file order. The tests cover grouping and its
 * order, progress report counts, the maxGroups limit and stoppedAtLimit, cancellation while sizing
 * and while hashing, hard links, symlinks and FIFOs, files that fail to open, chunked SHA-256, and
 * agreement with an independent grouping built on std::filesystem and OpenSSL.
 */
#include "engine/storage/duplicate_finder.h"

#include <gtest/gtest.h>
#include <openssl/evp.h>
#include <sys/stat.h>

#include <algorithm>
#include <map>
#include <random>
#include <set>

#include "platform/paths.h"
#include "platform/testing/faulty_file_system.h"
#include "support/fixture_tree.h"
#include "support/temp_dir.h"

namespace morvantide::engine {
namespace {

using morvantide::testing::makeDirectory;
using morvantide::testing::makeSymlink;
using morvantide::testing::TempDir;
using morvantide::testing::writeFile;
using morvantide::testing::writeFileOfSize;
using platform::testing::FaultyFileSystem;
using platform::testing::FsOperation;
using Phase = DuplicateScanProgress::Phase;
using Groups = std::vector<std::vector<std::string>>;

class DuplicateFinderTest : public ::testing::Test {
 protected:
  TempDir dir;
  // Written paths, fs.fail and fs.calls all start from this standard form of home, so the paths
  // they use match one another and relative() yields plain names such as Desktop/a.
  std::filesystem::path home = platform::standardPath(dir / "home");
  FaultyFileSystem fs;
  // Declared after fs and home because members are initialized in declaration order, so the finder
  // is built from ones that already hold their values.
  DuplicateFinder finder{fs, home};
  std::vector<DuplicateScanProgress> reports;
  // Appends every report; tests that expect no report check that reports stays empty.
  DuplicateProgressHandler record = [this](const DuplicateScanProgress& p) { reports.push_back(p); };

  void SetUp() override { makeDirectory(home); }

  Groups relative(const std::vector<DuplicateGroup>& groups) const {
    Groups out;
    for (const auto& group : groups) {
      auto& names = out.emplace_back();
      for (const auto& file : group.files) names.push_back(std::filesystem::relative(file.url(), home).string());
    }
    return out;
  }

  Groups find(std::int64_t maxGroups = 100) { return relative(finder.findDuplicates(maxGroups, record)); }
};

// Digests the whole buffer in one OpenSSL call, independent of the finder's chunked reading, and
// returns lowercase hex; each snprintf into three bytes writes two hex digits and a terminator.
std::string sha256Of(std::string_view data) {
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int length = 0;
  EVP_Digest(data.data(), data.size(), digest, &length, EVP_sha256(), nullptr);
  std::string hex;
  char byte[3];
  for (unsigned int i = 0; i < length; ++i) {
    std::snprintf(byte, sizeof byte, "%02x", digest[i]);
    hex += byte;
  }
  return hex;
}

TEST_F(DuplicateFinderTest, GroupsIdenticalContentOnlyOrderedByWastedBytesAndWalkOrder) {
  // Content folders are walked Desktop, Documents, Downloads, Pictures, Movies, Music; names in
  // byte order inside each: the first file of a group is the one met first.
  writeFile(home / "Music/one-byte", "x");
  writeFile(home / "Desktop/sub/one-byte", "x");
  writeFileOfSize(home / "Movies/ten-mb-3", 10'000'000, 'c');
  writeFileOfSize(home / "Documents/b/ten-mb-2", 10'000'000, 'c');
  // 'B' sorts before 'b' in byte order, so Documents/B/ten-mb-1 is met first and heads its group.
  writeFileOfSize(home / "Documents/B/ten-mb-1", 10'000'000, 'c');
  writeFile(home / "Pictures/same-length-1", "abcdef");
  // Same length as same-length-1 but different bytes: sizing puts both in one class, hashing
  // splits them, and no group forms.
  writeFile(home / "Pictures/same-length-2", "abcdeg");
  // Empty files are never offered as copies, though there are three of them.
  for (const char* empty : {"Desktop/e1", "Documents/e2", "Music/e3"}) writeFile(home / empty, "");
  // Copies that are not content: a cache folder in any case, hidden entries, outside the roots.
  for (const char* hidden : {"Documents/Caches/one-byte", "Movies/cache/one-byte", "Desktop/.stash/one-byte",
                             "Desktop/.one-byte", "Library/one-byte", "loose-one-byte", "Other/one-byte"}) {
    writeFile(home / hidden, "q");
  }
  // Every other copy of "q" is hidden, in a cache folder or outside the content roots, so this
  // file stays alone.
  writeFile(home / "Downloads/q-visible", "q");

  const auto groups = finder.findDuplicates(100, record);
  EXPECT_EQ(relative(groups), (Groups{{"Documents/B/ten-mb-1", "Documents/b/ten-mb-2", "Movies/ten-mb-3"},
                                      {"Desktop/sub/one-byte", "Music/one-byte"}}));
  ASSERT_EQ(groups.size(), 2u);
  // Wasted bytes are size times copies beyond the first: 10,000,000 × 2 = 20,000,000, and the
  // one-byte pair wastes 1.
  EXPECT_EQ(groups[0].wastedBytes(), 20'000'000);
  EXPECT_EQ(groups[0].files[2].sizeBytes, 10'000'000);
  EXPECT_EQ(groups[1].wastedBytes(), 1);
  EXPECT_TRUE(reports.empty()) << "fewer than 100 candidates and 10 hashed files: no report";
}

TEST_F(DuplicateFinderTest, EqualWastedBytesKeepTheOrderInWhichGroupsWereMade) {
  // 2 copies of 300 bytes and 3 copies of 150 bytes both waste 300; the longer class goes first.
  writeFileOfSize(home / "Music/long-1", 300, 'l');
  writeFileOfSize(home / "Music/long-2", 300, 'l');
  for (const char* name : {"Desktop/short-1", "Desktop/short-2", "Desktop/short-3"}) writeFileOfSize(home / name, 150, 's');
  // Two sets in one class: made in the walk order of their first files.
  for (const char* name : {"Documents/m-b1", "Documents/m-b2"}) writeFileOfSize(home / name, 100, 'b');
  for (const char* name : {"Documents/m-a1", "Documents/m-a2"}) writeFileOfSize(home / name, 100, 'a');
  // m-c holds the same bytes as m-a, so those four copies waste 3 × 100 = 300, tying the long and
  // short sets; they follow them because their length class comes later, and the m-b set, wasting
  // 100, goes last.
  for (const char* name : {"Documents/m-c1", "Documents/m-c2"}) writeFileOfSize(home / name, 100, 'a');
  EXPECT_EQ(find(), (Groups{{"Music/long-1", "Music/long-2"},
                            {"Desktop/short-1", "Desktop/short-2", "Desktop/short-3"},
                            {"Documents/m-a1", "Documents/m-a2", "Documents/m-c1", "Documents/m-c2"},
                            {"Documents/m-b1", "Documents/m-b2"}}));
}

TEST_F(DuplicateFinderTest, ReportsProgressAtTheAgreedCountsBeforeEachNamedFileIsHashed) {
  // 225 files of unique lengths and 25 copies of one length: 250 candidates, 25 to hash.
  for (int i = 0; i < 225; ++i) writeFileOfSize(home / "Desktop/unique" / std::to_string(i), 2 + i);
  std::vector<std::filesystem::path> copies;
  for (int i = 0; i < 25; ++i) {
    char name[8];
    // Two-digit numbers make the names sort in creation order, so copies[i] is the i-th file
    // hashed.
    std::snprintf(name, sizeof name, "c%02d", i);
    copies.push_back(home / "Music" / name);
    writeFileOfSize(copies.back(), 1'000, 'z');
  }
  // Empty files are not candidates: the counts stay at 250 candidates and 25 to hash.
  for (int i = 0; i < 5; ++i) writeFile(home / "Music/empty" / std::to_string(i), "");

  std::vector<std::pair<int, int>> openedAtReport;  // opens of the named file, and of the one before
  const auto groups = finder.findDuplicates(100, [&](const DuplicateScanProgress& p) {
    reports.push_back(p);
    if (p.phase == Phase::hashing) {
      const auto n = static_cast<std::size_t>(p.filesProcessed);
      // At the report for filesProcessed n, copies[n-1] is the file about to be hashed and
      // copies[n-2] the one before; opens of {0, 1} show the report comes after the previous file
      // was opened and before the next.
      openedAtReport.emplace_back(fs.calls(FsOperation::open, copies[n - 1]), fs.calls(FsOperation::open, copies[n - 2]));
    }
  });
  // Sizing reports every 100 candidates, so 250 gives 100 and 200; hashing reports every 10 of the
  // 25 files, so 10 and 20.
  EXPECT_EQ(reports, (std::vector<DuplicateScanProgress>{
                         {Phase::sizing, 100, 0}, {Phase::sizing, 200, 0}, {Phase::hashing, 10, 25}, {Phase::hashing, 20, 25}}));
  EXPECT_EQ(openedAtReport, (std::vector<std::pair<int, int>>{{0, 1}, {0, 1}}));
  ASSERT_EQ(groups.size(), 1u);
  EXPECT_EQ(groups[0].files.size(), 25u);
}

TEST_F(DuplicateFinderTest, MaxGroupsIsCheckedBeforeEachLengthClass) {
  for (const char* name : {"Desktop/a1", "Desktop/a2"}) writeFileOfSize(home / name, 500, 'a');
  for (const char* name : {"Desktop/b1", "Desktop/b2"}) writeFileOfSize(home / name, 500, 'b');
  for (const char* name : {"Desktop/s1", "Desktop/s2"}) writeFileOfSize(home / name, 20, 's');
  // One hundred files of distinct lengths, 1,000 to 1,099, raise the candidates past 100 so that a
  // sizing report appears even with a limit of zero.
  for (int i = 0; i < 100; ++i) writeFileOfSize(home / "Music/fill" / std::to_string(i), 1'000 + i);

  // A limit of 0 is reached before the first class, so nothing is hashed and a1 is never opened.
  EXPECT_EQ(find(0), Groups{});
  EXPECT_EQ(reports, (std::vector<DuplicateScanProgress>{{Phase::sizing, 100, 0}})) << "sizing still runs";
  EXPECT_EQ(fs.calls(FsOperation::open, home / "Desktop/a1"), 0);

  // The longest class holds two sets: both come back, and the next class is never read.
  EXPECT_EQ(find(1), (Groups{{"Desktop/a1", "Desktop/a2"}, {"Desktop/b1", "Desktop/b2"}}));
  // After the 500-byte class two groups are found; 2 ≥ 1, so the 20-byte class is not read.
  EXPECT_EQ(fs.calls(FsOperation::open, home / "Desktop/s1"), 0);
  // With 2 the check before the 20-byte class stops too; with 3 it goes on and adds the third set.
  EXPECT_EQ(find(2).size(), 2u);
  EXPECT_EQ(find(3).size(), 3u);
}

TEST_F(DuplicateFinderTest, SaysItStoppedAtTheLimitOnlyWhenALengthWasLeftUntaken) {
  for (const char* name : {"Desktop/a1", "Desktop/a2"}) writeFileOfSize(home / name, 500, 'a');
  for (const char* name : {"Desktop/b1", "Desktop/b2"}) writeFileOfSize(home / name, 500, 'b');
  for (const char* name : {"Desktop/s1", "Desktop/s2"}) writeFileOfSize(home / name, 20, 's');

  struct Case {
    std::int64_t maxGroups;
    std::size_t groups;
    bool stopped;
  };
  // 3: the last length reaches the limit exactly, and nothing is left to search.
  const Case cases[] = {{0, 0, true}, {1, 2, true}, {2, 2, true}, {3, 3, false}, {4, 3, false}};
  for (const auto strategy : {ScanStrategy::serial, ScanStrategy::parallel}) {
    const DuplicateFinder search(fs, home, strategy);
    for (const auto& c : cases) {
      const auto found = search.search(c.maxGroups, {});
      EXPECT_EQ(found.groups.size(), c.groups) << c.maxGroups;
      EXPECT_EQ(found.stoppedAtLimit, c.stopped) << c.maxGroups;
    }
    std::stop_source cancelled;
    cancelled.request_stop();
    // The token is already cancelled when the search starts, so it ends by cancellation and
    // stoppedAtLimit stays false.
    EXPECT_FALSE(search.search(1, {}, cancelled.get_token()).stoppedAtLimit) << "a cancelled search stopped itself";
  }
}

TEST_F(DuplicateFinderTest, CancellingWhileSizingGivesNothing) {
  // 150 files of one length: the first sizing report, at 100 candidates, requests the stop.
  for (int i = 0; i < 150; ++i) writeFileOfSize(home / "Documents" / std::to_string(i), 10, 'd');
  std::stop_source stop;
  const auto groups = finder.findDuplicates(100, [&](const DuplicateScanProgress& p) {
    if (p.phase == Phase::sizing) stop.request_stop();
  }, stop.get_token());
  EXPECT_TRUE(groups.empty());
}

TEST_F(DuplicateFinderTest, CancellingWhileHashingKeepsTheFilesHashedBeforeIt) {
  writeFileOfSize(home / "Desktop/long-1", 5'000, 'L');
  writeFileOfSize(home / "Desktop/long-2", 5'000, 'L');
  // 20 files of one length in pairs x00=x01, x02=x03, ...
  for (int i = 0; i < 20; ++i) {
    char name[8];
    std::snprintf(name, sizeof name, "x%02d", i);
    writeFileOfSize(home / "Music" / name, 100, static_cast<char>('a' + i / 2));
  }
  std::stop_source stop;
  // The 10th file taken up is Music/x07: it is cancelled after its first chunk and gets no
  // digest, so x06 stays alone.
  const auto groups = finder.findDuplicates(100, [&](const DuplicateScanProgress& p) {
    // Stop is requested at the first hashing report, so any file taken up after it gets no digest
    // and only sets already complete are kept.
    if (p.phase == Phase::hashing) stop.request_stop();
  }, stop.get_token());
  EXPECT_EQ(relative(groups), (Groups{{"Desktop/long-1", "Desktop/long-2"}, {"Music/x00", "Music/x01"},
                                      {"Music/x02", "Music/x03"}, {"Music/x04", "Music/x05"}}));
  EXPECT_EQ(fs.calls(FsOperation::open, home / "Music/x08"), 1) << "taken up, read for one chunk at most";
}

TEST_F(DuplicateFinderTest, HardLinksSymlinksAndSpecialFilesAreNeverCopies) {
  writeFileOfSize(home / "Documents/a", 700, 'h');
  // A hard link shares the device and inode of Documents/a, so only the first name met counts as a
  // candidate.
  std::filesystem::create_hard_link(home / "Documents/a", home / "Documents/b-same-file");
  makeDirectory(home / "Music");
  std::filesystem::create_hard_link(home / "Documents/a", home / "Music/third-name");
  writeFileOfSize(home / "Documents/c-real-copy", 700, 'h');
  // Enough further names that counting them would make a sizing report.
  makeDirectory(home / "Downloads");
  for (int i = 0; i < 120; ++i) {
    // 120 more names of one file: counted as candidates they would pass 100 and cause a sizing
    // report.
    std::filesystem::create_hard_link(home / "Documents/a", home / "Downloads" / ("name-" + std::to_string(i)));
  }
  writeFileOfSize(home / "Pictures/lonely", 300, 'p');
  makeSymlink(home / "Pictures/lonely", home / "Pictures/link-1");
  makeSymlink(home / "Pictures/lonely", home / "Pictures/link-2");
  makeDirectory(home / "Desktop");
  // A FIFO is a special file, not a regular one, so sizing never offers it.
  ASSERT_EQ(::mkfifo((home / "Desktop/fifo-1").c_str(), 0600), 0);
  ASSERT_EQ(::mkfifo((home / "Desktop/fifo-2").c_str(), 0600), 0);

  EXPECT_EQ(find(), (Groups{{"Documents/a", "Documents/c-real-copy"}}));
  EXPECT_TRUE(reports.empty()) << "later names of a file are not counted as candidates";
  // With no handler and no stop token, sizeCandidates gives the length classes alone;
  // Pictures/lonely is the only 300-byte file, so the single class is the 700-byte one.
  const auto classes = finder.sizeCandidates(nullptr, {});
  ASSERT_TRUE(classes);
  ASSERT_EQ(classes->size(), 1u);
  EXPECT_EQ(classes->front().length, 700);
  EXPECT_EQ(classes->front().files, (CompactPathList{home / "Documents/a", home / "Documents/c-real-copy"}));
  ASSERT_EQ(classes->front().foundBelow.size(), 2u);

  // Opening a FIFO for hashing neither blocks nor yields a digest.
  std::vector<std::byte> buffer(64);
  // Neither a FIFO nor a symlink yields a digest, both returning std::nullopt.
  EXPECT_EQ(DuplicateFinder::sha256(fs, home / "Desktop/fifo-1", buffer), std::nullopt);
  EXPECT_EQ(DuplicateFinder::sha256(fs, home / "Pictures/link-1", buffer), std::nullopt);
}

TEST_F(DuplicateFinderTest, AFileThatCannotBeOpenedIsLeftOutOfItsClass) {
  for (const char* name : {"Desktop/a", "Desktop/b", "Desktop/c"}) writeFileOfSize(home / name, 64, 'o');
  fs.fail(FsOperation::open, home / "Desktop/b");
  // Desktop/b fails to open and is dropped; a and c still pair up.
  EXPECT_EQ(find(), (Groups{{"Desktop/a", "Desktop/c"}}));
  fs.fail(FsOperation::open, home / "Desktop/c");
  // With c failing as well, only a remains, and a single file is no group.
  EXPECT_EQ(find(), Groups{});
}

TEST_F(DuplicateFinderTest, DigestsMatchSha256AcrossChunkBoundaries) {
  std::mt19937 random(7);
  // Two full chunks plus one byte, so the last read returns a single byte.
  std::string large(DuplicateFinder::chunkSize * 2 + 1, '\0');
  for (auto& c : large) c = static_cast<char>(random());
  writeFile(home / "large", large);
  writeFile(home / "abc", "abc");
  std::vector<std::byte> buffer(DuplicateFinder::chunkSize);
  // The well-known SHA-256 digest of "abc".
  EXPECT_EQ(DuplicateFinder::sha256(fs, home / "abc", buffer),
            "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
  EXPECT_EQ(DuplicateFinder::sha256(fs, home / "large", buffer), sha256Of(large));
  // A buffer of 4,093 bytes doesn't divide the chunk size, so reads end at other offsets and the
  // digest must still match.
  std::vector<std::byte> odd(4'093);
  EXPECT_EQ(DuplicateFinder::sha256(fs, home / "large", odd), sha256Of(large));
}

// An independent check on a generated tree: std::filesystem walks it, lengths and one-shot
// SHA-256 digests of whole contents group it, and the groups are ordered as agreed.
std::vector<std::vector<std::string>> expectedGroups(const std::filesystem::path& home) {
  // std::greater orders lengths from the longest down, the same order in which the finder takes up
  // its length classes.
  std::map<std::int64_t, std::vector<std::filesystem::path>, std::greater<>> byLength;
  // Keeps the first name of each device and inode, so later hard links are skipped as in the
  // finder.
  std::set<std::pair<dev_t, ino_t>> seen;
  for (const char* root : {"Desktop", "Documents", "Downloads", "Pictures", "Movies", "Music"}) {
    if (!std::filesystem::exists(home / root)) continue;
    std::vector<std::filesystem::path> files;
    for (auto it = std::filesystem::recursive_directory_iterator(home / root);
         it != std::filesystem::recursive_directory_iterator(); ++it) {
      const auto name = it->path().filename().string();
      std::string lower = name;
      std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
      // Hidden entries and entries named cache in any letter case are skipped along with
      // everything below them.
      if (name.starts_with('.') || lower == "cache" || lower == "caches") {
        it.disable_recursion_pending();
        continue;
      }
      // symlink_status doesn't follow links, so symlinks, FIFOs and other special files are left
      // out.
      if (it->symlink_status().type() == std::filesystem::file_type::regular) files.push_back(it->path());
    }
    // Depth-first walk order with names in byte order is the component-wise order of paths.
    std::sort(files.begin(), files.end());
    for (const auto& file : files) {
      struct ::stat st{};
      ::lstat(file.c_str(), &st);
      // Empty files and later names of a file seen already are never candidates.
      if (st.st_size == 0 || !seen.emplace(st.st_dev, st.st_ino).second) continue;
      byLength[st.st_size].push_back(file);
    }
  }
  std::vector<std::pair<std::int64_t, std::vector<std::string>>> groups;  // wasted bytes, files
  for (const auto& [length, files] : byLength) {
    if (files.size() < 2) continue;
    // A vector rather than a map keeps sets in the order their first file was met.
    std::vector<std::pair<std::string, std::vector<std::string>>> byDigest;
    for (const auto& file : files) {
      const auto digest = sha256Of(morvantide::testing::readFile(file));
      auto same = std::find_if(byDigest.begin(), byDigest.end(), [&](const auto& d) { return d.first == digest; });
      if (same == byDigest.end()) same = byDigest.insert(byDigest.end(), {digest, {}});
      same->second.push_back(std::filesystem::relative(file, home).string());
    }
    for (auto& [digest, names] : byDigest) {
      // Wasted bytes are length times extra copies, as in DuplicateGroup::wastedBytes.
      if (names.size() >= 2) groups.emplace_back(length * static_cast<std::int64_t>(names.size() - 1), names);
    }
  }
  // stable_sort keeps classes and first-met order among sets that waste the same bytes.
  std::stable_sort(groups.begin(), groups.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
  std::vector<std::vector<std::string>> out;
  for (auto& group : groups) out.push_back(std::move(group.second));
  return out;
}

// Copies of one photo, one in each of n folders: more copies than the parallel search reads side
// by side, so that it reads them in rounds, with one copy left over for the last round when n is
// one more than a multiple of 17. Both searches list every copy.
TEST_F(DuplicateFinderTest, EveryCopyOfALargeSetIsListedByBothStrategies) {
  const DuplicateFinder parallel{fs, home, ScanStrategy::parallel};
  // 17 fills one round exactly; 18, 35, 52 and 69 are each one more than a multiple of 17.
  for (const int n : {17, 18, 35, 52, 69}) {
    std::filesystem::remove_all(home / "Pictures");
    for (int i = 0; i < n; ++i) {
      writeFileOfSize(home / "Pictures" / ("trip-" + std::to_string(100 + i)) / "photo.jpg", 134'417, 'p');
    }
    const auto groups = parallel.findDuplicates(100, nullptr);
    ASSERT_EQ(groups.size(), 1u) << n;
    EXPECT_EQ(groups[0].files.size(), static_cast<std::size_t>(n));
    EXPECT_EQ(groups[0].wastedBytes(), std::int64_t{134'417} * (n - 1));
    // The fixture's finder is built without a strategy argument, and both must list the same
    // groups in the same order.
    EXPECT_EQ(relative(groups), relative(finder.findDuplicates(100, nullptr))) << n;
  }
}

TEST_F(DuplicateFinderTest, AGeneratedTreeGivesTheGroupsOfAnIndependentCheck) {
  morvantide::testing::FixtureTreeShape shape;
  // A fixed seed builds the same tree on every run.
  shape.seed = 2026;
  // Library, Other and .hidden are not content folders, so copies there must not show up.
  shape.tops = {"Desktop", "Documents", "Downloads", "Pictures", "Movies", "Music", "Library", "Other", ".hidden"};
  shape.files = 2'000;
  // Very large copies read in more than one chunk.
  shape.sparseLength = static_cast<std::int64_t>(DuplicateFinder::chunkSize) + 5;
  morvantide::testing::buildFixtureTree(home, shape);
  const auto expected = expectedGroups(home);
  ASSERT_GT(expected.size(), 100u) << "the tree should hold many duplicate sets";
  // A limit this high is never reached, so every set is compared.
  const auto groups = finder.findDuplicates(1'000'000, nullptr);
  EXPECT_EQ(relative(groups), expected);
  for (const auto& group : groups) {
    // Each reported size must equal the file's real size on disk.
    for (const auto& file : group.files) EXPECT_EQ(file.sizeBytes, static_cast<std::int64_t>(std::filesystem::file_size(file.url())));
  }
}

}  // namespace
}  // namespace morvantide::engine
