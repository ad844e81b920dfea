#include "engine/cleaning/trash_browser.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include "platform/testing/fake_environment.h"
#include "platform/testing/faulty_file_system.h"
#include "platform/paths.h"
#include "platform/freedesktop/freedesktop_trash.h"
#include "support/private_mount.h"
#include "support/temp_dir.h"

namespace morvantide::engine {
namespace {

using morvantide::testing::allocatedSize;
using morvantide::testing::makeSymlink;
using morvantide::testing::readFile;
using morvantide::testing::TempDir;
using morvantide::testing::writeFile;
using morvantide::testing::writeFileOfSize;
using platform::FreedesktopTrash;
using platform::SystemTime;
using platform::testing::FakeEnvironment;
using platform::testing::FaultyFileSystem;
using platform::testing::FsOperation;
using Item = TrashBrowser::TrashedItem;
namespace fs = std::filesystem;

std::tm localTime(int year, int month, int day, int hour, int minute, int second = 0) {
  std::tm local{};
  local.tm_year = year - 1900;
  local.tm_mon = month - 1;
  local.tm_mday = day;
  local.tm_hour = hour;
  local.tm_min = minute;
  local.tm_sec = second;
  return local;
}

// Every test runs with TZ=Europe/Berlin, so local times and summer time are fixed.
class TrashBrowserTest : public ::testing::Test {
 protected:
  TempDir dir;
  fs::path home = dir / "home";
  FakeEnvironment env{home};
  FaultyFileSystem fileSystem;
  // The mount table the tests lay out; none at first, so the home Trash is the only one.
  fs::path mountInfo = dir / "mountinfo";
  TrashBrowser browser{fileSystem, env, mountInfo};
  fs::path trash = home / ".local/share/Trash";
  fs::path files = trash / "files";
  fs::path info = trash / "info";
  fs::path desktop = home / "Desktop";
  std::string mountTable;

  fs::path infoOf(const std::string& name) const { return info / (name + ".trashinfo"); }

  // An info file as the Trash mover writes it, for an entry deleted at local time `deleted`.
  void describe(const std::string& name, const std::tm& deleted) {
    writeFile(infoOf(name), FreedesktopTrash::infoFileContents(home / "Documents" / name, deleted));
  }

  // A file entry of the Trash with its info file.
  fs::path trashed(const std::string& name, std::string_view contents, const std::tm& deleted) {
    writeFile(files / name, contents);
    describe(name, deleted);
    return files / name;
  }

  // Adds a file system mounted at `point` to the mount table.
  void mount(const fs::path& point, std::string_view type = "ext4") {
    std::string escaped;
    for (const char c : point.string()) escaped += c == ' ' ? std::string("\\040") : std::string(1, c);
    mountTable += "40 1 8:17 / " + escaped + " rw,relatime - " + std::string(type) + " /dev/sdb1 rw\n";
    writeFile(mountInfo, mountTable);
  }

  // An entry `name` of the Trash at `trashRoot` whose info file's Path value is `pathValue`,
  // percent-encoded as the mover writes it.
  fs::path trashedIn(const fs::path& trashRoot, const std::string& name, const std::string& pathValue,
                     const std::tm& deleted) {
    writeFile(trashRoot / "files" / name, name);
    writeFile(trashRoot / "info" / (name + ".trashinfo"), FreedesktopTrash::infoFileContents(pathValue, deleted));
    return trashRoot / "files" / name;
  }

  // Entries of the Trash and around it, for the tests of what may be restored or deleted.
  void fillAroundTheTrash() {
    const std::tm deleted = localTime(2026, 2, 1, 8, 0);
    trashed("a.txt", "trashed", deleted);
    writeFile(files / "Folder/inner.txt", "inner");
    describe("Folder", deleted);
    writeFile(dir / "outside/secret.txt", "secret");
    makeSymlink(dir / "outside", files / "link");
    describe("link", deleted);
    writeFile(trash / "files-old/a.txt", "sibling");
    writeFile(trash / "files.a.txt", "sibling file");
    writeFile(home / "Documents/a.txt", "document");
    writeFile(dir / "home2/private.txt", "another user's");
  }

