#include "platform/linux/proc_held_file_probe.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/mman.h>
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

// What a process uses with no descriptor open: the program it runs (an installer's helper copied
// to the temporary folder) and a file it mapped and closed (a library unpacked and loaded there).
TEST(ProcHeldFileProbe, FindsTheProgramAProcessRunsAndAFileItMappedAndClosed) {
  TempDir dir;
  const auto program = dir / "tool";
  std::filesystem::copy_file("/bin/sleep", program);
  std::filesystem::permissions(program, std::filesystem::perms::owner_all);
  // The pipe closes in the child when its exec has replaced it with the program.
  int execed[2];
  ASSERT_EQ(::pipe2(execed, O_CLOEXEC), 0);
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    ::execl(program.c_str(), "tool", "60", static_cast<char*>(nullptr));
    ::_exit(127);
  }
  ::close(execed[1]);
  char byte = 0;
  ASSERT_EQ(::read(execed[0], &byte, 1), 0);
  ::close(execed[0]);

  writeFile(dir / "unpacked.so", std::string(4096, 'x'));
  const int fd = ::open((dir / "unpacked.so").c_str(), O_RDONLY | O_CLOEXEC);
  ASSERT_GE(fd, 0);
  void* mapped = ::mmap(nullptr, 4096, PROT_READ, MAP_PRIVATE, fd, 0);
  ASSERT_NE(mapped, MAP_FAILED);
  ::close(fd);

  const auto found = ProcHeldFileProbe().heldFiles();
  EXPECT_TRUE(found.contains(idOf(program))) << "the program a process runs";
  EXPECT_TRUE(found.contains(idOf(dir / "unpacked.so"))) << "a file mapped and closed";
  ::munmap(mapped, 4096);
  ::kill(child, SIGKILL);
  ::waitpid(child, nullptr, 0);
  EXPECT_FALSE(ProcHeldFileProbe().heldFiles().contains(idOf(program)));
}

TEST(ProcHeldFileProbe, AMissingProcFolderHoldsNothing) {
  TempDir dir;
  EXPECT_TRUE(ProcHeldFileProbe(dir / "no-proc").heldFiles().empty());
}

}  // namespace
}  // namespace morvantide::platform
