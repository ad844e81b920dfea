/*
 * Exercises the POSIX file-system layer on real temporary folders. It covers opening regular files
 * for writes in place, listing without changing access times, copying trees, and folder handles
 * that keep later operations inside one opened folder. FolderWalkTest runs each folder-handle test
 * twice, once with each PosixFileSystem walk. Tests that need private mounts, a private mount
 * namespace or an open hook are skipped when the helpers report an error. MountInsideAnEntryTest
 * builds a Trash entry that may have a user folder mounted inside it, and checks that removal and
 * copy refuse to reach mounted content.
 */
#include "platform/file_system.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/linux/posix_file_system.h"
#include "support/open_hook.h"
#include "support/private_mount.h"
#include "support/temp_dir.h"

namespace morvantide::platform {
namespace {

using morvantide::testing::makeDirectory;
using morvantide::testing::makeSymlink;
using morvantide::testing::PrivateBindMount;
using morvantide::testing::PrivateTmpfs;
using morvantide::testing::readFile;
using morvantide::testing::setAccessAndModificationTime;
using morvantide::testing::TempDir;
using morvantide::testing::writeFile;

// Views the characters of text as bytes without copying, for writeAt.
std::span<const std::byte> bytesOf(std::string_view text) { return std::as_bytes(std::span(text.data(), text.size())); }

TEST(FileSystemTest, OpensOnlyARegularFileForWritingInPlaceAndNeverBlocks) {
  TempDir dir;
  const FileSystem& fs = systemFileSystem();
  writeFile(dir / "file.txt", "0123456789");
  makeSymlink(dir / "file.txt", dir / "link");
  makeDirectory(dir / "folder");
  ASSERT_EQ(::mkfifo((dir / "fifo").c_str(), 0600), 0);
  ASSERT_EQ(::mkfifo((dir / "fifo with reader").c_str(), 0600), 0);
  // The first FIFO has no reader and the second has one, so both ways a FIFO can stand at the path
  // are refused.
  const int reader = ::open((dir / "fifo with reader").c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  ASSERT_GE(reader, 0);

  for (const char* name : {"link", "folder", "fifo", "fifo with reader", "missing"}) {
    // Links, folders, FIFOs and missing names all fail, and the read after the loop shows that
    // none of these attempts changed the file.
    EXPECT_FALSE(fs.openRegularFileForWriting(dir / name).ok()) << name;
  }
  ::close(reader);
  EXPECT_EQ(readFile(dir / "file.txt"), "0123456789");

  auto file = fs.openRegularFileForWriting(dir / "file.txt");
  ASSERT_TRUE(file.ok()) << file.error().message;
  // Opening keeps the existing 10 bytes, so nothing is truncated.
  EXPECT_EQ((*file)->status().size, 10);
  // Writing 'abc' at offset 3 replaces bytes 3 to 5: 0123456789 becomes 012abc6789.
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
  // 72 hours back is well past one day, so an access time bumped by the listing would no longer
  // match then.
  const auto then = std::chrono::system_clock::now() - std::chrono::hours(72);
  setAccessAndModificationTime(dir / "folder", then);

  const auto entries = fs.list(dir / "folder");
  ASSERT_TRUE(entries.ok());
  EXPECT_EQ(entries->size(), 1U);
  const auto status = fs.status(dir / "folder", FollowLinks::no);
  ASSERT_TRUE(status.ok());
  // Compared to the second, so any sub-second difference is ignored.
  EXPECT_EQ(std::chrono::floor<std::chrono::seconds>(status->accessed), std::chrono::floor<std::chrono::seconds>(then));
}

TEST(FileSystemTest, CopyTreeCopiesFilesFoldersAndLinksAsThemselvesAcrossFileSystemsAndReplacesNothing) {
  TempDir dir;
  const FileSystem& fs = systemFileSystem();
  // The copy goes to another file system where one can be mounted here, else to this one.
  morvantide::testing::PrivateTmpfs disk(dir / "disk");
  std::filesystem::create_directories(dir / "disk");
  const auto source = dir / "Project";
  // The mode and modification time are set so that the checks after the copy can see them carried
  // over.
  writeFile(source / "notes.txt", "notes");
  ::chmod((source / "notes.txt").c_str(), 0640);
  morvantide::testing::setModificationTime(source / "notes.txt", std::chrono::system_clock::from_time_t(1'700'000'000));
  writeFile(source / "src/.hidden", std::string(300'000, 'h'));
  // The link is copied as a link with the same target and is not followed; its target does not
  // exist.
  makeSymlink(dir / "outside", source / "src/link");
  const auto target = dir / "disk/Project";

  ASSERT_TRUE(fs.copyTree(source, target));
  EXPECT_EQ(readFile(target / "notes.txt"), "notes");
  EXPECT_EQ(readFile(target / "src/.hidden"), std::string(300'000, 'h'));
  EXPECT_EQ(std::filesystem::read_symlink(target / "src/link"), dir / "outside");
  struct ::stat copied{};
  ASSERT_EQ(::stat((target / "notes.txt").c_str(), &copied), 0);
  // Permission bits, including the set-id and sticky bits, and the modification time must come
  // with the copy.
  EXPECT_EQ(copied.st_mode & 07777, 0640u);
  EXPECT_EQ(copied.st_mtim.tv_sec, 1'700'000'000);
  EXPECT_EQ(readFile(source / "notes.txt"), "notes");

  // A taken name is never replaced; what cannot be copied leaves nothing behind, no part copy.
  EXPECT_EQ(fs.copyTree(source / "notes.txt", target / "src/.hidden").error().code, EEXIST);
  EXPECT_EQ(readFile(target / "src/.hidden"), std::string(300'000, 'h'));
  // Runs only when the tmpfs was mounted. A 17 << 20 byte file overflows it, the copy fails with
  // ENOSPC, and disk must hold only the earlier Project.
  if (disk.error().empty()) {
    writeFile(source / "src/large", std::string(17 << 20, 'l'));
    EXPECT_EQ(fs.copyTree(source, dir / "disk/Again").error().code, ENOSPC) << "a 17 MiB file on a 16 MiB disk";
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir / "disk"), {}), 1);
  }
}

// Both ways of keeping to a path without links: the kernel's, and the steps used where the
// kernel has no openat2.
class FolderWalkTest : public ::testing::TestWithParam<PosixFileSystem::FolderWalk> {
 protected:
  // Each instance uses the walk named by the test parameter.
  PosixFileSystem fs{GetParam()};
  TempDir dir;
};

TEST_P(FolderWalkTest, OpensAFolderOnlyAlongAPathWithoutLinks) {
  writeFile(dir / "real/inner/file.txt", "inside");
  makeSymlink(dir / "real", dir / "link");
  makeSymlink(dir / "real/inner", dir / "real/linked inner");
  writeFile(dir / "plain file", "");

  // A link anywhere in the path, last or not, is refused. A '..' component, a trailing slash and a
  // relative path give EINVAL.
  for (const auto& [path, code] : std::vector<std::pair<std::filesystem::path, int>>{
           {dir / "link/inner", 0},  // ELOOP or ENOTDIR, as the kernel reports it
           {dir / "link", 0},
           {dir / "real/linked inner", 0},
           {dir / "plain file", ENOTDIR},
           {dir / "missing", ENOENT},
           {dir / "real/../real/inner", EINVAL},
           {dir / "real/inner/", EINVAL},
           {"relative/inner", EINVAL},
       }) {
    const auto opened = fs.openFolder(path);
    ASSERT_FALSE(opened.ok()) << path;
    if (code != 0) {
      EXPECT_EQ(opened.error().code, code) << path;
    } else {
      EXPECT_TRUE(opened.error().code == ELOOP || opened.error().code == ENOTDIR) << path << ": " << opened.error().message;
    }
  }
  // The root, with no component below it, must open.
  ASSERT_TRUE(fs.openFolder("/").ok());
  auto folder = fs.openFolder(dir / "real/inner");
  ASSERT_TRUE(folder.ok()) << folder.error().message;
  // path() gives back the path the folder was opened by.
  EXPECT_EQ(folder->path(), dir / "real/inner");
  const auto file = fs.statusIn(*folder, "file.txt");
  ASSERT_TRUE(file.ok());
  EXPECT_EQ(file->type, FileType::regular);
  EXPECT_EQ(file->size, 6);
}

TEST_P(FolderWalkTest, NamesInAnOpenFolderStayInItWhateverHappensToItsPath) {
  writeFile(dir / "Documents/secret.txt", "mine");
  writeFile(dir / "outside/secret.txt", "not mine");
  auto folder = fs.openFolder(dir / "Documents");
  ASSERT_TRUE(folder.ok()) << folder.error().message;
  const auto mine = fs.statusIn(*folder, "secret.txt");
  ASSERT_TRUE(mine.ok());

  // The folder swapped for a link to another that holds the same name.
  std::filesystem::rename(dir / "Documents", dir / "Moved");
  makeSymlink(dir / "outside", dir / "Documents");
  // Lookups go through the open handle, not the path, so the same inode is found after the rename
  // and the new link.
  EXPECT_EQ(fs.statusIn(*folder, "secret.txt")->inode, mine->inode);
  auto written = fs.openRegularFileForWritingIn(*folder, "secret.txt");
  ASSERT_TRUE(written.ok());
  EXPECT_EQ((*written)->status().inode, mine->inode);
  ASSERT_TRUE((*written)->writeAt(0, bytesOf("MINE")).ok());

  // Removal only while the name names the file expected.
  const auto outside = fs.statusIn(*fs.openFolder(dir / "outside"), "secret.txt");
  ASSERT_TRUE(outside.ok());
  // Given the identity of the outside file, the call finds that the name names a different file;
  // it refuses with ESTALE and removes nothing.
  const auto stale = fs.removeFileIn(*folder, "secret.txt", *outside);
  ASSERT_FALSE(stale.ok());
  EXPECT_EQ(stale.error().code, ESTALE);
  EXPECT_EQ(readFile(dir / "Moved/secret.txt"), "MINE");
  // With the matching identity the file goes, and only from the moved folder.
  ASSERT_TRUE(fs.removeFileIn(*folder, "secret.txt", *mine).ok());
  EXPECT_FALSE(std::filesystem::exists(dir / "Moved/secret.txt"));
  EXPECT_EQ(readFile(dir / "outside/secret.txt"), "not mine");

  // A new file linked in whole lands in the folder too, with exactly the mode asked whatever the
  // umask, and never over a file already there.
  const ::mode_t umask = ::umask(077);
  // A umask of 077 would strip the read bits of 0644 for group and others, yet the mode must stay
  // 0644; the old umask is restored right after.
  const auto linked = fs.createLinkedFileIn(*folder, "new.desktop", "whole", 0644);
  ::umask(umask);
  ASSERT_TRUE(linked.ok()) << linked.error().message;
  EXPECT_EQ(readFile(dir / "Moved/new.desktop"), "whole");
  EXPECT_EQ(fs.statusIn(*folder, "new.desktop")->mode & 07777, 0644u);
  EXPECT_FALSE(std::filesystem::exists(dir / "outside/new.desktop"));
  // A second create under the taken name fails with EEXIST and keeps the first content.
  EXPECT_EQ(fs.createLinkedFileIn(*folder, "new.desktop", "again", 0600).error().code, EEXIST);
  EXPECT_EQ(readFile(dir / "Moved/new.desktop"), "whole");

  // A folder is never removed as a file; a name is one component, never a way out.
  makeDirectory(dir / "Moved/sub");
  const auto sub = fs.statusIn(*folder, "sub");
  ASSERT_TRUE(sub.ok());
  // removeFileIn refuses a folder even when given its correct identity.
  EXPECT_FALSE(fs.removeFileIn(*folder, "sub", *sub).ok());
  EXPECT_TRUE(std::filesystem::is_directory(dir / "Moved/sub"));
  // Empty, '.', '..' and anything with a slash give EINVAL from each call that takes a name.
  for (const char* name : {"", ".", "..", "sub/..", "../outside/secret.txt"}) {
    EXPECT_EQ(fs.statusIn(*folder, name).error().code, EINVAL) << name;
    EXPECT_EQ(fs.openRegularFileForWritingIn(*folder, name).error().code, EINVAL) << name;
    EXPECT_EQ(fs.removeFileIn(*folder, name, *outside).error().code, EINVAL) << name;
    EXPECT_EQ(fs.createLinkedFileIn(*folder, name, "x", 0600).error().code, EINVAL) << name;
  }
  EXPECT_EQ(readFile(dir / "outside/secret.txt"), "not mine");
}

TEST_P(FolderWalkTest, OpensAFolderBelowAnOpenOneOnlyWithoutLinksAndWithoutEnteringAMount) {
  writeFile(dir / "base/a/b/file", "x");
  writeFile(dir / "elsewhere/b/file", "not below");
  writeFile(dir / "Documents/keep/contract.pdf", "mine");
  makeSymlink(dir / "elsewhere", dir / "base/linked");
  makeSymlink(dir / "elsewhere", dir / "base/a/linked");
  makeDirectory(dir / "base/bound");
  makeDirectory(dir / "base/disk");
  // The bind mount shows the user's folder inside base on the same device; the tmpfs is a separate
  // file system.
  morvantide::testing::PrivateBindMount bound(dir / "Documents/keep", dir / "base/bound");
  morvantide::testing::PrivateTmpfs disk(dir / "base/disk");
  // The mount helpers report an error where mounting is not allowed, and the test is skipped then.
  if (!bound.error().empty() || !disk.error().empty()) GTEST_SKIP() << bound.error() << disk.error();
  makeDirectory(dir / "base/disk/inner");
  auto base = fs.openFolder(dir / "base");
  ASSERT_TRUE(base.ok()) << base.error().message;

  // A link at any depth gives ELOOP or ENOTDIR. Stepping onto either mount, or below one, gives
  // EXDEV, the bind mount included. '..', '.', an empty component, a trailing slash or an absolute
  // path give EINVAL.
  for (const auto& [relative, codes] : std::vector<std::pair<std::filesystem::path, std::vector<int>>>{
           {"linked", {ELOOP, ENOTDIR}},
           {"linked/b", {ELOOP, ENOTDIR}},
           {"a/linked/b", {ELOOP, ENOTDIR}},
           {"bound", {EXDEV}},
           {"disk", {EXDEV}},
           {"disk/inner", {EXDEV}},
           {"a/b/file", {ENOTDIR}},
           {"missing", {ENOENT}},
           {"../base/a", {EINVAL}},
           {"a/./b", {EINVAL}},
           {"a//b", {EINVAL}},
           {"a/b/", {EINVAL}},
           {dir / "base/a", {EINVAL}},
       }) {
    const auto opened = fs.openFolderIn(*base, relative);
    ASSERT_FALSE(opened.ok()) << relative;
    EXPECT_NE(std::find(codes.begin(), codes.end(), opened.error().code), codes.end())
        << relative << ": " << opened.error().message;
  }
  // An empty relative path opens base itself again.
  for (const auto& relative : {std::filesystem::path("a/b"), std::filesystem::path("a"), std::filesystem::path()}) {
    const auto opened = fs.openFolderIn(*base, relative);
    ASSERT_TRUE(opened.ok()) << relative << ": " << opened.error().message;
    EXPECT_EQ(opened->path(), relative.empty() ? dir / "base" : dir / "base" / relative);
  }
  EXPECT_EQ(fs.statusIn(*fs.openFolderIn(*base, "a/b"), "file")->size, 1);
}

TEST(FileSystemTest, MarksTheRootOfEveryMountBindMountsIncludedAndNothingElse) {
  TempDir dir;
  const FileSystem& fs = systemFileSystem();
  writeFile(dir / "Documents/keep/contract.pdf", "mine");
  makeDirectory(dir / "trash/olddir/share");
  makeDirectory(dir / "trash/olddir/disk");
  makeSymlink(dir / "Documents/keep", dir / "trash/olddir/link");
  morvantide::testing::PrivateBindMount bound(dir / "Documents/keep", dir / "trash/olddir/share");
  morvantide::testing::PrivateTmpfs disk(dir / "trash/olddir/disk");
  if (!bound.error().empty() || !disk.error().empty()) GTEST_SKIP() << bound.error() << disk.error();
  auto folder = fs.openFolder(dir / "trash/olddir");
  ASSERT_TRUE(folder.ok());

  // Both mount points are marked by either lookup. The link is not a mount root.
  for (const auto& [name, mountRoot] : std::vector<std::pair<std::string, bool>>{
           {"share", true}, {"disk", true}, {"link", false}}) {
    EXPECT_EQ(fs.status(dir / "trash/olddir" / name, FollowLinks::no)->mountRoot, mountRoot) << name;
    EXPECT_EQ(fs.statusIn(*folder, name)->mountRoot, mountRoot) << name;
  }
  // The bind mount shares its device number with the folders around it: only the mark tells.
  EXPECT_EQ(fs.status(dir / "trash/olddir/share", FollowLinks::no)->device,
            fs.status(dir / "trash/olddir", FollowLinks::no)->device);
  // The folder holding the mounts is not a mount root, nor is a file inside the bind's source, nor
  // the bind's source reached through the link.
  EXPECT_FALSE(fs.status(dir / "trash/olddir", FollowLinks::no)->mountRoot);
  EXPECT_FALSE(fs.status(dir / "Documents/keep/contract.pdf", FollowLinks::no)->mountRoot);
  EXPECT_FALSE(fs.status(dir / "trash/olddir/link", FollowLinks::yes)->mountRoot);
}

// A folder another program put in the Trash (`olddir`), with files beside where a mount may be,
// and the user's own folder `Documents/keep` that a mount may show again inside it.
class MountInsideAnEntryTest : public ::testing::Test {
 protected:
  // The files of the entry, each holding its own name; one name is no UTF-8.
  static constexpr const char* kNames[] = {"a.txt", "notes/b.txt", "notes/deep/c.txt", "notes/caf\xE9.txt", "z.txt"};

  // Each entry file holds its own name, so expectAllThere can check content without a table; share
  // is an empty folder to mount over, and link points at keep.
  MountInsideAnEntryTest() {
    writeFile(keep / "contract.pdf", "signed");
    writeFile(keep / "sub/scan.jpg", "scanned");
    for (const char* name : kNames) writeFile(entry / name, name);
    makeDirectory(entry / "share");
    makeSymlink(keep, entry / "link");
  }

  // The user's files, and the whole entry: nothing of it removed, not even beside the mount.
  void expectAllThere() const {
    EXPECT_EQ(readFile(keep / "contract.pdf"), "signed");
    EXPECT_EQ(readFile(keep / "sub/scan.jpg"), "scanned");
    for (const char* name : kNames) EXPECT_EQ(readFile(entry / name), name) << name;
    EXPECT_TRUE(std::filesystem::is_symlink(entry / "link"));
  }

  TempDir dir;
  const FileSystem& fs = systemFileSystem();
  std::filesystem::path keep = dir / "Documents/keep";
  std::filesystem::path trash = dir / "Trash/files";
  std::filesystem::path entry = trash / "olddir";
};

TEST_F(MountInsideAnEntryTest, RemoveAndCopyLeaveAnEntryHoldingAMountWholeAndNeverReachIntoTheMount) {
  struct Case {
    const char* what;
    std::filesystem::path source;  // none: a tmpfs
    std::filesystem::path at;
  };
  // Each case mounts at a different spot inside the entry, or over the entry itself, and undoes
  // the mount at the end so that the next case starts clean.
  for (const auto& [what, source, at] : std::vector<Case>{
           {"a bind mount of a folder of the same disk", keep, entry / "share"},
           {"one deeper down", keep, entry / "notes/deep"},
           {"another file system", {}, entry / "share"},
           {"a file shown again over a file", keep / "contract.pdf", entry / "z.txt"},
           {"the entry itself", keep, entry},
       }) {
    SCOPED_TRACE(what);
    std::optional<PrivateBindMount> bound;
    std::optional<PrivateTmpfs> disk;
    // Exactly one of the two optionals is filled; error refers into it and stays valid as long as
    // that optional is filled.
    const std::string& error = source.empty() ? disk.emplace(at).error() : bound.emplace(source, at).error();
    if (!error.empty()) GTEST_SKIP() << error;
    auto folder = fs.openFolder(trash);
    ASSERT_TRUE(folder.ok());
    // The entry's status is taken while mounted, for the identity that removeTreeIn checks.
    const auto looked = fs.statusIn(*folder, "olddir");
    ASSERT_TRUE(looked.ok());

    const auto found = fs.findMountIn(*folder, "olddir");
    ASSERT_TRUE(found.ok()) << found.error().message;
    // findMountIn reports the mount's path relative to the trash folder, for example olddir/share,
    // or olddir when the entry itself is mounted over.
    EXPECT_EQ(found->value_or("none"), at.lexically_relative(trash));
    // Both removals fail with EXDEV and remove nothing, not even the files beside the mount.
    const auto removed = fs.removeTree(entry);
    ASSERT_FALSE(removed.ok());
    EXPECT_EQ(removed.error().code, EXDEV);
    const auto removedIn = fs.removeTreeIn(*folder, "olddir", EntryIdentity::of(*looked));
    ASSERT_FALSE(removedIn.ok());
    EXPECT_EQ(removedIn.error().code, EXDEV);
    // Restoring from another disk copies: the copy carries nothing of the mount and leaves no part copy.
    makeDirectory(dir / "Desktop");
    // The copy fails with EXDEV, and Desktop stays empty.
    const auto copied = fs.copyTree(entry, dir / "Desktop/olddir");
    ASSERT_FALSE(copied.ok());
    EXPECT_EQ(copied.error().code, EXDEV);
    EXPECT_TRUE(std::filesystem::is_empty(dir / "Desktop"));
    // The mount is undone before the check, so that the entry's own files under the mount point
    // are read.
    bound.reset();
    disk.reset();
    expectAllThere();
  }
  // Without a mount, all of it goes, a link as the link.
  auto folder = fs.openFolder(trash);
  // With no mount left, findMountIn gives an empty optional and removeTreeIn takes the whole
  // entry; the link is removed and its target is kept.
  EXPECT_EQ(fs.findMountIn(*folder, "olddir")->value_or("none"), "none");
  ASSERT_TRUE(fs.removeTreeIn(*folder, "olddir", EntryIdentity::of(*fs.statusIn(*folder, "olddir"))).ok());
  EXPECT_TRUE(std::filesystem::is_empty(trash));
  EXPECT_EQ(readFile(keep / "contract.pdf"), "signed");
}

TEST_F(MountInsideAnEntryTest, RemoveTreeNeverEntersAMountMadeWhileItRemoves) {
  // The late mount needs a private mount namespace; without one the test is skipped.
  if (const auto& error = morvantide::testing::enterPrivateMountNamespace(); !error.empty()) GTEST_SKIP() << error;
  // Mounted once the whole entry has been looked through, as the removal opens it.
  std::optional<PrivateBindMount> late;
  // late is filled only inside the hook's callback, so hook.ran() is checked before late is used.
  morvantide::testing::OpenHook hook(entry, 2, [&] { late.emplace(keep, entry / "share"); });
  if (!hook.error().empty()) GTEST_SKIP() << hook.error();

  const auto removed = fs.removeTree(entry);
  ASSERT_TRUE(hook.ran()) << "the entry was not opened again after it was looked through";
  ASSERT_TRUE(late->error().empty()) << late->error();
  ASSERT_FALSE(removed.ok());
  // The removal meets a mount it did not see when it looked through the entry and stops with
  // EBUSY; the user's files under keep remain.
  EXPECT_EQ(removed.error().code, EBUSY);
  EXPECT_EQ(readFile(keep / "contract.pdf"), "signed");
  EXPECT_EQ(readFile(keep / "sub/scan.jpg"), "scanned");
}

TEST_F(MountInsideAnEntryTest, RemoveTreeInRemovesOnlyTheEntryItWasShown) {
  auto folder = fs.openFolder(trash);
  ASSERT_TRUE(folder.ok());
  // The identity is taken from the entry as first seen.
  const auto shown = EntryIdentity::of(*fs.statusIn(*folder, "olddir"));
  // Another program trashed a new folder under the same name since.
  std::filesystem::rename(entry, dir / "Trash/elsewhere");
  writeFile(entry / "new.txt", "newer");
  // The name now holds a different folder, so removal stops with ESTALE and the new file remains.
  const auto removed = fs.removeTreeIn(*folder, "olddir", shown);
  ASSERT_FALSE(removed.ok());
  EXPECT_EQ(removed.error().code, ESTALE);
  EXPECT_EQ(readFile(entry / "new.txt"), "newer");
  // 'olddir/new.txt' holds a slash, so it is not a single name.
  for (const char* name : {"", ".", "..", "olddir/new.txt"}) {
    EXPECT_EQ(fs.removeTreeIn(*folder, name, shown).error().code, EINVAL) << name;
  }
}

// Names the instances Kernel and Steps, so each test name shows which walk ran.
INSTANTIATE_TEST_SUITE_P(Walks, FolderWalkTest,
                         ::testing::Values(PosixFileSystem::FolderWalk::kernel, PosixFileSystem::FolderWalk::steps),
                         [](const auto& info) {
                           return info.param == PosixFileSystem::FolderWalk::kernel ? "Kernel" : "Steps";
                         });

}  // namespace
}  // namespace morvantide::platform