  // Paths of items made by hand that name no top-level entry of the Trash.
  std::vector<fs::path> notTopLevelEntries() const {
    return {
        files,                      // the whole Trash
        files / "",                 // the same with a trailing separator
        files / ".",
        trash,
        home,
        trash / "files-old/a.txt",  // a sibling whose name begins the same way
        trash / "files.a.txt",
        files / "../info/a.txt.trashinfo",
        home / "Documents/a.txt",
        dir / "home2/private.txt",                   // a sibling home beside this one
        files / "../../../../../home2/private.txt",  // out of the Trash by ".."
        files / "Folder/inner.txt",                  // below a top-level entry
        files / "link/secret.txt",                   // through a link out of the Trash
    };
  }
  // What a refusal of every one of them leaves in place.
  std::vector<fs::path> survivors() const {
    return {files / "a.txt",         files / "Folder/inner.txt", infoOf("a.txt"), infoOf("Folder"),
            trash / "files-old/a.txt", trash / "files.a.txt",   home / "Documents/a.txt",
            dir / "outside/secret.txt", dir / "home2/private.txt"};
  }

  std::optional<Item> find(const std::string& name) {
    for (auto& item : browser.items()) {
      if (item.name() == name) return item;
    }
    return std::nullopt;
  }
};

TEST_F(TrashBrowserTest, ListsTopLevelEntriesWithSizeAndDateByNameIgnoringCase) {
  const std::tm deleted = localTime(2026, 2, 10, 9, 30, 15);
  trashed("b.txt", "0123456789", deleted);
  writeFile(files / "A.txt", "12345");  // no info file: no date
  trashed("c.txt", "", deleted);
  writeFile(files / ".hidden", "secret");
  writeFileOfSize(files / "Folder/ten.bin", 10);
  writeFileOfSize(files / "Folder/.five", 5);
  writeFileOfSize(files / "Folder/sub/more.bin", 9000);
  describe("Folder", deleted);
  writeFileOfSize(dir / "outside/big.bin", 100'000);
  makeSymlink(dir / "outside", files / "link");

  const auto items = browser.items();
  std::vector<std::string> names;
  for (const auto& item : items) names.push_back(item.name());
  EXPECT_EQ(names, (std::vector<std::string>{"A.txt", "b.txt", "c.txt", "Folder", "link"}));

  const auto folderBytes = allocatedSize(files / "Folder/ten.bin") + allocatedSize(files / "Folder/.five") +
                           allocatedSize(files / "Folder/sub/more.bin");
  const auto expectedDate = env.fromLocalTime(deleted);
  EXPECT_EQ(items[0].sizeBytes, 5);
  EXPECT_EQ(items[0].dateTrashed, std::nullopt);
  EXPECT_EQ(items[1].url, files / "b.txt");
  EXPECT_EQ(items[1].sizeBytes, 10);
  EXPECT_EQ(items[1].dateTrashed, expectedDate);
  EXPECT_EQ(items[2].sizeBytes, 0);
  EXPECT_EQ(items[3].sizeBytes, folderBytes);
  EXPECT_EQ(items[3].dateTrashed, expectedDate);
  // A link is measured as the link, not by what it points to.
  EXPECT_EQ(items[4].sizeBytes, static_cast<std::int64_t>((dir / "outside").string().size()));
}

TEST_F(TrashBrowserTest, ListsEveryTrashItMayUseWithEachEntrysOriginalPlaceAndDate) {
  const std::tm deleted = localTime(2026, 2, 10, 9, 30);
  const auto disk = dir / "second disk";
  mount(disk);
  mount(disk);  // the same file system twice: its Trash is listed once
  trashedIn(disk / ".Trash-0", "film.mkv", "Videos/film.mkv", deleted);
  // The administrator's shared Trash, with the user's folder in it.
  mount(dir / "shared");
  fs::create_directories(dir / "shared/.Trash");
  fs::permissions(dir / "shared/.Trash", fs::perms::all | fs::perms::sticky_bit);
  trashedIn(dir / "shared/.Trash/0", "song.ogg", "Music/song.ogg", deleted);
  // Two reports of one name from two folders: the Trash tells them apart by its own names.
  trashedIn(trash, "report.txt", (home / "Documents/report.txt").string(), deleted);
  trashedIn(trash, "report.txt.2", (home / "Desktop/report.txt").string(), deleted);
  // Never looked in: a Trash on a pseudo file system, one that is a link, one of another user.
  mount(dir / "proc", "proc");
  trashedIn(dir / "proc/.Trash-0", "kernel", "kernel", deleted);
  mount(dir / "linked");
  trashedIn(dir / "elsewhere", "linked", "linked", deleted);
  makeSymlink(dir / "elsewhere", dir / "linked/.Trash-0");
  mount(dir / "foreign");
  trashedIn(dir / "foreign/.Trash-0", "foreign", "foreign", deleted);
  ASSERT_EQ(::lchown((dir / "foreign/.Trash-0").c_str(), 1234, 0), 0);

  std::vector<std::pair<std::string, fs::path>> listed;
  for (const auto& item : browser.items()) {
    listed.emplace_back(item.originalName(), item.originalPath.value_or("none"));
    EXPECT_EQ(item.dateTrashed, env.fromLocalTime(deleted)) << item.url;
  }
  EXPECT_EQ(listed, (std::vector<std::pair<std::string, fs::path>>{
                        {"film.mkv", disk / "Videos/film.mkv"},
                        {"report.txt", home / "Documents/report.txt"},
                        {"report.txt", home / "Desktop/report.txt"},
                        {"song.ogg", dir / "shared/Music/song.ogg"},
                    }));
  EXPECT_EQ(find("film.mkv")->url, disk / ".Trash-0/files/film.mkv");
  EXPECT_EQ(find("report.txt.2")->originalName(), "report.txt");
}

TEST_F(TrashBrowserTest, APathThatNamesNoUsablePlaceLeavesTheEntryItsTrashName) {
  const std::vector<std::pair<std::string, std::optional<fs::path>>> cases{
      {"/x/../y/z.txt", fs::path("/y/z.txt")},
      // Relative in the home Trash: from the folder the Trash lies in.
      {"Documents/a.txt", env.dataHome() / "Documents/a.txt"},
      {"caf\xC3\xA9.txt", env.dataHome() / "caf\xC3\xA9.txt"},
      {"../../etc/passwd", std::nullopt},
      {"a/../../b", std::nullopt},
      {"..", std::nullopt},
      {"/", std::nullopt},
      {"", std::nullopt},
  };
  for (std::size_t i = 0; i < cases.size(); ++i) {
    trashedIn(trash, "entry" + std::to_string(i), cases[i].first, localTime(2026, 2, 1, 8, 0));
  }
  // Written by hand: a NUL byte, which would end the path early, and an escape that is none.
  writeFile(files / "nul", "x");
  writeFile(infoOf("nul"), "[Trash Info]\nPath=/home/a%00b\n");
  writeFile(files / "bad-escape", "x");
  writeFile(infoOf("bad-escape"), "[Trash Info]\nPath=/home/a%zz\n");
  for (std::size_t i = 0; i < cases.size(); ++i) {
    SCOPED_TRACE(cases[i].first);
    const auto item = find("entry" + std::to_string(i));
    ASSERT_TRUE(item);
    EXPECT_EQ(item->originalPath, cases[i].second);
    EXPECT_EQ(item->originalName(), cases[i].second ? cases[i].second->filename().string() : item->name());
  }
  EXPECT_EQ(find("nul")->originalPath, std::nullopt);
  EXPECT_EQ(find("bad-escape")->originalPath, std::nullopt);
}

TEST_F(TrashBrowserTest, NamesAreListedInTheAlphabetOfTheUsersLanguage) {
  for (const char* name : {"Zoom", "Ärger", "apple", "Äpfel"}) writeFile(files / name, "x");
  const auto listed = [this] {
    std::vector<std::string> names;
    for (const auto& item : browser.items()) names.push_back(item.name());
    return names;
  };
  EXPECT_EQ(listed(), (std::vector<std::string>{"Äpfel", "apple", "Ärger", "Zoom"}));
  env.setCollationLocale("sv_SE.UTF-8");
  EXPECT_EQ(listed(), (std::vector<std::string>{"apple", "Zoom", "Äpfel", "Ärger"}));
}

TEST_F(TrashBrowserTest, AMissingOrMalformedDeletionDateMeansNoDate) {
  const std::pair<const char*, bool> cases[] = {
      {"[Trash Info]\nPath=/x\nDeletionDate=2026-02-10T09:30:15\n", true},
      {"[Trash Info]\r\nPath=/x\r\nDeletionDate = 2026-02-10T09:30:15 \r\n", true},
      {"# note\n[Trash Info]\nDeletionDate=2026-02-10T09:30:15", true},
      {"[Trash Info]\nPath=/x\n", false},
      {"[Trash Info]\nDeletionDate=\n", false},
      {"[Trash Info]\nDeletionDate=2026-02-30T09:30:15\n", false},
      {"[Trash Info]\nDeletionDate=2026-13-10T09:30:15\n", false},
      {"[Trash Info]\nDeletionDate=2026-02-10T24:00:00\n", false},
      {"[Trash Info]\nDeletionDate=2026-02-10 09:30:15\n", false},
      {"[Trash Info]\nDeletionDate=2026-02-10T09:30:15Z\n", false},
      {"[Trash Info]\nDeletionDate=2026-02-10T09:30\n", false},
      {"[Trash Info]\nDeletionDate=+026-02-10T09:30:15\n", false},
      {"DeletionDate=2026-02-10T09:30:15\n", false},
      {"[Other]\nDeletionDate=2026-02-10T09:30:15\n", false},
      {"", false},
  };
  const auto expected = env.fromLocalTime(localTime(2026, 2, 10, 9, 30, 15));
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    const std::string name = "entry" + std::to_string(i);
    writeFile(files / name, "x");
    writeFile(infoOf(name), cases[i].first);
  }
  // An info file that is a folder or a link is not read.
  writeFile(files / "folder-info", "x");
  fs::create_directories(infoOf("folder-info"));
  writeFile(files / "linked-info", "x");
  makeSymlink(infoOf("entry0"), infoOf("linked-info"));
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    SCOPED_TRACE(cases[i].first);
    const auto item = find("entry" + std::to_string(i));
    ASSERT_TRUE(item);
    EXPECT_EQ(item->dateTrashed, cases[i].second ? std::optional<SystemTime>(expected) : std::nullopt);
  }
  EXPECT_EQ(find("folder-info")->dateTrashed, std::nullopt);
  EXPECT_EQ(find("linked-info")->dateTrashed, std::nullopt);
}

TEST_F(TrashBrowserTest, EveryListingMakesFreshItems) {
  writeFile(files / "a.txt", "a");
  const auto first = browser.items();
  const auto second = browser.items();
  ASSERT_EQ(first.size(), 1u);
  ASSERT_EQ(second.size(), 1u);
  EXPECT_EQ(first[0].url, second[0].url);
  EXPECT_NE(first[0], second[0]);
  EXPECT_EQ(first[0], first[0]);
  Item copy = first[0];
  copy.sizeBytes = 99;  // equality goes by id alone
  EXPECT_EQ(copy, first[0]);
  EXPECT_EQ(std::hash<Item>{}(copy), std::hash<Item>{}(first[0]));
}

TEST_F(TrashBrowserTest, AnEmptyOrUnreadableTrashListsNothing) {
  EXPECT_TRUE(browser.items().empty());
  EXPECT_EQ(browser.agingSummary(), (TrashBrowser::AgingSummary{0, 0}));
  trashed("a.txt", "a", localTime(2020, 1, 1, 0, 0));
  fileSystem.fail(FsOperation::list, files);
  EXPECT_TRUE(browser.items().empty());
  EXPECT_EQ(browser.agingSummary(), (TrashBrowser::AgingSummary{0, 0}));
}

TEST_F(TrashBrowserTest, AgingCountsEntriesTrashedBeforeTheSameLocalTimeDaysAgo) {
  // 2026-04-15 12:00 summer time; 30 calendar days back is 2026-03-16 12:00 winter time, one
  // hour less than 30 x 24 hours back, so an entry from 11:59:59 that day counts.
  env.setNow(env.fromLocalTime(localTime(2026, 4, 15, 12, 0)));
  trashed("29-days.txt", std::string(1, 'a'), localTime(2026, 3, 17, 12, 0));
  trashed("31-days.txt", std::string(20, 'b'), localTime(2026, 3, 15, 12, 0));
  trashed("just-after-cutoff.txt", std::string(300, 'c'), localTime(2026, 3, 16, 12, 30));
  trashed("just-before-cutoff.txt", std::string(4000, 'd'), localTime(2026, 3, 16, 11, 59, 59));
  trashed("at-the-cutoff.txt", std::string(50'000, 'e'), localTime(2026, 3, 16, 12, 0));
  writeFile(files / "no-date.txt", std::string(600'000, 'f'));
  trashed(".hidden-old", "g", localTime(2020, 1, 1, 0, 0));
  EXPECT_EQ(browser.agingSummary(30), (TrashBrowser::AgingSummary{2, 4020}));
  EXPECT_EQ(browser.agingSummary(), (TrashBrowser::AgingSummary{2, 4020}));
  EXPECT_EQ(browser.agingSummary(28), (TrashBrowser::AgingSummary{5, 54'321}));
}

TEST_F(TrashBrowserTest, AnEntryMovedByTheTrashIsListedWithItsDate) {
  writeFile(home / "Documents/report.pdf", "pdf");
  FreedesktopTrash mover(fileSystem, env);
  ASSERT_TRUE(mover.moveToTrash(home / "Documents/report.pdf"));
  const auto items = browser.items();
  ASSERT_EQ(items.size(), 1u);
  EXPECT_EQ(items[0].url, files / "report.pdf");
  EXPECT_EQ(items[0].sizeBytes, 3);
  EXPECT_EQ(items[0].dateTrashed, env.now());
}

TEST_F(TrashBrowserTest, DeleteForeverRemovesOnlyTopLevelEntriesOfTheTrash) {
  fillAroundTheTrash();
  for (const auto& path : notTopLevelEntries()) {
    SCOPED_TRACE(path.string());
    EXPECT_FALSE(browser.deleteForever(Item(path, 0, std::nullopt)));
  }
  for (const auto& path : survivors()) EXPECT_TRUE(fs::exists(path)) << path;

  // A failed removal keeps the entry and its description.
  fileSystem.fail(FsOperation::remove, files / "a.txt");
  EXPECT_FALSE(browser.deleteForever(*find("a.txt")));
  EXPECT_TRUE(fs::exists(files / "a.txt"));
  EXPECT_TRUE(fs::exists(infoOf("a.txt")));

  EXPECT_TRUE(browser.deleteForever(*find("Folder")));
  EXPECT_TRUE(browser.deleteForever(*find("link")));
  EXPECT_FALSE(fs::exists(files / "Folder"));
  EXPECT_FALSE(fs::exists(infoOf("Folder")));
  EXPECT_FALSE(fs::is_symlink(files / "link"));
  EXPECT_FALSE(fs::exists(infoOf("link")));
  // The link went as the link: what it pointed to is untouched.
  EXPECT_EQ(readFile(dir / "outside/secret.txt"), "secret");
  // An item from an older listing whose entry is gone already.
  const Item stale(files / "Folder", 0, std::nullopt);
  EXPECT_FALSE(browser.deleteForever(stale));
  EXPECT_TRUE(fs::exists(infoOf("a.txt")));
}

TEST_F(TrashBrowserTest, AnEntryHoldingAMountIsLeftWholeWhateverPutItInTheTrash) {
  const std::tm deleted = localTime(2026, 2, 1, 8, 0);
  writeFile(home / "Documents/keep/contract.pdf", "signed");
  writeFile(home / "Documents/keep/sub/scan.jpg", "scanned");
  writeFile(home / "Documents/bindsrc/doc.pdf", "mine");
  // A folder another program trashed, with a bind mount of the user's folder made inside it.
  writeFile(files / "olddir/notes.txt", "beside");
  describe("olddir", deleted);
  morvantide::testing::PrivateBindMount share(home / "Documents/keep", files / "olddir/share");
  if (!share.error().empty()) GTEST_SKIP() << share.error();
  // An application folder holding one, moved to the Trash as it was.
  writeFile(home / "Applications/editor/bin/editor", "program");
  morvantide::testing::PrivateBindMount data(home / "Documents/bindsrc", home / "Applications/editor/data");
  ASSERT_TRUE(data.error().empty()) << data.error();
  ASSERT_TRUE(FreedesktopTrash(fileSystem, env).moveToTrash(home / "Applications/editor"));
  data.movedTo(files / "editor/data");

  using Kind = TrashBrowser::Outcome::Kind;
  EXPECT_EQ(browser.deleteForever(*find("olddir")), (TrashBrowser::Outcome{Kind::holdsMount, files / "olddir/share"}));
  EXPECT_EQ(browser.deleteForever(*find("editor")), (TrashBrowser::Outcome{Kind::holdsMount, files / "editor/data"}));
  EXPECT_EQ(readFile(home / "Documents/keep/contract.pdf"), "signed");
  EXPECT_EQ(readFile(home / "Documents/keep/sub/scan.jpg"), "scanned");
  EXPECT_EQ(readFile(home / "Documents/bindsrc/doc.pdf"), "mine");
  // Left whole: nothing beside the mount is removed, and each keeps its description.
  EXPECT_EQ(readFile(files / "olddir/notes.txt"), "beside");
  EXPECT_EQ(readFile(files / "editor/bin/editor"), "program");
  EXPECT_TRUE(fs::exists(infoOf("olddir")));
  EXPECT_TRUE(fs::exists(infoOf("editor")));
}

TEST_F(TrashBrowserTest, AnEntryPutUnderTheNameOfOneListedIsNeitherDeletedNorRestored) {
  const std::tm deleted = localTime(2026, 2, 1, 8, 0);
  writeFile(files / "Folder/old.txt", "old");
  describe("Folder", deleted);
  trashed("report.txt", "old report", deleted);
  // Dated back, so that a new entry differs even where it is given the old one's inode number.
  for (const char* name : {"Folder", "report.txt"}) {
    morvantide::testing::setModificationTime(files / name, env.fromLocalTime(deleted));
  }
  const auto folder = *find("Folder");
  const auto report = *find("report.txt");
  // Another program emptied the Trash and trashed new entries under the same names.
  fs::remove_all(files / "Folder");
  writeFile(files / "Folder/new.txt", "new");
  writeFile(dir / "new report", "new report");
  fs::rename(dir / "new report", files / "report.txt");
  fs::create_directories(desktop);

  using Kind = TrashBrowser::Outcome::Kind;
  for (const auto& item : {folder, report}) {
    SCOPED_TRACE(item.name());
    EXPECT_EQ(browser.deleteForever(item).kind, Kind::changed);
    EXPECT_EQ(browser.restoreToDesktop(item, desktop).kind, Kind::changed);
  }
  EXPECT_EQ(readFile(files / "Folder/new.txt"), "new");
  EXPECT_EQ(readFile(files / "report.txt"), "new report");
  EXPECT_TRUE(fs::is_empty(desktop));
  // Listed again, they are what is there now.
  EXPECT_TRUE(browser.deleteForever(*find("Folder")));
  EXPECT_FALSE(fs::exists(files / "Folder"));
}

TEST_F(TrashBrowserTest, RestoreMovesToTheDesktopWithoutEverReplacing) {
  const std::tm deleted = localTime(2026, 2, 1, 8, 0);
  trashed("report.txt", "from the trash", deleted);
  trashed("notes.txt", "trashed notes", deleted);
  writeFile(desktop / "notes.txt", "desktop notes");

  // The Desktop already has that name: nothing moves, nothing is replaced.
  EXPECT_FALSE(browser.restoreToDesktop(*find("notes.txt"), desktop));
  EXPECT_EQ(readFile(files / "notes.txt"), "trashed notes");
  EXPECT_EQ(readFile(desktop / "notes.txt"), "desktop notes");
  EXPECT_TRUE(fs::exists(infoOf("notes.txt")));

  const auto report = *find("report.txt");
  EXPECT_TRUE(browser.restoreToDesktop(report, desktop));
  EXPECT_EQ(readFile(desktop / "report.txt"), "from the trash");
  EXPECT_FALSE(fs::exists(files / "report.txt"));
  EXPECT_FALSE(fs::exists(infoOf("report.txt")));
  // The same item again: its entry is gone.
  EXPECT_FALSE(browser.restoreToDesktop(report, desktop));
  EXPECT_EQ(readFile(desktop / "report.txt"), "from the trash");
}

TEST_F(TrashBrowserTest, RestoreAndDeleteWorkInEveryTrashAndOnlyOnItsTopLevelEntries) {
  const std::tm deleted = localTime(2026, 2, 1, 8, 0);
  const auto disk = dir / "disk";
  mount(disk);
  mount(dir / "proc", "proc");
  fs::create_directories(desktop);
  trashedIn(trash, "report.txt.2", (home / "Documents/report.txt").string(), deleted);
  trashedIn(disk / ".Trash-0", "film.mkv", "Videos/film.mkv", deleted);
  trashedIn(disk / ".Trash-0", "clip.mkv", "Videos/clip.mkv", deleted);
  writeFile(disk / ".Trash-0/files/Folder/inner.txt", "inner");
  trashedIn(dir / "proc/.Trash-0", "kernel", "kernel", deleted);
  trashedIn(disk / ".Trash-1234", "theirs", "theirs", deleted);
  for (const auto& path : {disk / ".Trash-0/files", disk / ".Trash-0", disk / ".Trash-0/files/Folder/inner.txt",
                           disk / ".Trash-0/info/film.mkv.trashinfo", dir / "proc/.Trash-0/files/kernel",
                           disk / ".Trash-1234/files/theirs", disk / "Videos/../.Trash-0/files/Folder/inner.txt"}) {
    SCOPED_TRACE(path.string());
    EXPECT_FALSE(browser.deleteForever(Item(path, 0, std::nullopt)));
    EXPECT_FALSE(browser.restoreToDesktop(Item(path, 0, std::nullopt), desktop));
  }
  EXPECT_TRUE(fs::is_empty(desktop));
  EXPECT_TRUE(fs::exists(disk / ".Trash-0/files/Folder/inner.txt"));
  EXPECT_TRUE(fs::exists(dir / "proc/.Trash-0/files/kernel"));
  EXPECT_TRUE(fs::exists(disk / ".Trash-1234/files/theirs"));

  // An entry goes back under the name the user gave it, not the Trash's "report.txt.2".
  EXPECT_TRUE(browser.restoreToDesktop(*find("report.txt.2"), desktop));
  EXPECT_EQ(readFile(desktop / "report.txt"), "report.txt.2");
  EXPECT_FALSE(fs::exists(infoOf("report.txt.2")));
  EXPECT_TRUE(browser.restoreToDesktop(*find("clip.mkv"), desktop));
  EXPECT_EQ(readFile(desktop / "clip.mkv"), "clip.mkv");
  EXPECT_FALSE(fs::exists(disk / ".Trash-0/info/clip.mkv.trashinfo"));
  EXPECT_TRUE(browser.deleteForever(*find("film.mkv")));
  EXPECT_FALSE(fs::exists(disk / ".Trash-0/files/film.mkv"));
  EXPECT_FALSE(fs::exists(disk / ".Trash-0/info/film.mkv.trashinfo"));
}

TEST_F(TrashBrowserTest, AnEntryOfAnotherFileSystemGoesToItsTrashAndIsListedRestoredAndDeletedFromThere) {
  const auto disk = dir / "disk";
  morvantide::testing::PrivateTmpfs mounted(disk);
  if (!mounted.error().empty()) GTEST_SKIP() << "a test file system cannot be mounted here: " << mounted.error();
  writeFile(disk / "Videos/film.mkv", "film");
  writeFile(disk / "Videos/clip.mkv", "clip");
  // The kernel's own mount table, which holds the disk.
  FreedesktopTrash mover(fileSystem, env);
  ASSERT_TRUE(mover.moveToTrash(disk / "Videos/film.mkv"));
  ASSERT_TRUE(mover.moveToTrash(disk / "Videos/clip.mkv"));
  TrashBrowser everywhere(fileSystem, env);
  std::vector<Item> onDisk;
  for (const auto& item : everywhere.items()) {
    if (platform::isStrictlyInside(item.url, disk)) onDisk.push_back(item);
  }
  ASSERT_EQ(onDisk.size(), 2u);
  EXPECT_EQ(onDisk[0].url, disk / ".Trash-0/files/clip.mkv");
  EXPECT_EQ(onDisk[0].originalPath, disk / "Videos/clip.mkv");
  EXPECT_EQ(onDisk[0].dateTrashed, env.now());

  // The Desktop lies on another file system: the entry is copied there whole, then leaves the Trash.
  fs::create_directories(desktop);
  EXPECT_TRUE(everywhere.restoreToDesktop(onDisk[0], desktop));
  EXPECT_EQ(readFile(desktop / "clip.mkv"), "clip");
  EXPECT_FALSE(fs::exists(disk / ".Trash-0/files/clip.mkv"));
  EXPECT_FALSE(fs::exists(disk / ".Trash-0/info/clip.mkv.trashinfo"));
  EXPECT_TRUE(everywhere.deleteForever(onDisk[1]));
  EXPECT_TRUE(fs::is_empty(disk / ".Trash-0/files"));
  EXPECT_TRUE(fs::is_empty(disk / ".Trash-0/info"));
}

TEST_F(TrashBrowserTest, RestoreMovesOnlyTopLevelEntriesOfTheTrash) {
  fillAroundTheTrash();
  fs::create_directories(desktop);
  for (const auto& path : notTopLevelEntries()) {
    SCOPED_TRACE(path.string());
    EXPECT_FALSE(browser.restoreToDesktop(Item(path, 0, std::nullopt), desktop));
  }
  EXPECT_TRUE(fs::is_empty(desktop));
  for (const auto& path : survivors()) EXPECT_TRUE(fs::exists(path)) << path;
  EXPECT_EQ(find("a.txt")->dateTrashed, env.fromLocalTime(localTime(2026, 2, 1, 8, 0)));

  // Without a Desktop folder nothing moves.
  fs::remove_all(desktop);
  EXPECT_FALSE(browser.restoreToDesktop(*find("a.txt"), desktop));
  EXPECT_EQ(readFile(files / "a.txt"), "trashed");
}

}  // namespace
}  // namespace morvantide::engine
