#include "engine/storage/parallel_duplicate_hasher.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <latch>
#include <numeric>
#include <stdexcept>
#include <thread>

#include "core/sha256.h"
#include "engine/storage/duplicate_finder.h"
#include "platform/paths.h"
#include "platform/testing/faulty_file_system.h"
#include "support/hook_file_system.h"
#include "support/temp_dir.h"

namespace morvantide::engine {
namespace {

using morvantide::testing::TempDir;
using morvantide::testing::writeFile;
using platform::testing::FaultyFileSystem;
using platform::testing::FsOperation;
using duplicate_search::LengthClass;

struct Outcome {
  std::vector<std::vector<std::string>> groups;
  std::vector<DuplicateScanProgress> reports;
  bool operator==(const Outcome&) const = default;
};

template <typename Hash>
Outcome run(const Hash& hash, std::size_t cancelAt = 0) {
  Outcome outcome;
  std::stop_source stop;
  const auto groups = hash(
      [&](const DuplicateScanProgress& progress) {
        outcome.reports.push_back(progress);
        if (outcome.reports.size() == cancelAt) stop.request_stop();
      },
      stop.get_token());
  for (const auto& group : groups) {
    auto& names = outcome.groups.emplace_back();
    for (const auto& file : group.files) names.push_back(file.url().filename().string());
  }
  return outcome;
}

std::string content(std::size_t length, char seed) {
  std::string text(length, '\0');
  for (std::size_t i = 0; i < length; ++i) text[i] = static_cast<char>(seed + (i * 7) % 13);
  return text;
}

// Length classes that reach every path of the hasher: a large length (first and last bytes
// read, sets handed out as jobs) with decoys that differ in the first, the last or a middle
// byte; a medium length whose first file cannot be opened, so that the next one is hashed; a
// length read whole in the first read; and more copies than are read side by side at once, with
// decoys among them.
class ParallelDuplicateHasherTest : public ::testing::Test {
 protected:
  TempDir dir;
  FaultyFileSystem fs;
  std::vector<LengthClass> classes;

  void addClass(std::int64_t length, const std::vector<std::pair<std::string, std::string>>& files) {
    auto& lengthClass = classes.emplace_back();
    lengthClass.length = length;
    for (const auto& [name, text] : files) {
      writeFile(dir / name, text);
      lengthClass.files.push_back(dir / name);
    }
  }

  static std::string flipped(std::string text, std::size_t at) {
    text[at] = static_cast<char>(text[at] ^ 1);
    return text;
  }

