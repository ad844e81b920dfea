#include "platform/freedesktop/freedesktop_trash.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <cstdio>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <unistd.h>

#include "platform/testing/fake_environment.h"
#include "platform/testing/faulty_file_system.h"
#include "support/change_since_listed.h"
#include "support/private_mount.h"
#include "support/temp_dir.h"

namespace morvantide::platform {
namespace {

using morvantide::testing::makeSymlink;
using morvantide::testing::readFile;
using morvantide::testing::TempDir;
using morvantide::testing::writeFile;
using platform::testing::FakeEnvironment;
using platform::testing::FaultyFileSystem;
using platform::testing::FsOperation;

class TrashTest : public ::testing::Test {
 protected:
  TempDir dir;
  FakeEnvironment env{dir / "home"};
  FaultyFileSystem fs;
  FreedesktopTrash trash{fs, env};
  std::filesystem::path files = dir / "home/.local/share/Trash/files";
  std::filesystem::path info = dir / "home/.local/share/Trash/info";

  std::size_t infoCount() const {
    if (!std::filesystem::exists(info)) return 0;
    return static_cast<std::size_t>(std::distance(std::filesystem::directory_iterator(info), {}));
  }
};

TEST_F(TrashTest, MovesAFileAndDescribesItInItsInfoFile) {
  const auto original = dir / "home/Library/Caches/my report%.txt";
  writeFile(original, "data");
  auto moved = trash.moveToTrash(original);
  ASSERT_TRUE(moved) << moved.error().message;
  EXPECT_EQ(*moved, files / "my report%.txt");
  EXPECT_FALSE(std::filesystem::exists(original));
  EXPECT_EQ(readFile(*moved), "data");
  // 2026-03-01 12:00 UTC is 13:00 in Europe/Berlin, the zone the tests run in.
  EXPECT_EQ(readFile(info / "my report%.txt.trashinfo"),
            "[Trash Info]\nPath=" + (dir / "home/Library/Caches/my%20report%25.txt").string() +
                "\nDeletionDate=2026-03-01T13:00:00\n");
}

TEST_F(TrashTest, ASecondItemOfTheSameNameGetsAnotherNameAndTheFirstIsUntouched) {
  writeFile(dir / "a/x.log", "first");
  writeFile(dir / "b/x.log", "second");
  writeFile(dir / "c/x.log", "third");
  ASSERT_EQ(*trash.moveToTrash(dir / "a/x.log"), files / "x.log");
  ASSERT_EQ(*trash.moveToTrash(dir / "b/x.log"), files / "x.log.2");
  // An entry left in files/ without its info file still keeps its name.
  writeFile(files / "x.log.3", "orphan");
  ASSERT_EQ(*trash.moveToTrash(dir / "c/x.log"), files / "x.log.4");
  EXPECT_EQ(readFile(files / "x.log"), "first");
  EXPECT_EQ(readFile(files / "x.log.2"), "second");
  EXPECT_EQ(readFile(files / "x.log.3"), "orphan");
  EXPECT_EQ(readFile(files / "x.log.4"), "third");
  EXPECT_EQ(infoCount(), 3u);
}

TEST_F(TrashTest, MovesFoldersAndLinksAsThemselves) {
  writeFile(dir / "target/keep.txt", "keep");
  writeFile(dir / "folder/inner/f", "f");
  morvantide::testing::makeSymlink(dir / "target", dir / "link");
  ASSERT_TRUE(trash.moveToTrash(dir / "folder"));
  ASSERT_TRUE(trash.moveToTrash(dir / "link"));
  EXPECT_EQ(readFile(files / "folder/inner/f"), "f");
  EXPECT_TRUE(std::filesystem::is_symlink(files / "link"));
  EXPECT_EQ(readFile(dir / "target/keep.txt"), "keep");
}

TEST_F(TrashTest, AFailedMoveLeavesTheItemAndNoInfoFile) {
  EXPECT_FALSE(trash.moveToTrash(dir / "missing"));
  EXPECT_EQ(infoCount(), 0u);

  writeFile(dir / "busy", "x");
  fs.fail(FsOperation::move, dir / "busy", EBUSY);
  auto moved = trash.moveToTrash(dir / "busy");
  ASSERT_FALSE(moved);
  EXPECT_EQ(moved.error().code, EBUSY);
  EXPECT_TRUE(std::filesystem::exists(dir / "busy"));
  EXPECT_EQ(infoCount(), 0u);

  // The Trash itself and what is already in it are never moved into the Trash.
  writeFile(files / "old", "x");
  EXPECT_FALSE(trash.moveToTrash(files / "old"));
  EXPECT_FALSE(trash.moveToTrash(dir / "home/.local/share/Trash"));
  EXPECT_FALSE(trash.moveToTrash(dir / "home"));
  EXPECT_TRUE(std::filesystem::exists(files / "old"));
}

// Each case mounts a file system of its own, lays out its top folder and moves a file from it. A
// disk is as the machine or the user that wrote it left it: its Trash's folders may be links, or
// others', or open to others' writes.
TEST_F(TrashTest, AnEntryOnAnotherFileSystemGoesToTheTrashAtItsTopFolder) {
  struct Case {
    const char* what;
    // Lays out the top folder before the move.
    std::function<void(const std::filesystem::path& disk)> prepare;
    // Where the Trash is expected, relative to the top folder; empty when the move must fail.
    std::string trash;
    // What a failure says.
    std::string why = {};
  };
  using std::filesystem::perms;
  const auto folder = [](const std::filesystem::path& path, perms perms, uid_t owner = 0) {
    std::filesystem::create_directories(path);
    std::filesystem::permissions(path, perms);
    ASSERT_EQ(::lchown(path.c_str(), owner, 0), 0);
  };
  const auto sharedTrash = [&](const std::filesystem::path& disk, perms perms, uid_t owner) {
    folder(disk / ".Trash", perms, owner);
  };
  const perms sticky = perms::all | perms::sticky_bit;
  const std::vector<Case> cases{
      {"nothing there yet: a Trash of the user's own is made", [](const auto&) {}, ".Trash-0"},
      {"the administrator's shared Trash", [&](const auto& disk) { sharedTrash(disk, sticky, 0); }, ".Trash/0"},
      {"a shared Trash without the sticky bit is passed over",
       [&](const auto& disk) { sharedTrash(disk, perms::all, 0); }, ".Trash-0"},
      {"a shared Trash of another user is passed over", [&](const auto& disk) { sharedTrash(disk, sticky, 1234); },
       ".Trash-0"},
      {"a shared Trash that is a link is passed over",
       [&](const auto& disk) {
         sharedTrash(disk, sticky, 0);
         std::filesystem::rename(disk / ".Trash", disk / "real");
         makeSymlink(disk / "real", disk / ".Trash");
       },
       ".Trash-0"},
      {"the user's folder in the shared Trash is a link: the user's own Trash instead",
       [&](const auto& disk) {
         sharedTrash(disk, sticky, 0);
         std::filesystem::create_directory(disk / "elsewhere");
         makeSymlink(disk / "elsewhere", disk / ".Trash/0");
       },
       ".Trash-0"},
      {"the user's own Trash is a link", [](const auto& disk) {
         std::filesystem::create_directory(disk / "elsewhere");
         makeSymlink(disk / "elsewhere", disk / ".Trash-0");
       },
       ""},
      {"the user's own Trash belongs to another user", [](const auto& disk) {
         std::filesystem::create_directory(disk / ".Trash-0");
         ASSERT_EQ(::lchown((disk / ".Trash-0").c_str(), 1234, 0), 0);
       },
       "", "belongs to user 1234"},
      {"the user's own Trash that anyone may write in is narrowed",
       [&](const auto& disk) { folder(disk / ".Trash-0", perms::all); }, ".Trash-0"},
      {"its files/ and info/ that anyone may write in are narrowed",
       [&](const auto& disk) {
         folder(disk / ".Trash-0", perms::owner_all);
         folder(disk / ".Trash-0/files", perms::all);
         folder(disk / ".Trash-0/info", perms::all | perms::sticky_bit);
       },
       ".Trash-0"},
      {"the user's folder in the shared Trash that its group may write in is narrowed",
       [&](const auto& disk) {
         sharedTrash(disk, sticky, 0);
         folder(disk / ".Trash/0", perms::owner_all | perms::group_all);
       },
       ".Trash/0"},
      {"files/ of another user", [&](const auto& disk) { folder(disk / ".Trash-0/files", perms::owner_all, 1234); },
       "", "belongs to user 1234"},
      {"info/ of another user", [&](const auto& disk) { folder(disk / ".Trash-0/info", perms::owner_all, 1234); },
       "", "belongs to user 1234"},
      {"info/ a link to a folder of the user's",
       [&](const auto& disk) {
         folder(disk / ".Trash-0", perms::owner_all);
         folder(disk / "elsewhere", perms::owner_all);
         makeSymlink(disk / "elsewhere", disk / ".Trash-0/info");
       },
       "", "symbolic links"},
      {"files/ of another user in the shared Trash: the user's own Trash instead",
       [&](const auto& disk) {
         sharedTrash(disk, sticky, 0);
         folder(disk / ".Trash/0/files", perms::owner_all, 1234);
       },
       ".Trash-0"},
  };
  // Every entry on the disk, links not followed.
  const auto entriesOn = [](const std::filesystem::path& disk) {
    std::set<std::filesystem::path> entries;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(disk)) entries.insert(entry.path());
    return entries;
  };
  for (std::size_t i = 0; i < cases.size(); ++i) {
    const auto& c = cases[i];
    SCOPED_TRACE(c.what);
    const auto disk = dir / ("disk" + std::to_string(i));
    morvantide::testing::PrivateTmpfs mounted(disk);
    if (!mounted.error().empty()) GTEST_SKIP() << "a test file system cannot be mounted here: " << mounted.error();
    c.prepare(disk);
    const auto original = disk / "Videos/film one.mkv";
    writeFile(original, "film");
    const auto before = entriesOn(disk);
    auto moved = trash.moveToTrash(original);
    if (c.trash.empty()) {
      ASSERT_FALSE(moved);
      EXPECT_NE(moved.error().message.find(c.why), std::string::npos) << moved.error().message;
      EXPECT_EQ(readFile(original), "film");
      // Nothing was made in the folders that may not be used, nor where a link leads.
      EXPECT_EQ(entriesOn(disk), before);
      continue;
    }
    ASSERT_TRUE(moved) << moved.error().message;
    const auto trashFolder = disk / c.trash;
    EXPECT_EQ(*moved, trashFolder / "files/film one.mkv");
    EXPECT_EQ(readFile(*moved), "film");
    EXPECT_FALSE(std::filesystem::exists(original));
    for (const auto& made : {trashFolder, trashFolder / "files", trashFolder / "info"}) {
      EXPECT_EQ(std::filesystem::symlink_status(made).permissions(), perms::owner_all) << made;
    }
    // The Path is taken from the top folder, so it holds wherever the disk is mounted next.
    EXPECT_EQ(readFile(trashFolder / "info/film one.mkv.trashinfo"),
              "[Trash Info]\nPath=Videos/film%20one.mkv\nDeletionDate=2026-03-01T13:00:00\n");
    EXPECT_FALSE(std::filesystem::exists(files));
  }
}

// The home Trash is held to the same rules.
TEST_F(TrashTest, TheHomeTrashsFoldersThatOthersMayWriteInAreNarrowed) {
  using std::filesystem::perms;
  std::filesystem::create_directories(files);
  std::filesystem::create_directories(info);
  std::filesystem::permissions(files, perms::all);
  std::filesystem::permissions(info, perms::owner_all | perms::others_write | perms::others_exec);
  writeFile(dir / "a.log", "log");
  ASSERT_TRUE(trash.moveToTrash(dir / "a.log"));
  EXPECT_EQ(std::filesystem::status(files).permissions(), perms::owner_all);
  EXPECT_EQ(std::filesystem::status(info).permissions(), perms::owner_all);
}

// What a batch told of each of its entries, by their place in it.
std::map<std::size_t, Result<std::filesystem::path>> moveEach(Trash& trash, const std::vector<ShownEntry>& entries) {
  std::map<std::size_t, Result<std::filesystem::path>> told;
  trash.moveEachToTrash(entries, [&](std::size_t index, const Result<std::filesystem::path>& moved) {
    EXPECT_EQ(index, told.size()) << "told out of order";
    told.emplace(index, moved);
  });
  EXPECT_EQ(told.size(), entries.size());
  return told;
}

TEST_F(TrashTest, ABatchMovesEachEntryAsOneByOneAndTellsOfEachInOrder) {
  writeFile(dir / "a/x.log", "first");
  writeFile(dir / "b/x.log", "second");
  writeFile(dir / "folder/inner/f", "f");
  const auto modified = std::chrono::system_clock::now() - std::chrono::hours(1);
  writeFile(dir / "changed", "before");
  morvantide::testing::setModificationTime(dir / "changed", modified);
  writeFile(dir / "gone", "x");
  // A name that is no UTF-8 (Latin-1) and a FIFO go as themselves: nothing reads the pipe.
  writeFile(dir / "caf\xE9.log", "latin");
  ASSERT_EQ(::mkfifo((dir / "pipe").c_str(), 0600), 0);
  std::vector<ShownEntry> entries;
  for (const char* name :
       {"a/x.log", "b/x.log", "folder", "folder/inner/f", "changed", "gone", "a/x.log", "caf\xE9.log", "pipe"}) {
    entries.push_back(*entryAsItIsNow(fs, dir / name));
  }
  // Another file under its name, of its date.
  morvantide::testing::replaceFile(dir / "changed", "after", modified);
  std::filesystem::remove(dir / "gone");

  const auto told = moveEach(trash, entries);
  ASSERT_TRUE(told.at(0)) << told.at(0).error().message;
  ASSERT_TRUE(told.at(1)) << told.at(1).error().message;
  ASSERT_TRUE(told.at(2)) << told.at(2).error().message;
  EXPECT_EQ(*told.at(0), files / "x.log");
  EXPECT_EQ(*told.at(1), files / "x.log.2");
  EXPECT_EQ(*told.at(2), files / "folder");
  EXPECT_EQ(readFile(files / "x.log.2"), "second");
  // What lay in a folder of the batch went along with it, and stays there.
  EXPECT_EQ(told.at(3).error().code, ENOENT);
  EXPECT_EQ(readFile(files / "folder/inner/f"), "f");
  EXPECT_EQ(told.at(4).error().code, ESTALE);
  EXPECT_EQ(readFile(dir / "changed"), "after");
  EXPECT_EQ(told.at(5).error().code, ENOENT);
  // An entry named twice moves once.
  EXPECT_EQ(told.at(6).error().code, ENOENT);
  ASSERT_TRUE(told.at(7)) << told.at(7).error().message;
  EXPECT_EQ(readFile(files / "caf\xE9.log"), "latin");
  EXPECT_NE(readFile(info / "caf\xE9.log.trashinfo").find("caf%E9.log\n"), std::string::npos);
  ASSERT_TRUE(told.at(8)) << told.at(8).error().message;
  EXPECT_TRUE(std::filesystem::is_fifo(std::filesystem::symlink_status(files / "pipe")));
  EXPECT_EQ(infoCount(), 5u);
  EXPECT_NE(readFile(info / "folder.trashinfo").find("Path=" + (dir / "folder").string() + "\n"), std::string::npos);
}

// The order of a batch's steps is what keeps an entry from being in the Trash without its info
// file after a power cut: its info files reach the disk, then its entries move, then files/ is
// flushed. Flushes are per batch, not per entry.
TEST_F(TrashTest, ABatchFlushesItsInfoFilesTogetherBeforeAnyEntryMoves) {
  class Recording final : public testing::ForwardingFileSystem {
   public:
    mutable std::vector<std::string> steps;
    Status createLinkedFileIn(const FolderHandle& folder, const std::string& name, std::string_view contents,
                              std::uint32_t mode, Durability durability) const override {
      steps.push_back(durability == Durability::onDisk ? "write and flush" : "write");
      return ForwardingFileSystem::createLinkedFileIn(folder, name, contents, mode, durability);
    }
    Status flushFileSystemOf(const FolderHandle& folder) const override {
      steps.push_back("flush " + folder.path().filename().string());
      return ForwardingFileSystem::flushFileSystemOf(folder);
    }
    Status flushFolder(const FolderHandle& folder) const override {
      steps.push_back("flush " + folder.path().filename().string() + "/");
      return ForwardingFileSystem::flushFolder(folder);
    }
    Status moveNoReplaceIn(const FolderHandle& from, const std::string& name, const FileStatus& expected,
                           const FolderHandle& to, const std::string& newName) const override {
      steps.push_back("move");
      return ForwardingFileSystem::moveNoReplaceIn(from, name, expected, to, newName);
    }
  } recording;
  FreedesktopTrash batchTrash(recording, env);
  std::vector<ShownEntry> entries;
  for (int i = 0; i < 3; ++i) {
    writeFile(dir / ("cache/" + std::to_string(i)), "x");
    entries.push_back(*entryAsItIsNow(fs, dir / ("cache/" + std::to_string(i))));
  }
  for (const auto& [index, moved] : moveEach(batchTrash, entries)) EXPECT_TRUE(moved) << index;
  EXPECT_EQ(recording.steps, (std::vector<std::string>{"write", "write", "write", "flush info", "move", "move", "move",
                                                        "flush files/"}));

  // One entry alone has its own info file flushed, and that is its one flush.
  recording.steps.clear();
  writeFile(dir / "alone", "x");
  ASSERT_TRUE(batchTrash.moveToTrash(dir / "alone"));
  EXPECT_EQ(recording.steps, (std::vector<std::string>{"write and flush", "move"}));
}

// Time passes between reaching a batch's entries and moving them: one changed meanwhile stays.
TEST_F(TrashTest, AnEntryChangedWhileItsBatchIsUnderWayStaysWhereItIs) {
  class Changing final : public testing::ForwardingFileSystem {
   public:
    std::filesystem::path changed;
    Status flushFileSystemOf(const FolderHandle& folder) const override {
      morvantide::testing::setModificationTime(changed, std::chrono::system_clock::now() - std::chrono::hours(1));
      return ForwardingFileSystem::flushFileSystemOf(folder);
    }
  } changing;
  changing.changed = dir / "b";
  FreedesktopTrash batchTrash(changing, env);
  std::vector<ShownEntry> entries;
  for (const char* name : {"a", "b"}) {
    writeFile(dir / name, name);
    entries.push_back(*entryAsItIsNow(fs, dir / name));
  }
  const auto told = moveEach(batchTrash, entries);
  EXPECT_TRUE(told.at(0));
  ASSERT_FALSE(told.at(1));
  EXPECT_EQ(told.at(1).error().code, ESTALE);
  EXPECT_EQ(readFile(dir / "b"), "b");
  EXPECT_EQ(infoCount(), 1u);
}

// A disk mounted in two places (a folder of it bound elsewhere) has a Trash at the top of each,
// and no rename crosses from one mount to the other: each entry of a batch goes to the Trash of
// the mount it lies on, as it would alone.
TEST_F(TrashTest, ABatchMovesEachEntryToTheTrashOfTheMountItLiesOn) {
  const auto disk = dir / "disk";
  morvantide::testing::PrivateTmpfs mounted(disk);
  if (!mounted.error().empty()) GTEST_SKIP() << "a test file system cannot be mounted here: " << mounted.error();
  std::filesystem::create_directory(disk / "shared");
  const auto again = dir / "again";
  morvantide::testing::PrivateBindMount bound(disk / "shared", again);
  if (!bound.error().empty()) GTEST_SKIP() << "a folder cannot be bound here: " << bound.error();
  writeFile(disk / "one.log", "one");
  writeFile(again / "two.log", "two");
  writeFile(disk / "three.log", "three");
  std::vector<ShownEntry> entries;
  for (const auto& path : {disk / "one.log", again / "two.log", disk / "three.log"}) {
    entries.push_back(*entryAsItIsNow(fs, path));
  }
  const auto told = moveEach(trash, entries);
  for (const auto& [index, moved] : told) ASSERT_TRUE(moved) << index << ": " << moved.error().message;
  EXPECT_EQ(*told.at(0), disk / ".Trash-0/files/one.log");
  EXPECT_EQ(*told.at(1), again / ".Trash-0/files/two.log");
  EXPECT_EQ(*told.at(2), disk / ".Trash-0/files/three.log");
  EXPECT_EQ(readFile(again / ".Trash-0/files/two.log"), "two");
  EXPECT_NE(readFile(again / ".Trash-0/info/two.log.trashinfo").find("\nPath=two.log\n"), std::string::npos);
}

// A folder of the home's own disk bound elsewhere shares the home's device number, yet no rename
// crosses from that mount to the home Trash's: its entries go to the Trash at the bound folder's
// top, alone or in a batch behind an entry of the home, with the checks of any disk's Trash.
TEST_F(TrashTest, AnEntryOnASecondMountOfTheHomesDiskGoesToTheTrashAtThatMountsTop) {
  std::filesystem::create_directories(dir / "shared");
  const auto again = dir / "again";
  morvantide::testing::PrivateBindMount bound(dir / "shared", again);
  if (!bound.error().empty()) GTEST_SKIP() << "a folder cannot be bound here: " << bound.error();
  writeFile(again / "alone.log", "alone");
  writeFile(dir / "home/Library/Caches/home.log", "home");
  writeFile(again / "batched.log", "batched");

  auto alone = trash.moveToTrash(again / "alone.log");
  ASSERT_TRUE(alone) << alone.error().message;
  EXPECT_EQ(*alone, again / ".Trash-0/files/alone.log");
  EXPECT_EQ(readFile(again / ".Trash-0/info/alone.log.trashinfo"),
            "[Trash Info]\nPath=alone.log\nDeletionDate=2026-03-01T13:00:00\n");
  std::vector<ShownEntry> entries;
  for (const auto& path : {dir / "home/Library/Caches/home.log", again / "batched.log"}) {
    entries.push_back(*entryAsItIsNow(fs, path));
  }
  const auto told = moveEach(trash, entries);
  for (const auto& [index, moved] : told) ASSERT_TRUE(moved) << index << ": " << moved.error().message;
  EXPECT_EQ(*told.at(0), files / "home.log");
  EXPECT_EQ(*told.at(1), again / ".Trash-0/files/batched.log");
  EXPECT_EQ(readFile(again / ".Trash-0/files/batched.log"), "batched");

  // A Trash there that may not be used is not made up for by the home Trash: the entry stays.
  std::filesystem::remove_all(again / ".Trash-0");
  std::filesystem::create_directory(dir / "elsewhere");
  makeSymlink(dir / "elsewhere", again / ".Trash-0");
  writeFile(again / "stays.log", "stays");
  const auto refused = trash.moveToTrash(again / "stays.log");
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error().code, EXDEV);
  EXPECT_EQ(readFile(again / "stays.log"), "stays");
  EXPECT_FALSE(std::filesystem::exists(files / "stays.log"));
  EXPECT_TRUE(std::filesystem::is_empty(dir / "elsewhere"));
}

