// What a disk written on another machine can make of its Trash: every folder on it, its owner
// and its links are as that machine left them.
#include <gtest/gtest.h>

#include "engine/cleaning/trash_browser.h"
#include "platform/testing/fake_environment.h"
#include "platform/freedesktop/freedesktop_trash.h"
#include "support/temp_dir.h"

namespace morvantide::engine {
namespace {

using morvantide::testing::makeSymlink;
using morvantide::testing::readFile;
using morvantide::testing::TempDir;
using morvantide::testing::writeFile;
using platform::FreedesktopTrash;
using platform::testing::FakeEnvironment;
namespace fs = std::filesystem;

// The disk's .Trash-UID is a real folder of this user (the other machine set the owner), but
// its files/ or its info/ is a link to the user's Documents.
class ForeignDiskTrashTest : public ::testing::TestWithParam<const char*> {
 protected:
  ForeignDiskTrashTest() {
    // The disk is mounted at `disk`; the mount table says so, which is all the Trash looks at.
    writeFile(dir / "mountinfo", "40 1 8:17 / " + disk.string() + " rw,relatime - ext4 /dev/sdb1 rw\n");
    std::tm deleted{};
    deleted.tm_year = 126;
    deleted.tm_mday = 1;
    // The user's own files, which the disk's Trash has no business with.
    writeFile(home / "Documents/thesis.odt", "four years of work");
    writeFile(home / "Documents/thesis.odt.trashinfo", "the user's notes");
    fs::create_directories(home / "Desktop");
    writeFile(trash / "files/thesis.odt", "the disk's");
    writeFile(trash / "info/thesis.odt.trashinfo", FreedesktopTrash::infoFileContents("thesis.odt", deleted));
  }

  TempDir dir;
  fs::path home = dir / "home";
  fs::path disk = dir / "disk";
  fs::path trash = disk / ".Trash-0";
  FakeEnvironment env{home};
  TrashBrowser browser{platform::systemFileSystem(), env, dir / "mountinfo"};
};

TEST_P(ForeignDiskTrashTest, ATrashFolderThatIsALinkIntoTheHomeListsRestoresAndDeletesNothing) {
  fs::remove_all(trash / GetParam());
  makeSymlink(home / "Documents", trash / GetParam());

  for (const auto& item : browser.items()) ADD_FAILURE() << "listed: " << item.url;
  // An item of an earlier listing, or one made up, is refused as well.
  const TrashBrowser::TrashedItem thesis(trash / "files/thesis.odt", 0, std::nullopt);
  EXPECT_FALSE(browser.restoreToDesktop(thesis, home / "Desktop"));
  EXPECT_FALSE(browser.deleteForever(thesis));
  EXPECT_EQ(readFile(home / "Documents/thesis.odt"), "four years of work");
  EXPECT_EQ(readFile(home / "Documents/thesis.odt.trashinfo"), "the user's notes");
  EXPECT_FALSE(fs::exists(home / "Desktop/thesis.odt"));
}

INSTANTIATE_TEST_SUITE_P(FilesOrInfo, ForeignDiskTrashTest, ::testing::Values("files", "info"),
                         [](const auto& info) { return std::string(info.param); });

}  // namespace
}  // namespace morvantide::engine