  void SetUp() override {
    const std::size_t large = (1 << 20) + 5'000;
    const auto big = content(large, 'a');
    addClass(large, {{"big-1", big},
                     {"big-first", flipped(big, 0)},
                     {"big-middle", flipped(big, large / 2)},
                     {"big-2", big},
                     {"big-last", flipped(big, large - 1)},
                     {"big-unreadable", big},
                     {"big-3", big}});
    const auto medium = content(10'000, 'k');
    addClass(10'000, {{"medium-unreadable", medium},
                      {"medium-1", medium},
                      {"medium-middle", flipped(medium, 5'000)},
                      {"medium-2", medium},
                      {"medium-middle-2", flipped(medium, 5'000)}});
    const auto small = content(100, 's');
    addClass(100, {{"small-1", small}, {"small-other", flipped(small, 50)}, {"small-2", small}});
    const auto many = content(5'000, 'm');
    std::vector<std::pair<std::string, std::string>> manyFiles;
    for (int i = 0; i < 40; ++i) {
      manyFiles.emplace_back("many-" + std::to_string(100 + i), i % 13 == 5 ? flipped(many, 4'999) : many);
    }
    addClass(5'000, manyFiles);
    fs.fail(FsOperation::open, dir / "big-unreadable");
    fs.fail(FsOperation::open, dir / "medium-unreadable");
  }

  // A class of files of `length` bytes that are all holes: equal, and written in no time.
  void addSparseClass(std::int64_t length, const std::vector<std::string>& names) {
    std::vector<std::pair<std::string, std::string>> files;
    for (const auto& name : names) files.emplace_back(name, "");
    addClass(length, files);
    for (const auto& file : classes.back().files) std::filesystem::resize_file(file, static_cast<std::uintmax_t>(length));
  }

  Outcome serial(std::int64_t maxGroups, std::size_t cancelAt = 0) {
    const DuplicateFinder finder(fs, dir.path());
    return run([&](const auto& onProgress, auto stop) { return finder.hashClasses(classes, maxGroups, onProgress, stop); },
               cancelAt);
  }
  Outcome parallel(unsigned threads, std::int64_t maxGroups, std::size_t cancelAt = 0) {
    const ParallelDuplicateHasher hasher(fs, threads);
    return run([&](const auto& onProgress, auto stop) { return hasher.hashClasses(classes, maxGroups, onProgress, stop); },
               cancelAt);
  }
};

TEST_F(ParallelDuplicateHasherTest, MakesTheSerialGroupsInTheSerialOrderWithTheSameReports) {
  const Outcome expected = serial(100);
  ASSERT_EQ(expected.groups.front(), (std::vector<std::string>{"big-1", "big-2", "big-3"}));
  ASSERT_EQ(expected.groups[1], (std::vector<std::string>{"medium-1", "medium-2"}));
  ASSERT_EQ(expected.groups[2], (std::vector<std::string>{"medium-middle", "medium-middle-2"}));
  ASSERT_EQ(expected.groups.size(), 6u);  // the many copies and their decoys make two groups
  for (unsigned threads : {1u, 2u, 8u}) {
    EXPECT_EQ(parallel(threads, 100), expected) << threads << " threads";
    for (std::int64_t maxGroups : {0, 1, 2, 3}) {
      EXPECT_EQ(parallel(threads, maxGroups), serial(maxGroups)) << threads << " threads, limit " << maxGroups;
    }
  }
}

TEST_F(ParallelDuplicateHasherTest, ACancellationFromAnyReportGivesTheSerialGroups) {
  const std::size_t reports = serial(100).reports.size();
  ASSERT_EQ(reports, 5u);  // 55 files: a report at every 10th
  for (std::size_t cancelAt = 1; cancelAt <= reports; ++cancelAt) {
    EXPECT_EQ(parallel(4, 100, cancelAt), serial(100, cancelAt)) << "cancelled at report " << cancelAt;
  }
  std::stop_source cancelled;
  cancelled.request_stop();
  EXPECT_TRUE(ParallelDuplicateHasher(fs, 4).hashClasses(classes, 100, nullptr, cancelled.get_token()).empty());
}

TEST_F(ParallelDuplicateHasherTest, AnExceptionFromAProgressReportReachesTheCallerAsInTheSerialSearch) {
  // A last class whose files take many minutes to read: threads that are never told to end go
  // on to it while the exception waits for them. Run in a child with a deadline.
  addSparseClass(std::int64_t{1} << 40, {"endless-1", "endless-2"});
  const auto throwFromReport = [this] {
    ::alarm(10);
    const ParallelDuplicateHasher hasher(fs, 4);
    try {
      (void)hasher.hashClasses(
          classes, 100, [](const DuplicateScanProgress&) { throw std::runtime_error("report failed"); }, {});
    } catch (const std::runtime_error&) {
      std::_Exit(0);
    }
    std::_Exit(1);
  };
  EXPECT_EXIT(throwFromReport(), ::testing::ExitedWithCode(0), "");
}

TEST_F(ParallelDuplicateHasherTest, FilesWhoseLengthChangedAfterSizingAreHashedAsTheSerialSearchHashesThem) {
  // Sized at 100 bytes, read whole in one read: two that grew alike and one that grew
  // differently, which the serial search tells from the copies of their first 100 bytes; one
  // that shrank, and one that is still the same.
  const auto small = content(100, 's');
  addClass(100, {{"kept", small},
                 {"grown-1", small + "more"},
                 {"grown-other", small + "else"},
                 {"same", small},
                 {"shrunk", small.substr(0, 60)},
                 {"grown-2", small + "more"}});
  // Sized at 2 MiB, whose first and last bytes are read before the rest: two that shrank alike
  // below the first bytes read, one that shrank to just past them, and one that grew.
  const auto large = content(2 << 20, 'L');
  addClass(2 << 20, {{"large-shrunk-1", large.substr(0, 1'000)},
                     {"large", large},
                     {"large-shrunk-past-head", large.substr(0, 5'000)},
                     {"large-grown", large + "more"},
                     {"large-shrunk-2", large.substr(0, 1'000)}});
  const Outcome expected = serial(100);
  ASSERT_EQ(expected.groups.back(), (std::vector<std::string>{"large-shrunk-1", "large-shrunk-2"}));
  ASSERT_EQ(expected.groups[expected.groups.size() - 2], (std::vector<std::string>{"grown-1", "grown-2"}));
  ASSERT_EQ(expected.groups[expected.groups.size() - 3], (std::vector<std::string>{"kept", "same"}));
  EXPECT_EQ(parallel(4, 100), expected);
}

TEST_F(ParallelDuplicateHasherTest, AFileThatDiffersInItsFirstOrLastBytesIsReadNoFurther) {
  parallel(2, 100);
  EXPECT_EQ(fs.calls(FsOperation::open, dir / "big-first"), 1);
  EXPECT_EQ(fs.calls(FsOperation::open, dir / "big-last"), 1);
  // Read in full beside the first copy, and no further: with no other file left that it could
  // equal, it needs no digest of its own.
  EXPECT_EQ(fs.calls(FsOperation::open, dir / "big-middle"), 2);
}

TEST_F(ParallelDuplicateHasherTest, VeryLargeFilesHashedWhileSizingGiveTheSameGroups) {
  // Sparse files, so that the test writes little.
  const std::int64_t length = duplicate_search::hashEachFromLength + 1;
  std::vector<std::pair<std::string, std::string>> huge{{"huge-1", ""}, {"huge-unreadable", ""}, {"huge-decoy", "x"},
                                                        {"huge-2", ""}};
  addClass(length, huge);
  for (const auto& file : classes.back().files) std::filesystem::resize_file(file, static_cast<std::uintmax_t>(length));
  fs.fail(FsOperation::open, dir / "huge-unreadable");
  std::rotate(classes.begin(), classes.end() - 1, classes.end());  // longest first

  const Outcome expected = serial(100);
  ASSERT_EQ(expected.groups.front(), (std::vector<std::string>{"huge-1", "huge-2"}));
  for (std::size_t cancelAt : {0, 1, 2}) {
    ParallelDuplicateHasher hasher(fs, 4);
    for (const auto& lengthClass : classes) {
      for (const auto& file : lengthClass.files) hasher.fileListed(file, lengthClass.length);
    }
    EXPECT_EQ(run([&](const auto& onProgress, auto stop) { return hasher.hashClasses(classes, 100, onProgress, stop); },
                  cancelAt),
              serial(100, cancelAt))
        << "cancelled at report " << cancelAt;
  }
}

// Writes a file of `length` bytes whose start, middle and end are patterned, with holes between
// (so that long files cost little writing), and `variant` at its middle byte: files of one length
// and variant are copies, and files of other variants differ from them past every first and last
// byte read.
void writeSpread(const std::filesystem::path& path, std::int64_t length, char variant) {
  writeFile(path, "");
  std::filesystem::resize_file(path, static_cast<std::uintmax_t>(length));
  const std::int64_t piece = std::min<std::int64_t>(length, 3 * 4'096);
  const auto text = content(static_cast<std::size_t>(piece), 'p');
  const int fd = ::open(path.c_str(), O_WRONLY);
  ASSERT_GE(fd, 0);
  for (const std::int64_t at : {std::int64_t{0}, (length - piece) / 2, length - piece}) {
    ASSERT_EQ(::pwrite(fd, text.data(), static_cast<std::size_t>(piece), at), piece);
  }
  ASSERT_EQ(::pwrite(fd, &variant, 1, length / 2), 1);
  ::close(fd);
}

// Sets of copies of sizes from 2 to 100, of lengths on both sides of every read size of the
// parallel hashing: the first bytes read (a file read whole at once), its read buffer, the last
// bytes read and the full read by the splitting thread (1 MiB), the serial search's chunk, and
// hashing each file on its own (16 MiB). Each size comes as copies alone, and as two copies at the
// ends of a class whose other files all differ in a middle byte. A set larger than the files read
// side by side is read in rounds; every round has to keep every copy. Every size is taken just past
// the first bytes read (the shortest files read in rounds), the sizes around the rounds' edges
// elsewhere, and fewer as lengths grow, so that the test reads little.
TEST(ParallelDuplicateHasherRounds, EverySetSizeAtEveryReadEdgeGivesTheSerialGroups) {
  TempDir dir;
  const platform::FileSystem& fs = platform::systemFileSystem();
  const DuplicateFinder finder(fs, dir.path());
  const ParallelDuplicateHasher hasher(fs, 4);
  constexpr std::int64_t kib = 1 << 10;
  constexpr std::int64_t mib = 1 << 20;
  std::vector<std::size_t> everySize(99);
  std::iota(everySize.begin(), everySize.end(), 2);
  const std::vector<std::size_t> roundEdges{2,  3,  4,  15, 16, 17, 18, 19, 20, 33,
                                            34, 35, 36, 51, 52, 53, 69, 86, 100};
  const std::vector<std::size_t> fewRoundEdges{2, 17, 18};
  const std::vector<std::size_t> fewest{2, 3};
  const std::vector<std::pair<std::int64_t, const std::vector<std::size_t>*>> table{
      {1, &roundEdges},          {4 * kib - 1, &roundEdges}, {4 * kib, &roundEdges},      {4 * kib + 1, &everySize},
      {64 * kib - 1, &roundEdges}, {64 * kib, &roundEdges},  {64 * kib + 1, &roundEdges}, {134'417, &roundEdges},
      {mib - 1, &fewRoundEdges}, {mib, &fewRoundEdges},      {mib + 1, &fewRoundEdges},   {4 * mib + 1, &fewest},
      {16 * mib - 1, &fewest},   {16 * mib, &fewest}};
  for (const auto& [length, sizes] : table) {
    const auto folder = dir / std::to_string(length);
    const std::size_t most = sizes->back();
    std::vector<std::filesystem::path> copies;
    std::vector<std::filesystem::path> others;
    for (std::size_t k = 0; k < most; ++k) {
      copies.push_back(folder / ("copy-" + std::to_string(k)));
      writeSpread(copies.back(), length, 0);
      others.push_back(folder / ("other-" + std::to_string(k)));
      writeSpread(others.back(), length, static_cast<char>(k + 1));
    }
    for (const std::size_t n : *sizes) {
      LengthClass allCopies;
      allCopies.length = length;
      for (std::size_t k = 0; k < n; ++k) allCopies.files.push_back(copies[k]);
      LengthClass copiesAtTheEnds;
      copiesAtTheEnds.length = length;
      copiesAtTheEnds.files.push_back(copies[0]);
      for (std::size_t k = 0; k + 2 < n; ++k) copiesAtTheEnds.files.push_back(others[k]);
      copiesAtTheEnds.files.push_back(copies[1]);
      for (const bool atTheEnds : {false, true}) {
        if (atTheEnds && n == 2) continue;  // the same two copies
        const std::vector<LengthClass> classes{atTheEnds ? copiesAtTheEnds : allCopies};
        const auto hash = [&](const auto& search) {
          return run([&](const auto& onProgress, auto stop) { return search.hashClasses(classes, 100, onProgress, stop); });
        };
        const Outcome expected = hash(finder);
        ASSERT_EQ(expected.groups.size(), 1u);
        ASSERT_EQ(expected.groups[0].size(), atTheEnds ? 2 : n);
        EXPECT_EQ(hash(hasher), expected)
            << n << " files of " << length << " bytes, " << (atTheEnds ? "copies at the ends" : "all copies");
      }
    }
  }
}

// Whether a file whose path starts with `prefix` is open in this process.
bool anyOpen(const std::string& prefix) {
  for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) {
    std::error_code error;
    if (std::filesystem::read_symlink(entry.path(), error).string().starts_with(prefix)) return true;
  }
  return false;
}

// Two equal files that take many minutes to read behind a class of two small copies. A search
// that ends early (its group limit reached, or cancelled before or while a class is read) returns
// at once, and no file it no longer needs is still read: neither by its workers nor by the
// background hashes of very large files heard of while sizing. Each case runs in a child with a
// deadline, since a search that waits for those reads hangs there.
TEST(ParallelDuplicateHasherEnd, ASearchEndedEarlyAbandonsEveryReadItNoLongerNeeds) {
  TempDir dir;
  morvantide::testing::HookFileSystem fs;
  const std::int64_t endless = std::int64_t{1} << 40;
  LengthClass copies;
  copies.length = 3;
  LengthClass slow;
  slow.length = endless;
  for (const char* name : {"copy-1", "copy-2"}) {
    writeFile(dir / name, "abc");
    copies.files.push_back(dir / name);
  }
  for (const char* name : {"endless-1", "endless-2"}) {
    writeFile(dir / name, "");
    std::filesystem::resize_file(dir / name, static_cast<std::uintmax_t>(endless));
    slow.files.push_back(dir / name);
  }
  const std::string slowPrefix = (dir / "endless").string();

  enum class Ending { groupLimit, cancelledBefore, cancelledWhileRead };
  for (const Ending ending : {Ending::groupLimit, Ending::cancelledBefore, Ending::cancelledWhileRead}) {
    const auto search = [&] {
      ::alarm(10);
      std::stop_source stop;
      ParallelDuplicateHasher hasher(fs, 2);
      std::vector<LengthClass> classes{copies, slow};
      std::size_t expectedGroups = 0;
      std::atomic<int> opens = 0;
      std::latch opened(2);
      if (ending == Ending::cancelledWhileRead) {
        // Cancelled from elsewhere once a worker opens a slow file; no hash was made early.
        classes = {slow};
        fs.onOpen = [&](const std::filesystem::path&) { stop.request_stop(); };
      } else {
        fs.onOpen = [&](const std::filesystem::path&) {
          if (++opens <= 2) opened.count_down();
        };
        for (const auto& file : slow.files) hasher.fileListed(file, endless);
        opened.wait();  // both are being hashed in the background
        if (ending == Ending::cancelledBefore) stop.request_stop();
        expectedGroups = ending == Ending::groupLimit ? 1 : 0;
      }
      const auto groups = hasher.hashClasses(classes, 1, nullptr, stop.get_token());
      std::_Exit(groups.size() == expectedGroups && !anyOpen(slowPrefix) ? 0 : 1);
    };
    EXPECT_EXIT(search(), ::testing::ExitedWithCode(0), "") << static_cast<int>(ending);
  }
}

// A stop callback runs on the thread that asks for the stop, which is the window's: asking only
// signals, and never waits for a thread that is reading the disk.
TEST(ParallelDuplicateHasherEnd, AskingTheSearchToStopReturnsAtOnceWhileABackgroundHashIsHeldInARead) {
  using namespace std::chrono_literals;
  TempDir dir;
  const auto home = platform::standardPath(dir / "home");
  // Ten equal very large files (sparse), hashed in the background while the walk goes on; the
  // tenth taken up makes a report from inside the hashing phase.
  std::vector<std::filesystem::path> files;
  for (int i = 0; i < 10; ++i) {
    files.push_back(home / "Movies" / ("huge-" + std::to_string(i)));
    writeFile(files.back(), "");
    std::filesystem::resize_file(files.back(), duplicate_search::hashEachFromLength + 1);
  }
  morvantide::testing::HookFileSystem fs;
  std::atomic<bool> firstOpen = true;
  std::latch held(1);
  std::latch release(1);
  fs.onOpen = [&](const std::filesystem::path& path) {
    if (path != files.front() || !firstOpen.exchange(false)) return;
    held.count_down();
    release.wait();  // the read of a slow disk
  };
  std::stop_source stop;
  std::atomic<bool> hashingReported = false;
  std::thread search([&] {
    (void)DuplicateFinder(fs, home, ScanStrategy::parallel)
        .findDuplicates(100, [&](const DuplicateScanProgress& p) {
          if (p.phase == DuplicateScanProgress::Phase::hashing) hashingReported = true;
        }, stop.get_token());
  });
  held.wait();
  while (!hashingReported) std::this_thread::sleep_for(1ms);

  std::atomic<bool> returned = false;
  std::thread asker([&] {
    stop.request_stop();
    returned = true;
  });
  for (auto waited = 0ms; !returned && waited < 5s; waited += 1ms) std::this_thread::sleep_for(1ms);
  const bool returnedWhileTheReadWasHeld = returned;
  release.count_down();
  asker.join();
  search.join();
  EXPECT_TRUE(returnedWhileTheReadWasHeld);
}

TEST(DigestOfFile, IsTheSameForEveryReadBufferSize) {
  TempDir dir;
  Sha256 hasher;
  std::vector<std::byte> small(1'000);
  std::vector<std::byte> page(4'096);
  for (std::size_t length : {0, 1, 4'095, 4'096, 4'097, 12'288, 100'003}) {
    writeFile(dir / "file", content(length, 'z'));
    auto file = platform::systemFileSystem().openRegularFile(dir / "file");
    ASSERT_TRUE(file.ok());
    const auto digest = duplicate_search::digestOfFile(hasher, *file, page);
    ASSERT_TRUE(digest.has_value());
    EXPECT_EQ(Sha256::hex(*digest), DuplicateFinder::sha256(platform::systemFileSystem(), dir / "file", small))
        << length;
  }
  writeFile(dir / "abc", "abc");
  auto abc = platform::systemFileSystem().openRegularFile(dir / "abc");
  ASSERT_TRUE(abc.ok());
  EXPECT_EQ(Sha256::hex(*duplicate_search::digestOfFile(hasher, *abc, page)),
            "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
}

}  // namespace
}  // namespace morvantide::engine
