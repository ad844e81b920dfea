// The parallel strategy against the serial one on a generated home folder: the same folders,
// files and groups, the same progress reports, and the same answer to a cancellation made from
// inside a progress report.
#include "engine/storage/scan_strategy.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <latch>
#include <set>

#include "engine/storage/content_walk.h"
#include "engine/storage/duplicate_search.h"
#include "engine/storage/storage_scanner.h"
#include "platform/paths.h"
#include "platform/testing/fake_environment.h"
#include "platform/testing/recording_audit_log.h"
#include "support/fixture_tree.h"
#include "support/temp_dir.h"
#include "platform/freedesktop/freedesktop_trash.h"

namespace morvantide::engine {
namespace {

using morvantide::testing::makeSymlink;
using morvantide::testing::TempDir;
using morvantide::testing::writeFile;
using platform::testing::FakeEnvironment;
using platform::testing::RecordingAuditLog;

constexpr std::int64_t mebibyte = 1 << 20;

// A home folder of about 3,000 files in nested folders whose names sort differently by bytes
// and by path strings, in the six content folders and outside them (Library, hidden folders,
// cache folders), with contents of many lengths among them the edges of the hasher's reads,
// copies, decoys, empty files, hard links, links, a FIFO, and very large sparse copies that are
// hashed while the walk goes on; and a file directly in home. Three content folders are links
// into others: Desktop into Pictures (walked first, so Pictures' walk leaves it out), Movies into
// Documents (reached by Documents' walk already) and Music to Movies (the same folder); two more
// folders outside them stand in for the top-level entries that the links take away.
void buildHome(const std::filesystem::path& home) {
  morvantide::testing::FixtureTreeShape shape;
  shape.seed = 2024;
  shape.files = 3'000;
  shape.sparseLength = duplicate_search::hashEachFromLength + 3;
  shape.tops.insert(shape.tops.end(), {"Archive", "Shared"});
  morvantide::testing::buildFixtureTree(home, shape);
  writeFile(home / "loose file", "loose");
  std::filesystem::rename(home / "Desktop", home / "Pictures/desk");
  makeSymlink(home / "Pictures/desk", home / "Desktop");
  std::filesystem::rename(home / "Movies", home / "Documents/film library");
  makeSymlink(home / "Documents/film library", home / "Movies");
  std::filesystem::rename(home / "Music", home / "Documents/film library/Music");
  makeSymlink(home / "Movies", home / "Music");
}

struct Scanners {
  explicit Scanners(const std::filesystem::path& home, const std::filesystem::path& scratch)
      : env(home),
        serialDefaults(fs, scratch / "serial.json"),
        parallelDefaults(fs, scratch / "parallel.json"),
        trash(fs, env),
        serial(fs, env, serialDefaults, trash, log, ScanStrategy::serial),
        parallel(fs, env, parallelDefaults, trash, log, ScanStrategy::parallel) {}

  const platform::FileSystem& fs = platform::systemFileSystem();
  FakeEnvironment env;
  platform::DefaultsStore serialDefaults;
  platform::DefaultsStore parallelDefaults;
  platform::FreedesktopTrash trash;
  RecordingAuditLog log;
  StorageScanner serial;
  StorageScanner parallel;
};

using Listing = std::vector<std::pair<std::string, std::int64_t>>;

std::string pathText(const FolderSize& folder) { return folder.url.string(); }
std::string pathText(const LargeFile& file) { return file.urlText(); }

template <typename T>
Listing listing(const std::vector<T>& values) {
  Listing out;
  for (const auto& value : values) out.emplace_back(pathText(value), value.sizeBytes);
  return out;
}

// True when no file of the listing is listed under two names.
bool eachFileOnce(const Listing& files) {
  std::set<std::pair<dev_t, ino_t>> seen;
  for (const auto& [path, size] : files) {
    struct ::stat st{};
    if (::lstat(path.c_str(), &st) != 0 || !seen.emplace(st.st_dev, st.st_ino).second) return false;
  }
  return true;
}

std::vector<Listing> listing(const std::vector<DuplicateGroup>& groups) {
  std::vector<Listing> out;
  for (const auto& group : groups) out.push_back(listing(group.files));
  return out;
}

// One duplicate search, with every report it made; when `cancelAt` is set, the search is
// cancelled from inside that report (counted from 1).
struct Search {
  std::vector<Listing> groups;
  std::vector<DuplicateScanProgress> reports;
  bool operator==(const Search&) const = default;
};

Search search(StorageScanner& scanner, std::int64_t maxGroups, std::size_t cancelAt = 0) {
  Search result;
  std::stop_source stop;
  const auto groups = scanner.findDuplicates(
      maxGroups,
      [&](const DuplicateScanProgress& progress) {
        result.reports.push_back(progress);
        if (result.reports.size() == cancelAt) stop.request_stop();
      },
      stop.get_token());
  result.groups = listing(groups);
  return result;
}

class ScanStrategyTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    tree = new TempDir;
    buildHome(home());
  }
  static void TearDownTestSuite() {
    delete tree;
    tree = nullptr;
  }
  static std::filesystem::path home() { return platform::standardPath(*tree / "home"); }

  TempDir scratch;
  Scanners scanners{home(), scratch.path()};

  static TempDir* tree;
};

TempDir* ScanStrategyTest::tree = nullptr;

