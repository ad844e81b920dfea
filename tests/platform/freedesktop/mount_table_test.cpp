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
                                      {"/", "ext4", makedev(254, 0)},
                                      {"/proc", "proc", makedev(0, 21)},
                                      {"/media/bob/My Disk\t\\x", "vfat", makedev(8, 17)},
                                      {"/media/odd\\04", "ext4", makedev(8, 18)},
                                      {"/last", "btrfs", makedev(8, 1)},
                                  }));
  EXPECT_TRUE(isPseudoFileSystem("proc"));
  EXPECT_TRUE(isPseudoFileSystem("cgroup2"));
  EXPECT_FALSE(isPseudoFileSystem("ext4"));
  EXPECT_FALSE(isPseudoFileSystem("tmpfs"));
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
