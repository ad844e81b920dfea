#include "engine/storage/file_shredder.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <functional>
#include <optional>
#include <string>
#include <utility>

#include "platform/testing/faulty_file_system.h"
#include "support/hook_file_system.h"
#include "support/private_mount.h"
#include "support/temp_dir.h"

namespace morvantide::engine {
namespace {

using morvantide::testing::HookFileSystem;
using morvantide::testing::makeDirectory;
using morvantide::testing::makeSymlink;
using morvantide::testing::readFile;
using morvantide::testing::TempDir;
using morvantide::testing::writeFile;
using morvantide::testing::writeFileOfSize;
using platform::testing::FaultyFileSystem;
using platform::testing::FsOperation;
using Paths = std::vector<std::filesystem::path>;

constexpr std::size_t kChunk = 4096;

// The system's random bytes, with every request kept in order; `onRequest` runs before each one
// is filled, with the number of requests before it, and may refuse it.
struct RecordingRandom {
  std::vector<std::string> handedOut;
  std::size_t requests = 0;
  std::function<bool(std::size_t)> onRequest;

  FileShredder::RandomSource source() {
    return [this](std::span<std::byte> buffer) {
      if (onRequest && !onRequest(requests++)) return false;
      if (!FileShredder::systemRandomBytes(buffer)) return false;
      handedOut.emplace_back(reinterpret_cast<const char*>(buffer.data()), buffer.size());
      return true;
    };
  }
};

class FileShredderTest : public ::testing::Test {
 protected:
  TempDir dir;
  FaultyFileSystem fs;
  RecordingRandom random;
  FileShredder shredder{fs, random.source(), kChunk};