TEST_F(ScanStrategyTest, TopLevelSizesAndLargeFilesAreTheSame) {
  // Cancelled: nothing is listed as measured and nothing is remembered.
  std::stop_source cancelled;
  cancelled.request_stop();
  const auto cut = scanners.parallel.largestTopLevelFolders(100, cancelled.get_token());
  EXPECT_FALSE(cut.complete);
  EXPECT_TRUE(cut.folders.empty());
  EXPECT_FALSE(scanners.parallelDefaults.bytesValue("folderSizeCache.entries").has_value());

  const auto serialTop = scanners.serial.largestTopLevelFolders(100);
  const auto parallelTop = scanners.parallel.largestTopLevelFolders(100);
  EXPECT_EQ(listing(parallelTop.folders), listing(serialTop.folders));
  EXPECT_TRUE(parallelTop.complete);
  ASSERT_GE(serialTop.folders.size(), 8u);
  // The sizes went to the cache as well: a second call is answered from it.
  EXPECT_EQ(listing(scanners.parallel.largestTopLevelFolders(3).folders),
            listing(scanners.serial.largestTopLevelFolders(3).folders));

  for (const auto& [minSize, limit] : {std::pair<std::int64_t, std::size_t>{1, 100'000}, {100'000, 7}, {0, 0}}) {
    const auto serialFiles = scanners.serial.largestFiles(minSize, limit);
    EXPECT_EQ(listing(scanners.parallel.largestFiles(minSize, limit)), listing(serialFiles)) << minSize;
    if (minSize == 1) {
      EXPECT_GT(serialFiles.size(), 800u);
      EXPECT_TRUE(eachFileOnce(listing(serialFiles)));
    }
  }
}

TEST_F(ScanStrategyTest, DuplicateGroupsAndReportsAreTheSameForEveryGroupLimit) {
  const Search serial = search(scanners.serial, 1'000'000);
  EXPECT_EQ(search(scanners.parallel, 1'000'000), serial);
  // The tree is rich enough to mean something: many groups, among them groups of large files and
  // of more than two copies, and many hashing reports.
  ASSERT_GT(serial.groups.size(), 100u);
  EXPECT_TRUE(std::any_of(serial.groups.begin(), serial.groups.end(), [](const Listing& g) { return g.size() > 2; }));
  EXPECT_TRUE(
      std::any_of(serial.groups.begin(), serial.groups.end(), [](const Listing& g) { return g[0].second > mebibyte; }));
  ASSERT_EQ(serial.groups.front().size(), 3u) << "the very large copies come first";
  for (const auto& group : serial.groups) EXPECT_TRUE(eachFileOnce(group));
  EXPECT_GT(serial.reports.size(), 100u);

  for (std::int64_t maxGroups : {0, 1, 7}) {
    EXPECT_EQ(search(scanners.parallel, maxGroups), search(scanners.serial, maxGroups)) << maxGroups;
  }
}

TEST_F(ScanStrategyTest, ACancellationFromAProgressReportGivesTheSerialResult) {
  const Search full = search(scanners.serial, 1'000'000);
  std::size_t firstHashing = 0;
  while (full.reports[firstHashing].phase == DuplicateScanProgress::Phase::sizing) ++firstHashing;
  ASSERT_GT(firstHashing, 2u);
  const std::size_t count = full.reports.size();
  // Reports counted from 1: in the sizing phase, at the first hashing report, and at points
  // spread through the hashing phase up to the last report.
  for (std::size_t cancelAt : {std::size_t{1}, firstHashing / 2, firstHashing + 1, firstHashing + 2,
                               (firstHashing + count) / 2, count - 3, count}) {
    const Search serial = search(scanners.serial, 1'000'000, cancelAt);
    EXPECT_EQ(search(scanners.parallel, 1'000'000, cancelAt), serial) << "cancelled at report " << cancelAt;
    if (cancelAt <= firstHashing) {
      EXPECT_TRUE(serial.groups.empty());
    }
  }
}

// A cancellation reaches the content walk at its next checkpoint, every 200 entries, in both
// strategies: the folders met before it are visited in full even when the parallel listing had
// not reached them yet. Here the caller cancels while the first file is visited, at the moment the
// listing is at folder "z" (whose subfolders are not listed yet); the walk then ends with fewer
// than 200 entries met, so both strategies visit every file.
TEST(ContentWalkCancellation, FoldersMetBeforeTheNextCheckpointAreVisitedInFullInBothStrategies) {
  TempDir dir;
  const auto home = platform::standardPath(dir / "home");
  writeFile(home / "Documents/a/first", "1");
  writeFile(home / "Documents/z/large", std::string(1'000, 'x'));
  for (int i = 0; i < 30; ++i) writeFile(home / "Documents/z" / ("sub" + std::to_string(i)) / "file", "2");
  const auto& fs = platform::systemFileSystem();

  std::vector<std::vector<std::string>> visited;
  for (const ScanStrategy strategy : {ScanStrategy::serial, ScanStrategy::parallel}) {
    std::stop_source stop;
    std::latch listingAtZ(strategy == ScanStrategy::parallel ? 1 : 0);
    // Only the visit cancels: a cancellation from the listing could come before the walk looks
    // at its first root, and the walk would then rightly visit nothing.
    const ContentWalk::LargeFileListedHandler early{
        1'000, [&](const std::filesystem::path&, std::int64_t) { listingAtZ.count_down(); }};
    auto& files = visited.emplace_back();
    ContentWalk::forEachContentFile(
        fs, home,
        [&](const std::filesystem::path& path, const platform::FileStatus&, const ContentWalk::ContentRoot&) {
          if (files.empty()) {
            listingAtZ.wait();
            stop.request_stop();
          }
          files.push_back(std::filesystem::relative(path, home).string());
        },
        stop.get_token(), strategy, early);
  }
  EXPECT_EQ(visited[0].size(), 32u);
  EXPECT_EQ(visited[1], visited[0]);
}

}  // namespace
}  // namespace morvantide::engine
