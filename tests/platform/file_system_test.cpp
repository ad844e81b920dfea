#include "platform/file_system.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "support/private_mount.h"
#include "support/temp_dir.h"

namespace morvantide::platform {
namespace {

using morvantide::testing::makeDirectory;
using morvantide::testing::makeSymlink;
using morvantide::testing::readFile;
using morvantide::testing::TempDir;
using morvantide::testing::writeFile;

std::span<const std::byte> bytesOf(std::string_view text) { return std::as_bytes(std::span(text.data(), text.size())); }

TEST(FileSystemTest, OpensOnlyARegularFileForWritingInPlaceAndNeverBlocks) {
  TempDir dir;
  const FileSystem& fs = systemFileSystem();
  writeFile(dir / "file.txt", "0123456789");
  makeSymlink(dir / "file.txt", dir / "link");
  makeDirectory(dir / "folder");
  ASSERT_EQ(::mkfifo((dir / "fifo").c_str(), 0600), 0);
  ASSERT_EQ(::mkfifo((dir / "fifo with reader").c_str(), 0600), 0);
  const int reader = ::open((dir / "fifo with reader").c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  ASSERT_GE(reader, 0);

  for (const char* name : {"link", "folder", "fifo", "fifo with reader", "missing"}) {
    EXPECT_FALSE(fs.openRegularFileForWriting(dir / name).ok()) << name;
  }
  ::close(reader);
  EXPECT_EQ(readFile(dir / "file.txt"), "0123456789");

  auto file = fs.openRegularFileForWriting(dir / "file.txt");
  ASSERT_TRUE(file.ok()) << file.error().message;
  EXPECT_EQ((*file)->status().size, 10);
  ASSERT_TRUE((*file)->writeAt(3, bytesOf("abc")).ok());
  ASSERT_TRUE((*file)->syncData().ok());
  // Written over in place: nothing truncated, nothing appended.
  EXPECT_EQ(readFile(dir / "file.txt"), "012abc6789");
}

TEST(FileSystemTest, CopyTreeCopiesFilesFoldersAndLinksAsThemselvesAcrossFileSystemsAndReplacesNothing) {
  TempDir dir;
  const FileSystem& fs = systemFileSystem();
  // The copy goes to another file system where one can be mounted here, else to this one.
  morvantide::testing::PrivateTmpfs disk(dir / "disk");
  std::filesystem::create_directories(dir / "disk");
  const auto source = dir / "Project";
  writeFile(source / "notes.txt", "notes");
  ::chmod((source / "notes.txt").c_str(), 0640);
  morvantide::testing::setModificationTime(source / "notes.txt", std::chrono::system_clock::from_time_t(1'700'000'000));
  writeFile(source / "src/.hidden", std::string(300'000, 'h'));
  makeSymlink(dir / "outside", source / "src/link");
  const auto target = dir / "disk/Project";

  ASSERT_TRUE(fs.copyTree(source, target));
  EXPECT_EQ(readFile(target / "notes.txt"), "notes");
  EXPECT_EQ(readFile(target / "src/.hidden"), std::string(300'000, 'h'));
  EXPECT_EQ(std::filesystem::read_symlink(target / "src/link"), dir / "outside");
  struct ::stat copied{};
  ASSERT_EQ(::stat((target / "notes.txt").c_str(), &copied), 0);
  EXPECT_EQ(copied.st_mode & 07777, 0640u);
  EXPECT_EQ(copied.st_mtim.tv_sec, 1'700'000'000);
  EXPECT_EQ(readFile(source / "notes.txt"), "notes");

  // A taken name is never replaced; what cannot be copied leaves nothing behind, no part copy.
  EXPECT_EQ(fs.copyTree(source / "notes.txt", target / "src/.hidden").error().code, EEXIST);
  EXPECT_EQ(readFile(target / "src/.hidden"), std::string(300'000, 'h'));
  ASSERT_EQ(::mkfifo((source / "src/pipe").c_str(), 0600), 0);
  EXPECT_EQ(fs.copyTree(source, dir / "disk/Again").error().code, EINVAL);
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir / "disk"), {}), 1);
}

}  // namespace
}  // namespace morvantide::platform