  std::vector<std::string> leftInDir() const {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(dir.path())) {
      names.push_back(entry.path().lexically_relative(dir.path()).string());
    }
    std::sort(names.begin(), names.end());
    return names;
  }
};

TEST_F(FileShredderTest, WritesThreePassesOfFreshRandomBytesOverTheWholeFileEachFlushedBeforeTheNext) {
  // Larger than a chunk and not a multiple of it; the removal fails so that the last pass can be
  // read back.
  const auto file = dir / "secret.bin";
  constexpr std::size_t size = 2 * kChunk + 1808;
  writeFileOfSize(file, size, 's');
  fs.fail(FsOperation::remove, file, EBUSY);

  std::string expected(size, 's');
  // Puts chunk `index` where its pass wrote it.
  const auto apply = [&](std::size_t index) {
    const std::string& bytes = random.handedOut[index];
    expected.replace((index % 3) * kChunk, bytes.size(), bytes);
  };
  random.onRequest = [&](std::size_t index) {
    // Every chunk before this one is on the file, and each pass was flushed before the next began.
    if (index > 0) apply(index - 1);
    EXPECT_EQ(readFile(file), expected) << "request " << index;
    EXPECT_EQ(fs.calls(FsOperation::sync, file), static_cast<int>(index / 3)) << "request " << index;
    return true;
  };

  EXPECT_EQ(shredder.shred({file}), Paths{file});
  ASSERT_EQ(random.handedOut.size(), 9u);
  apply(8);
  EXPECT_EQ(readFile(file), expected);

  std::vector<std::size_t> sizes;
  for (const auto& bytes : random.handedOut) sizes.push_back(bytes.size());
  EXPECT_EQ(sizes, (std::vector<std::size_t>{kChunk, kChunk, 1808, kChunk, kChunk, 1808, kChunk, kChunk, 1808}));
  EXPECT_EQ(fs.calls(FsOperation::write, file), 9);
  EXPECT_EQ(fs.calls(FsOperation::sync, file), 3);
  const std::string pass[3] = {random.handedOut[0] + random.handedOut[1] + random.handedOut[2],
                               random.handedOut[3] + random.handedOut[4] + random.handedOut[5],
                               random.handedOut[6] + random.handedOut[7] + random.handedOut[8]};
  EXPECT_NE(pass[0], pass[1]);
  EXPECT_NE(pass[1], pass[2]);
  EXPECT_NE(pass[0], pass[2]);
  EXPECT_EQ(pass[2], expected);
}

TEST_F(FileShredderTest, RemovesEveryRegularFileOutrightAndWritesNothingIntoAnEmptyOne) {
  struct Case {
    const char* name;
    std::size_t size;
    int writes;
  };
  const Case cases[] = {{"empty", 0, 0}, {"one byte", 1, 3}, {"one chunk", kChunk, 3}, {"chunk and a byte", kChunk + 1, 6}};
  Paths files;
  for (const auto& c : cases) {
    files.push_back(dir / "Documents" / c.name);
    writeFileOfSize(files.back(), static_cast<std::int64_t>(c.size));
  }
  // The system's random source, as the application uses it.
  FileShredder systemShredder(fs, {}, kChunk);
  EXPECT_TRUE(systemShredder.shred(files).empty());
  for (std::size_t i = 0; i < files.size(); ++i) {
    SCOPED_TRACE(cases[i].name);
    EXPECT_EQ(fs.calls(FsOperation::write, files[i]), cases[i].writes);
    EXPECT_EQ(fs.calls(FsOperation::openForWriting, files[i]), cases[i].size == 0 ? 0 : 1);
  }
  // Gone, not moved: nothing is left anywhere in the fixture, no Trash folder either.
  EXPECT_EQ(leftInDir(), std::vector<std::string>{"Documents"});
  EXPECT_TRUE(systemShredder.shred({}).empty());
}

TEST_F(FileShredderTest, RefusesEverythingButARegularFileWithOneNameAndTouchesNothing) {
  writeFile(dir / "target.txt", "the link's target");
  makeSymlink(dir / "target.txt", dir / "link");
  makeSymlink(dir / "nowhere", dir / "dangling");
  ASSERT_EQ(::mkfifo((dir / "fifo").c_str(), 0600), 0);
  writeFile(dir / "folder/inside.txt", "in a folder");
  writeFile(dir / "linked.txt", "two names");
  ASSERT_EQ(::link((dir / "linked.txt").c_str(), (dir / "other name.txt").c_str()), 0);
  const Paths refused{dir / "link", dir / "dangling", dir / "fifo", dir / "folder", dir / "linked.txt",
                      dir / "missing", dir / "target.txt/"};

  EXPECT_EQ(shredder.shred(refused), refused);
  EXPECT_TRUE(random.handedOut.empty());
  for (const auto& path : refused) EXPECT_EQ(fs.calls(FsOperation::remove, path), 0) << path;
  EXPECT_EQ(fs.calls(FsOperation::openForWriting, dir / "target.txt"), 0);
  EXPECT_EQ(readFile(dir / "target.txt"), "the link's target");
  EXPECT_EQ(readFile(dir / "folder/inside.txt"), "in a folder");
  EXPECT_EQ(readFile(dir / "linked.txt"), "two names");
  EXPECT_EQ(readFile(dir / "other name.txt"), "two names");
  EXPECT_EQ(leftInDir(), (std::vector<std::string>{"dangling", "fifo", "folder", "folder/inside.txt", "link",
                                                   "linked.txt", "other name.txt", "target.txt"}));
}

TEST_F(FileShredderTest, AFailureLeavesThatFileInPlaceAndTheOthersAreShredded) {
  // The first file takes requests 0-2; the second, of three chunks, takes 3-11.
  using Hook = std::function<bool(FaultyFileSystem&, const std::filesystem::path& second, std::size_t request)>;
  struct Case {
    const char* name;
    std::optional<FsOperation> failing;  // fails for the second file from the start
    Hook onRequest;                      // runs before each request for random bytes
    bool untouched;                      // the second file keeps its bytes
    int writes, syncs;                   // what reached the second file
  };
  const Case cases[] = {
      {"cannot open", FsOperation::openForWriting, {}, true, 0, 0},
      {"no random bytes", {}, [](auto&, const auto&, std::size_t i) { return i != 3; }, true, 0, 0},
      {"disk full in the second pass", {},
       [](auto& fs, const auto& second, std::size_t i) {
         if (i == 3 + 4) fs.fail(FsOperation::write, second, ENOSPC);
         return true;
       },
       false, 5, 1},
      {"flush fails", FsOperation::sync, {}, false, 3, 1},
      {"cannot remove", FsOperation::remove, {}, false, 9, 3},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir folder;
    FaultyFileSystem faulty;
    RecordingRandom recording;
    const Paths files{folder / "a", folder / "b", folder / "c"};
    writeFileOfSize(files[0], 100, 'a');
    writeFileOfSize(files[1], 3 * kChunk, 'b');
    writeFileOfSize(files[2], 100, 'c');
    if (c.failing) faulty.fail(*c.failing, files[1], EIO);
    if (c.onRequest) recording.onRequest = [&](std::size_t i) { return c.onRequest(faulty, files[1], i); };

    EXPECT_EQ(FileShredder(faulty, recording.source(), kChunk).shred(files), Paths{files[1]});
    EXPECT_FALSE(std::filesystem::exists(files[0]));
    EXPECT_FALSE(std::filesystem::exists(files[2]));
    ASSERT_EQ(std::filesystem::file_size(files[1]), 3 * kChunk);
    EXPECT_EQ(readFile(files[1]) == std::string(3 * kChunk, 'b'), c.untouched);
    EXPECT_EQ(faulty.calls(FsOperation::write, files[1]), c.writes);
    EXPECT_EQ(faulty.calls(FsOperation::sync, files[1]), c.syncs);
  }
}

// The file given lies in home/Documents; outside/Documents holds a file of the same name. A
// folder on the path is swapped for a link into outside (the folder itself moved aside with the
// file still in it) at a known step; the shredder acts on the file it checked or on nothing.
TEST(FileShredderRaceTest, AFolderOfThePathSwappedForALinkNeverLeadsItOutside) {
  enum class Step { beforeTheShred, beforeTheOverwrite, beforeTheRemoval };
  struct Case {
    const char* name;
    Step step;
    const char* swapped;  // relative to the fixture
    bool shredded;        // else refused, with the file given untouched
  };
  const Case cases[] = {
      {"a path through a folder link", Step::beforeTheShred, "home/Documents", false},
      {"a path through a link higher up", Step::beforeTheShred, "home", false},
      {"folder swapped before the overwrite", Step::beforeTheOverwrite, "home/Documents", true},
      {"folder swapped before the removal", Step::beforeTheRemoval, "home/Documents", true},
      {"ancestor swapped before the removal", Step::beforeTheRemoval, "home", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    const auto given = dir / "home/Documents/secret.txt";
    const auto outside = dir / "outside/Documents/secret.txt";
    writeFileOfSize(given, 3 * kChunk, 'g');
    writeFile(outside, "a file of the same name elsewhere");
    const auto swapped = dir / c.swapped;
    const auto movedAside = dir / (std::string(c.swapped) + " (moved)");
    const auto swap = [&] {
      std::filesystem::rename(swapped, movedAside);
      makeSymlink(dir / "outside" / std::filesystem::path(c.swapped).lexically_relative("home"), swapped);
    };
    // Where the file given lies once its folder is moved aside.
    const auto givenNow = movedAside / given.lexically_relative(swapped);

    HookFileSystem fs;
    bool swappedYet = false;
    const auto swapOnce = [&](const std::filesystem::path&) {
      if (!std::exchange(swappedYet, true)) swap();
    };
    if (c.step == Step::beforeTheShred) swapOnce({});
    if (c.step == Step::beforeTheOverwrite) fs.onOpenForWriting = swapOnce;
    if (c.step == Step::beforeTheRemoval) fs.onRemove = swapOnce;

    const Paths failed = FileShredder(fs, {}, kChunk).shred({given});
    EXPECT_TRUE(swappedYet);
    EXPECT_EQ(readFile(outside), "a file of the same name elsewhere");
    EXPECT_EQ(std::filesystem::exists(givenNow), !c.shredded);
    if (!c.shredded) {
      EXPECT_EQ(readFile(givenNow), std::string(3 * kChunk, 'g'));
    }
    EXPECT_EQ(failed, c.shredded ? Paths{} : Paths{given});
  }
}

// Another file renamed over the name after the check is neither overwritten nor removed, and
// the file given is not reported as shredded.
TEST(FileShredderRaceTest, ANameGivenToAnotherFileMeanwhileKeepsThatFile) {
  for (const bool beforeTheOverwrite : {true, false}) {
    SCOPED_TRACE(beforeTheOverwrite ? "before the overwrite" : "before the removal");
    TempDir dir;
    const auto given = dir / "Documents/secret.txt";
    writeFileOfSize(given, kChunk, 'g');
    writeFile(dir / "Documents/newer.txt", "the newer file");
    HookFileSystem fs;
    bool renamed = false;
    const auto renameOnce = [&](const std::filesystem::path&) {
      if (!std::exchange(renamed, true)) std::filesystem::rename(dir / "Documents/newer.txt", given);
    };
    (beforeTheOverwrite ? fs.onOpenForWriting : fs.onRemove) = renameOnce;

    EXPECT_EQ(FileShredder(fs, {}, kChunk).shred({given}), Paths{given});
    EXPECT_TRUE(renamed);
    EXPECT_EQ(readFile(given), "the newer file");
  }
}

// A bind mount shows another file under the name given: its bytes are another place's, like a
// file with a second name, and are never written over.
TEST(FileShredderMountTest, AFileShownOverTheOneGivenByABindMountIsRefusedAndKeepsItsBytes) {
  TempDir dir;
  writeFile(dir / "Documents/contract.pdf", "signed");
  writeFile(dir / "Downloads/draft.pdf", "draft");
  morvantide::testing::PrivateBindMount shown(dir / "Documents/contract.pdf", dir / "Downloads/draft.pdf");
  if (!shown.error().empty()) GTEST_SKIP() << shown.error();
  RecordingRandom random;

  EXPECT_EQ(FileShredder(platform::systemFileSystem(), random.source(), kChunk).shred({dir / "Downloads/draft.pdf"}),
            Paths{dir / "Downloads/draft.pdf"});
  EXPECT_TRUE(random.handedOut.empty());
  EXPECT_EQ(readFile(dir / "Documents/contract.pdf"), "signed");
}

}  // namespace
}  // namespace morvantide::engine
