#include "platform/freedesktop/mount_table.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>

namespace morvantide::platform {
namespace {

TEST(MountTable, ReadsEachWellFormedLineWithItsEscapesDecoded) {
  const std::string text =
      "22 1 254:0 / / rw,relatime shared:1 - ext4 /dev/vda rw\n"
      "23 22 0:21 / /proc rw,nosuid - proc proc rw\n"
      // Optional fields, and a blank, a tab and a backslash written as the kernel escapes them.
      "40 22 8:17 /sub /media/bob/My\\040Disk\\011\\134x rw shared:5 master:2 - vfat /dev/sdb1 rw\n"
      "41 22 8:18 / /media/odd\\04 rw - ext4 /dev/sdb2 rw\n"
      "bad line\n"
      "42 22 x:1 / /mnt rw - ext4 /dev/sdc rw\n"            // no device number
      "43 22 8:1 / relative rw - ext4 /dev/sdc rw\n"        // no absolute mount point
      "44 22 8:1 / /mnt rw ext4 /dev/sdc rw\n"              // no separator
      "45 22 8:1 / /last rw - btrfs";                        // no line break at the end
  EXPECT_EQ(parseMountInfo(text), (std::vector<Mount>{
                                      {"/", "ext4", makedev(254, 0), 22, "/"},
                                      {"/proc", "proc", makedev(0, 21), 23, "/"},
                                      {"/media/bob/My Disk\t\\x", "vfat", makedev(8, 17), 40, "/sub"},
                                      {"/media/odd\\04", "ext4", makedev(8, 18), 41, "/"},
                                      {"/last", "btrfs", makedev(8, 1), 45, "/"},
                                  }));
  EXPECT_TRUE(isPseudoFileSystem("proc"));
  EXPECT_TRUE(isPseudoFileSystem("cgroup2"));
  EXPECT_FALSE(isPseudoFileSystem("ext4"));
  EXPECT_FALSE(isPseudoFileSystem("tmpfs"));
}

// An entry shows through every mount of its disk that shows its folder: the disk's own mount, a
// folder of it bound elsewhere (below the entry's folder or above it), the disk mounted twice;
// never through another disk's mount, nor one of a folder beside its own.
TEST(MountTable, AnEntryShowsThroughEveryMountOfItsDiskThatShowsItsFolder) {
  const auto disk = makedev(254, 0);
  const std::vector<Mount> mounts{
      {"/", "ext4", disk, 22, "/"},
      {"/home/ann/Videos/keys", "ext4", disk, 60, "/home/ann/.ssh"},
      {"/home/ann/Videos/all", "ext4", disk, 61, "/"},
      {"/home/ann/Videos/docs", "ext4", disk, 62, "/home/ann/Documents"},
      {"/home/ann/Videos/usb", "vfat", makedev(8, 1), 63, "/"},
  };
  using Paths = std::vector<std::filesystem::path>;
  EXPECT_EQ(pathsThroughEveryMount("/home/ann/Videos/keys/id_ed25519", 60, mounts),
            (Paths{"/home/ann/Videos/keys/id_ed25519", "/home/ann/.ssh/id_ed25519",
                   "/home/ann/Videos/all/home/ann/.ssh/id_ed25519"}));
  EXPECT_EQ(pathsThroughEveryMount("/home/ann/Videos/keys", 60, mounts),
            (Paths{"/home/ann/Videos/keys", "/home/ann/.ssh", "/home/ann/Videos/all/home/ann/.ssh"}));
  EXPECT_EQ(pathsThroughEveryMount("/home/ann/Documents/a.txt", 22, mounts),
            (Paths{"/home/ann/Documents/a.txt", "/home/ann/Videos/all/home/ann/Documents/a.txt",
                   "/home/ann/Videos/docs/a.txt"}));
  EXPECT_EQ(pathsThroughEveryMount("/home/ann/Videos/usb/film.mkv", 63, mounts), (Paths{"/home/ann/Videos/usb/film.mkv"}));
  // A mount the table does not list, or one that does not hold the path, tells nothing.
  EXPECT_EQ(pathsThroughEveryMount("/home/ann/Videos/keys/id_ed25519", 99, mounts), std::nullopt);
  EXPECT_EQ(pathsThroughEveryMount("/home/ann/Documents/a.txt", 60, mounts), std::nullopt);
}

TEST(MountTable, TheKernelsTableHoldsTheRootWithItsDevice) {
  const auto mounts = readMounts(systemFileSystem(), std::filesystem::path(kMountInfoFile));
  struct ::stat root{};
  ASSERT_EQ(::stat("/", &root), 0);
  bool found = false;
  for (const auto& mount : mounts) found = found || (mount.mountPoint == "/" && mount.device == root.st_dev);
  EXPECT_TRUE(found);
  EXPECT_TRUE(readMounts(systemFileSystem(), "/nonexistent/mountinfo").empty());
}

}  // namespace
}  // namespace morvantide::platform