TEST_F(TrashTest, ABatchWhoseInfoFilesCannotReachTheDiskMovesNothingAndLeavesNoInfoFile) {
  std::vector<ShownEntry> entries;
  for (const char* name : {"a", "b"}) {
    writeFile(dir / name, "x");
    entries.push_back(*entryAsItIsNow(fs, dir / name));
  }
  fs.fail(FsOperation::sync, info, EIO);
  for (const auto& [index, moved] : moveEach(trash, entries)) {
    ASSERT_FALSE(moved) << index;
    EXPECT_EQ(moved.error().code, EIO);
  }
  EXPECT_TRUE(std::filesystem::exists(dir / "a"));
  EXPECT_TRUE(std::filesystem::exists(dir / "b"));
  EXPECT_EQ(infoCount(), 0u);
}

// A name may be 255 bytes long, and the info file adds ".trashinfo" to the Trash's name for the
// entry: that name is shortened where it must be, its extension kept and no character cut in two,
// while the info file keeps the whole original name.
TEST_F(TrashTest, ANameTooLongForItsInfoFileIsShortenedInTheTrashAndKeptWholeInTheInfoFile) {
  const std::string euro = "\xE2\x82\xAC";
  const struct {
    std::string name;
    int attempt;
    std::string expected;
  } cases[] = {
      {"report.pdf", 1, "report.pdf"},
      {"report.pdf", 3, "report.pdf.3"},
      {std::string(245, 'a'), 1, std::string(245, 'a')},
      {std::string(246, 'a'), 1, std::string(245, 'a')},
      {std::string(250, 'a') + ".tmp", 1, std::string(241, 'a') + ".tmp"},
      {std::string(250, 'a') + ".tmp", 12, std::string(238, 'a') + ".tmp.12"},
      // An extension longer than an extension is cut with the rest.
      {std::string(200, 'a') + "." + std::string(54, 'b'), 1, std::string(200, 'a') + "." + std::string(44, 'b')},
      // 244 bytes of ASCII then a three-byte character: the character goes whole.
      {std::string(244, 'a') + euro + "x", 1, std::string(244, 'a')},
      // Bytes that are not UTF-8 are cut where the length says.
      {std::string(250, '\xE9'), 1, std::string(245, '\xE9')},
  };
  for (const auto& c : cases) {
    const auto name = FreedesktopTrash::trashName(c.name, c.attempt);
    EXPECT_EQ(name, c.expected) << c.name.size() << " bytes, attempt " << c.attempt;
    EXPECT_LE(name.size() + std::string(".trashinfo").size(), 255u);
  }

  const auto original = dir / "home/.cache/app" / (std::string(251, 'c') + ".bin");
  writeFile(original, "cached");
  const auto moved = trash.moveToTrash(original);
  ASSERT_TRUE(moved) << moved.error().message;
  EXPECT_EQ(moved->filename(), std::string(241, 'c') + ".bin");
  EXPECT_EQ(readFile(*moved), "cached");
  EXPECT_NE(readFile(info / (moved->filename().string() + ".trashinfo")).find("Path=" + original.string() + "\n"),
            std::string::npos);
}

TEST_F(TrashTest, TrashCliListsWhatWeTrashed) {
  const auto original = dir / "home/Downloads/old file.zip";
  writeFile(original, "zip");
  ASSERT_TRUE(trash.moveToTrash(original));
  // A name as long as a name may be, which the Trash keeps under a shorter one.
  const auto longest = dir / "home/.cache/app" / std::string(255, 'l');
  writeFile(longest, "cached");
  ASSERT_TRUE(trash.moveToTrash(longest));
  const auto output = morvantide::testing::trashListOutput(dir / "home", dir / "home/.local/share");
  if (!output) GTEST_SKIP() << "trash-cli is not installed";
  EXPECT_NE(output->find("2026-03-01 13:00:00 " + original.string()), std::string::npos) << *output;
  EXPECT_NE(output->find("2026-03-01 13:00:00 " + longest.string()), std::string::npos) << *output;
}

}  // namespace
}  // namespace morvantide::platform
