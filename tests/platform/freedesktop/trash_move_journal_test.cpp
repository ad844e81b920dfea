#include "platform/freedesktop/trash_move_journal.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>

#include "platform/paths.h"
#include "platform/testing/fake_environment.h"
#include "platform/testing/faulty_file_system.h"
#include "support/private_mount.h"
#include "support/temp_dir.h"

namespace morvantide::platform {
namespace {

namespace fs = std::filesystem;
using morvantide::testing::readFile;
using morvantide::testing::TempDir;
using morvantide::testing::writeFile;

constexpr std::string_view kContents = "[Trash Info]\nPath=/home/bob/a.log\nDeletionDate=2026-03-01T13:00:00\n";

class TrashMoveJournalTest : public ::testing::Test {
 protected:
  TempDir dir;
  fs::path home = standardPath(dir / "home");
  testing::FakeEnvironment env{home};
  fs::path trash = home / ".local/share/Trash";
  // The mount table the tests lay out; none at first, so the home Trash is the only one.
  fs::path mountInfo = dir / "mountinfo";
  std::string mountTable;
  TrashMoveJournal journal{systemFileSystem(), dir / "trash-moves"};

  int removeUnfinishedMoves(const FileSystem& fileSystem = systemFileSystem(),
                            const TrashMoveJournal::UnreadNote& unread = {}) const {
    return TrashMoveJournal(fileSystem, dir / "trash-moves")
        .removeUnfinishedMoves(TrashFolders(fileSystem, env, mountInfo), unread);
  }

  // Lists a file system mounted at `point`.
  void mount(const fs::path& point) {
    mountTable += "40 1 8:17 / " + point.string() + " rw,relatime - ext4 /dev/sdb1 rw\n";
    writeFile(mountInfo, mountTable);
  }

