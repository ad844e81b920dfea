#include "platform/linux/proc_held_file_probe.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "support/temp_dir.h"

namespace morvantide::platform {
namespace {

using morvantide::testing::makeDirectory;
using morvantide::testing::TempDir;
using morvantide::testing::writeFile;

FileId idOf(const std::filesystem::path& path) {
  struct ::stat st{};
  EXPECT_EQ(::lstat(path.c_str(), &st), 0) << path;
  return {st.st_dev, st.st_ino};
}

TEST(ProcHeldFileProbe, FindsWhatAProcessHoldsOpenAndTheFolderAProcessWorksIn) {
  TempDir dir;
  writeFile(dir / "held.txt", "x");
  writeFile(dir / "free.txt", "y");
  makeDirectory(dir / "work");
  const ProcHeldFileProbe probe;
  ASSERT_FALSE(probe.heldFiles().contains(idOf(dir / "held.txt")));

  const int held = ::open((dir / "held.txt").c_str(), O_RDONLY | O_CLOEXEC);
  ASSERT_GE(held, 0);
  // A child that works in the folder until it is told to end; it says when it is there.
  int ready[2];
  int done[2];
  ASSERT_EQ(::pipe2(ready, O_CLOEXEC), 0);
  ASSERT_EQ(::pipe2(done, O_CLOEXEC), 0);
  const std::string work = (dir / "work").string();
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    char byte = 0;
    if (::chdir(work.c_str()) != 0 || ::write(ready[1], &byte, 1) != 1) ::_exit(1);
    ::close(done[1]);
    while (::read(done[0], &byte, 1) > 0) {
    }
    ::_exit(0);
  }
  ::close(ready[1]);
  ::close(done[0]);
  char byte = 0;
  ASSERT_EQ(::read(ready[0], &byte, 1), 1);

  const auto found = probe.heldFiles();
  EXPECT_TRUE(found.contains(idOf(dir / "held.txt")));
  EXPECT_TRUE(found.contains(idOf(dir / "work")));
  EXPECT_FALSE(found.contains(idOf(dir / "free.txt")));

  ::close(held);
  ::close(done[1]);
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ::close(ready[0]);
  const auto after = probe.heldFiles();
  EXPECT_FALSE(after.contains(idOf(dir / "held.txt")));
  EXPECT_FALSE(after.contains(idOf(dir / "work")));
}

TEST(ProcHeldFileProbe, AMissingProcFolderHoldsNothing) {
  TempDir dir;
  EXPECT_TRUE(ProcHeldFileProbe(dir / "no-proc").heldFiles().empty());
}

}  // namespace
}  // namespace morvantide::platform
