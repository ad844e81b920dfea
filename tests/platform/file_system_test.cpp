#include "platform/file_system.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "support/temp_dir.h"

namespace morvantide::platform {
namespace {

using morvantide::testing::makeDirectory;
using morvantide::testing::makeSymlink;
using morvantide::testing::readFile;
using morvantide::testing::setAccessAndModificationTime;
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

TEST(FileSystemTest, ListingAFolderLeavesItsAccessDateAsItWas) {
  // The temporary-files rule takes a folder read within a day for one in use; a scan of it
  // must not make it so.
  TempDir dir;
  const FileSystem& fs = systemFileSystem();
  writeFile(dir / "folder/file", "x");
  const auto then = std::chrono::system_clock::now() - std::chrono::hours(72);
  setAccessAndModificationTime(dir / "folder", then);

  const auto entries = fs.list(dir / "folder");
  ASSERT_TRUE(entries.ok());
  EXPECT_EQ(entries->size(), 1U);
  const auto status = fs.status(dir / "folder", FollowLinks::no);
  ASSERT_TRUE(status.ok());
  EXPECT_EQ(std::chrono::floor<std::chrono::seconds>(status->accessed), std::chrono::floor<std::chrono::seconds>(then));
}

}  // namespace
}  // namespace morvantide::platform