  // Notes moves in a child process that then ends without ending the note, as a killed run does.
  void leaveNote(const std::vector<TrashMoveJournal::Move>& moves) {
    const pid_t child = ::fork();
    if (child == 0) {
      auto note = journal.begin(moves);
      ::_exit(note ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  }
  void leaveNote(const fs::path& infoFile, const fs::path& original) {
    leaveNote({{infoFile, original, std::string(kContents)}});
  }

  std::size_t notes() const { return static_cast<std::size_t>(std::distance(fs::directory_iterator(dir / "trash-moves"), {})); }
};

TEST_F(TrashMoveJournalTest, ANoteLastsAsLongAsItsMoveAndKeepsTheCleanupAway) {
  writeFile(trash / "info/a.log.trashinfo", kContents);
  writeFile(dir / "a.log", "still in place");
  {
    const std::vector<TrashMoveJournal::Move> move{
        {trash / "info/a.log.trashinfo", dir / "a.log", std::string(kContents)}};
    auto note = journal.begin(move);
    ASSERT_TRUE(note);
    EXPECT_EQ(notes(), 1u);
    // A move under way looks exactly like one a kill cut short; its note's lock tells them apart.
    EXPECT_EQ(removeUnfinishedMoves(), 0);
    EXPECT_EQ(readFile(trash / "info/a.log.trashinfo"), kContents);
    EXPECT_EQ(notes(), 1u);
  }
  EXPECT_EQ(notes(), 0u);
}

TEST_F(TrashMoveJournalTest, TheCleanupRemovesOnlyAnInfoFileOfAMoveThatNeverHappened) {
  struct Case {
    const char* what;
    // Lays out what the killed run left, around the info file and the original it noted.
    std::function<void(const fs::path& infoFile, const fs::path& original)> leave;
    bool removed;
  };
  const std::vector<Case> cases{
      {"the entry never moved", [](const auto& info, const auto&) { writeFile(info, kContents); }, true},
      // Ours show only whole: these are another program's, in the middle of writing its own.
      {"an empty info file", [](const auto& info, const auto&) { writeFile(info, ""); }, false},
      {"the start of what was noted", [](const auto& info, const auto&) { writeFile(info, kContents.substr(0, 20)); },
       false},
      {"the info file holds more than was noted",
       [](const auto& info, const auto&) { writeFile(info, std::string(kContents) + "Path=/x\n"); }, false},
      {"the move was done", [&](const auto& info, const auto&) {
         writeFile(info, kContents);
         writeFile(trash / "files" / info.stem(), "moved");
       },
       false},
      {"the original is gone as well, removed by its application", [](const auto& info, const auto& original) {
         writeFile(info, kContents);
         fs::remove(original);
       },
       true},
      {"another user's info file that reads the same", [](const auto& info, const auto&) {
         writeFile(info, kContents);
         ASSERT_EQ(::chown(info.c_str(), 4321, 4321), 0);
       },
       false},
      {"another program has written this info file since",
       [](const auto& info, const auto&) { writeFile(info, "[Trash Info]\nPath=/home/bob/other\n"); }, false},
      {"the info file is a link to one that reads the same", [&](const auto& info, const auto&) {
         writeFile(dir / "elsewhere.trashinfo", kContents);
         fs::create_directories(info.parent_path());
         fs::create_symlink(dir / "elsewhere.trashinfo", info);
       },
       false},
      {"the info file was never written", [](const auto&, const auto&) {}, false},
  };
  for (std::size_t i = 0; i < cases.size(); ++i) {
    SCOPED_TRACE(cases[i].what);
    const auto infoFile = trash / "info" / ("item" + std::to_string(i) + ".trashinfo");
    const auto original = dir / ("item" + std::to_string(i));
    writeFile(original, "still in place");
    leaveNote(infoFile, original);
    cases[i].leave(infoFile, original);
    const bool written = fs::is_symlink(infoFile) || fs::exists(infoFile);
    const std::string before = written ? readFile(infoFile) : "";
    EXPECT_EQ(removeUnfinishedMoves(), cases[i].removed ? 1 : 0);
    if (cases[i].removed) {
      EXPECT_FALSE(fs::exists(infoFile));
    } else if (written) {
      EXPECT_TRUE(fs::is_symlink(infoFile) || fs::exists(infoFile));
      EXPECT_EQ(readFile(infoFile), before);
    }
    EXPECT_EQ(notes(), 0u);
  }
  // One note names the moves made together: the cleanup takes the info files of those that never
  // happened and keeps the others'.
  std::vector<TrashMoveJournal::Move> group;
  for (const char* name : {"done", "undone one", "undone%two"}) {
    const auto original = dir / name;
    const auto infoFile = trash / "info" / (std::string(name) + ".trashinfo");
    writeFile(infoFile, kContents);
    writeFile(std::string(name) == "done" ? trash / "files" / name : original, "entry");
    group.push_back({infoFile, original, std::string(kContents)});
  }
  leaveNote(group);
  EXPECT_EQ(removeUnfinishedMoves(), 2);
  EXPECT_TRUE(fs::exists(trash / "info/done.trashinfo"));
  EXPECT_FALSE(fs::exists(trash / "info/undone one.trashinfo"));
  EXPECT_FALSE(fs::exists(trash / "info/undone%two.trashinfo"));

  // A note only ever names an info file of a Trash: NAME.trashinfo in an info/ folder.
  writeFile(dir / "notes.txt", kContents);
  writeFile(dir / "original", "in place");
  leaveNote(dir / "notes.txt", dir / "original");
  EXPECT_EQ(removeUnfinishedMoves(), 0);
  EXPECT_EQ(readFile(dir / "notes.txt"), kContents);
}

// A note is a file of the user's like any other: whatever it names, the cleanup removes only an
// info file of one of the user's Trashes, reached there without a link.
TEST_F(TrashMoveJournalTest, ANoteNamingAFileOutsideTheUsersTrashesRemovesNothing) {
  const auto report = home / "Documents/info/report.trashinfo";
  struct Case {
    const char* what;
    fs::path infoFile;
    std::string held;
    // Lays out the rest of the case around the file `report`.
    std::function<void()> layOut;
  };
  const std::vector<Case> cases{
      {"an empty file in a folder named info", report, "", [] {}},
      {"a file in a folder named info that reads as noted", report, std::string(kContents), [] {}},
      {"a path that climbs out of the Trash", trash / "info/../../../../Documents/info/report.trashinfo",
       std::string(kContents), [] {}},
      {"a Trash's shape at the top of no mount", dir / "usb/.Trash-0/info/report.trashinfo", std::string(kContents),
       [] {}},
      {"the home Trash's info/ a link", trash / "info/report.trashinfo", std::string(kContents),
       [&] {
         fs::create_directories(trash);
         fs::create_directory_symlink(report.parent_path(), trash / "info");
       }},
      {"the Trash at a mount's top a link", dir / "usb/.Trash-0/info/report.trashinfo", std::string(kContents),
       [&] {
         mount(dir / "usb");
         fs::create_directories(dir / "usb");
         fs::create_directory_symlink(home / "Documents", dir / "usb/.Trash-0");
       }},
      {"a Trash at a mount's top named for another user", dir / "usb/.Trash-4321/info/report.trashinfo",
       std::string(kContents), [&] { mount(dir / "usb"); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove_all(home);
    fs::remove_all(dir / "usb");
    fs::remove(mountInfo);
    mountTable.clear();
    writeFile(report, c.held);
    c.layOut();
    if (!fs::exists(c.infoFile)) writeFile(c.infoFile, c.held);
    writeFile(home / "report", "in place");
    leaveNote(c.infoFile, home / "report");

    EXPECT_EQ(removeUnfinishedMoves(), 0);
    EXPECT_EQ(readFile(report), c.held);
    EXPECT_EQ(readFile(c.infoFile), c.held);
    // Nothing in it is left to settle.
    EXPECT_EQ(notes(), 0u);
  }
}

// Both of the Trashes a disk may hold for the user: the one the administrator shares and the
// user's own.
TEST_F(TrashMoveJournalTest, TheCleanupReachesTheTrashAtAMountsTop) {
  mount(dir / "usb");
  fs::create_directories(dir / "usb/.Trash");
  fs::permissions(dir / "usb/.Trash", fs::perms::all | fs::perms::sticky_bit);
  for (const char* trashAtTop : {".Trash/0", ".Trash-0"}) {
    SCOPED_TRACE(trashAtTop);
    const auto infoFile = dir / "usb" / trashAtTop / "info/a.log.trashinfo";
    writeFile(infoFile, kContents);
    writeFile(dir / "usb/a.log", "still in place");
    leaveNote(infoFile, dir / "usb/a.log");
    EXPECT_EQ(removeUnfinishedMoves(), 1);
    EXPECT_FALSE(fs::exists(infoFile));
    EXPECT_TRUE(fs::exists(dir / "usb" / trashAtTop / "files"));
  }
}

// A disk mounted at two places shows its Trash at the top of each: a move noted through the
// second is tidied there, and its note does not go before.
TEST_F(TrashMoveJournalTest, TheCleanupReachesTheTrashOfADiskMountedTwiceThroughEitherPlace) {
  fs::create_directories(dir / "usb");
  const morvantide::testing::PrivateBindMount again(dir / "usb", dir / "again");
  if (!again.error().empty()) GTEST_SKIP() << again.error();
  mount(dir / "usb");
  mount(dir / "again");
  fs::create_directories(dir / "usb/.Trash-0/files");
  const auto infoFile = dir / "again/.Trash-0/info/a.log.trashinfo";
  writeFile(infoFile, kContents);
  writeFile(dir / "again/a.log", "still in place");
  leaveNote(infoFile, dir / "again/a.log");
  EXPECT_EQ(removeUnfinishedMoves(), 1);
  EXPECT_FALSE(fs::exists(infoFile));
  EXPECT_EQ(notes(), 0u);
}

TEST_F(TrashMoveJournalTest, ANoteThatCannotBeReadStaysUntilItCanBe) {
  const auto infoFile = trash / "info/a.log.trashinfo";
  writeFile(infoFile, kContents);
  writeFile(home / "a.log", "still in place");
  leaveNote(infoFile, home / "a.log");
  const auto note = fs::directory_iterator(dir / "trash-moves")->path();

  testing::FaultyFileSystem faulty;
  faulty.fail(testing::FsOperation::open, note, EIO);
  std::vector<std::pair<fs::path, int>> told;
  const auto unread = [&](const fs::path& file, const Error& why) { told.emplace_back(file, why.code); };
  EXPECT_EQ(removeUnfinishedMoves(faulty, unread), 0);
  EXPECT_EQ(told, (std::vector<std::pair<fs::path, int>>{{note, EIO}}));
  EXPECT_TRUE(fs::exists(note));
  EXPECT_TRUE(fs::exists(infoFile));

  told.clear();
  EXPECT_EQ(removeUnfinishedMoves(systemFileSystem(), unread), 1);
  EXPECT_TRUE(told.empty());
  EXPECT_FALSE(fs::exists(infoFile));
  EXPECT_EQ(notes(), 0u);
}

TEST_F(TrashMoveJournalTest, ANoteStaysForTheInfoFilesItCannotSettleYetAndForThemAlone) {
  const auto done = trash / "info/done.trashinfo";
  const auto stuck = trash / "info/stuck.trashinfo";
  // On a disk that is not mounted at this start: its Trash is not there at all.
  const auto unmounted = dir / "usb/.Trash-0/info/away.trashinfo";
  fs::create_directories(dir / "usb");
  for (const auto& info : {done, stuck}) writeFile(info, kContents);
  leaveNote({{done, dir / "done", std::string(kContents)},
             {stuck, dir / "stuck", std::string(kContents)},
             {unmounted, dir / "usb/away", std::string(kContents)}});

  testing::FaultyFileSystem faulty;
  faulty.fail(testing::FsOperation::remove, stuck, EIO);
  EXPECT_EQ(removeUnfinishedMoves(faulty), 1);
  EXPECT_FALSE(fs::exists(done));
  EXPECT_TRUE(fs::exists(stuck));
  EXPECT_EQ(notes(), 1u);

  // By the next start another program is trashing something under the name that was settled,
  // its info file made and not yet written; the disk is back.
  writeFile(done, "");
  mount(dir / "usb");
  writeFile(unmounted, kContents);
  EXPECT_EQ(removeUnfinishedMoves(), 2);
  EXPECT_FALSE(fs::exists(stuck));
  EXPECT_FALSE(fs::exists(unmounted));
  EXPECT_TRUE(fs::exists(done));
  EXPECT_EQ(notes(), 0u);
}

}  // namespace
}  // namespace morvantide::platform
