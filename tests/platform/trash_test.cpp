/*
 * Tests FreedesktopTrash, which moves an item into files/ of the Trash under a fake home and
 * records where it came from in info/<name>.trashinfo. An entry and its info file must appear
 * together or not at all: every failed or refused move leaves the item in place and adds nothing
 * to info/. The last test reads the result back with the trash-cli tool.
 */
#include "platform/trash.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdio>
#include <memory>

#include "platform/testing/fake_environment.h"
#include "platform/testing/faulty_file_system.h"
#include "support/temp_dir.h"

namespace morvantide::platform {
namespace {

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

  // Treats a not-yet-created info folder as empty, so a failure before the Trash exists still
  // reads 0.
  std::size_t infoCount() const {
    if (!std::filesystem::exists(info)) return 0;
    return static_cast<std::size_t>(std::distance(std::filesystem::directory_iterator(info), {}));
  }
};

TEST_F(TrashTest, MovesAFileAndDescribesItInItsInfoFile) {
  // The name holds a space and a percent sign: the trashed file keeps them, but Path= escapes them
  // as %20 and %25.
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
  // The second x.log gets .2 appended after the full name, extension included.
  ASSERT_EQ(*trash.moveToTrash(dir / "b/x.log"), files / "x.log.2");
  // An entry left in files/ without its info file still keeps its name.
  writeFile(files / "x.log.3", "orphan");
  // x.log.3 is taken by the orphan in files/, so the next free name is x.log.4; the orphan has no
  // info file, which gives three info files rather than four.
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
  // The folder moves with its contents, and the symlink moves as a link while its target stays
  // where it is.
  ASSERT_TRUE(trash.moveToTrash(dir / "folder"));
  ASSERT_TRUE(trash.moveToTrash(dir / "link"));
  EXPECT_EQ(readFile(files / "folder/inner/f"), "f");
  EXPECT_TRUE(std::filesystem::is_symlink(files / "link"));
  EXPECT_EQ(readFile(dir / "target/keep.txt"), "keep");
}

TEST_F(TrashTest, AFailedMoveLeavesTheItemAndNoInfoFile) {
  // A missing item fails before any info file is written.
  EXPECT_FALSE(trash.moveToTrash(dir / "missing"));
  EXPECT_EQ(infoCount(), 0u);

  writeFile(dir / "busy", "x");
  // The injected EBUSY on the move must come back as the error code.
  fs.fail(FsOperation::move, dir / "busy", EBUSY);
  auto moved = trash.moveToTrash(dir / "busy");
  ASSERT_FALSE(moved);
  EXPECT_EQ(moved.error().code, EBUSY);
  EXPECT_TRUE(std::filesystem::exists(dir / "busy"));
  EXPECT_EQ(infoCount(), 0u);

  // The Trash itself and what is already in it are never moved into the Trash.
  writeFile(files / "old", "x");
  // Refused: an item already in files/, the Trash folder itself, and the home that contains the
  // Trash.
  EXPECT_FALSE(trash.moveToTrash(files / "old"));
  EXPECT_FALSE(trash.moveToTrash(dir / "home/.local/share/Trash"));
  EXPECT_FALSE(trash.moveToTrash(dir / "home"));
  EXPECT_TRUE(std::filesystem::exists(files / "old"));
}

TEST_F(TrashTest, AFileOnAnotherFileSystemStaysWhereItIs) {
  struct ::stat home{}, shm{};
  std::filesystem::create_directories(dir / "home");
  // Skips unless /dev/shm exists and lies on a different device from the home, compared by st_dev.
  if (::stat((dir / "home").c_str(), &home) != 0 || ::stat("/dev/shm", &shm) != 0 || home.st_dev == shm.st_dev) {
    GTEST_SKIP() << "no second file system";
  }
  const std::filesystem::path elsewhere = "/dev/shm/morvantide-trash-test-" + std::to_string(::getpid());
  writeFile(elsewhere, "x");
  // A move across file systems fails, and the item is left in place.
  auto moved = trash.moveToTrash(elsewhere);
  EXPECT_FALSE(moved);
  EXPECT_TRUE(std::filesystem::exists(elsewhere));
  EXPECT_EQ(infoCount(), 0u);
  std::filesystem::remove(elsewhere);
}

TEST_F(TrashTest, TrashCliListsWhatWeTrashed) {
  if (std::system("command -v trash-list >/dev/null 2>&1") != 0) GTEST_SKIP() << "trash-cli is not installed";
  const auto original = dir / "home/Downloads/old file.zip";
  writeFile(original, "zip");
  ASSERT_TRUE(trash.moveToTrash(original));
  // trash-list looks in the Trash under this HOME and XDG_DATA_HOME, so it sees the fake home's
  // Trash; the paths are single-quoted for the shell.
  const std::string command = "HOME='" + (dir / "home").string() + "' XDG_DATA_HOME='" +
                              (dir / "home/.local/share").string() + "' trash-list 2>/dev/null";
  std::unique_ptr<FILE, int (*)(FILE*)> pipe(::popen(command.c_str(), "r"), ::pclose);
  ASSERT_TRUE(pipe);
  std::string output;
  char buffer[512];
  while (std::fgets(buffer, sizeof buffer, pipe.get()) != nullptr) output += buffer;
  // trash-list prints the deletion time in local time, then the original path with its space
  // unescaped.
  EXPECT_NE(output.find("2026-03-01 13:00:00 " + original.string()), std::string::npos) << output;
}

}  // namespace
}  // namespace morvantide::platform
