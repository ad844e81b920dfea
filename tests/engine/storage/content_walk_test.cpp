/*
 * Checks that ContentWalk::forEachContentFile visits each content file under a home exactly once,
 * in both the serial and the parallel strategy. One test fakes a bind mount by answering the
 * status of one folder with the status of another, so two paths report one device and inode. The
 * other test checks that folders named cache above home don't hide it, while cache entries below
 * the content folders are left out. Each test collects the visited paths relative to home and
 * compares them, in order, with the expected list.
 */
#include "engine/storage/content_walk.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "platform/paths.h"
#include "platform/testing/forwarding_file_system.h"
#include "support/temp_dir.h"

namespace morvantide::engine {
namespace {

using morvantide::testing::TempDir;
using morvantide::testing::writeFile;

// The machine's file system, except that one folder is another one mounted a second time (a bind
// mount): the same device and inode under a path that no link leads from.
class BindMountFileSystem final : public platform::testing::ForwardingFileSystem {
 public:
  BindMountFileSystem(std::filesystem::path mountPoint, std::filesystem::path source)
      : mountPoint_(std::move(mountPoint)), source_(std::move(source)) {}

  Result<platform::FileStatus> status(const std::filesystem::path& path, platform::FollowLinks follow) const override {
    // Only the mount point itself is redirected, compared in standard form so that other spellings
    // still match; entries below it pass through unchanged, so the shared identity shows only on
    // the folder's own status.
    return ForwardingFileSystem::status(platform::standardPath(path) == mountPoint_ ? source_ : path, follow);
  }

 private:
  std::filesystem::path mountPoint_;
  std::filesystem::path source_;
};

TEST(ContentWalk, AContentFolderMountedAgainAsAnotherIsWalkedOnceInBothStrategies) {
  TempDir dir;
  const auto home = platform::standardPath(dir / "home");
  writeFile(home / "Desktop/note", "n");
  // Music shows what Documents holds, as the mount would.
  for (const char* folder : {"Documents", "Music"}) writeFile(home / folder / "song", "la");
  const BindMountFileSystem fs(home / "Music", home / "Documents");
  for (const ScanStrategy strategy : {ScanStrategy::serial, ScanStrategy::parallel}) {
    std::vector<std::string> visited;
    EXPECT_TRUE(ContentWalk::forEachContentFile(
        fs, home,
        [&](const std::filesystem::path& path, const platform::FileStatus&, const ContentWalk::ContentRoot&) {
          visited.push_back(path.lexically_relative(home).string());
        },
        {}, strategy));
    // Music gives nothing because its status matches Documents, which comes earlier in walk order;
    // Documents/song is listed once.
    EXPECT_EQ(visited, (std::vector<std::string>{"Desktop/note", "Documents/song"}));
  }
}

TEST(ContentWalk, AHomeBelowAFolderNamedCacheIsWalkedAndOnlyCacheFoldersBelowContentAreLeftOut) {
  TempDir dir;
  for (const char* above : {"cache", "Caches", "srv/CACHE/users"}) {
    SCOPED_TRACE(above);
    const auto home = platform::standardPath(dir / above / "home");
    writeFile(home / "Documents/report", "r");
    // This Caches folder lies below a content folder, so it and its thumb are skipped even though
    // the same name above home is harmless.
    writeFile(home / "Documents/Caches/thumb", "t");
    writeFile(home / "Music/cache", "c");
    writeFile(home / "Music/album/song", "s");
    for (const ScanStrategy strategy : {ScanStrategy::serial, ScanStrategy::parallel}) {
      std::vector<std::string> visited;
      EXPECT_TRUE(ContentWalk::forEachContentFile(
          platform::systemFileSystem(), home,
          [&](const std::filesystem::path& path, const platform::FileStatus&, const ContentWalk::ContentRoot&) {
            visited.push_back(path.lexically_relative(home).string());
          },
          {}, strategy));
      // Music/cache is an entry named cache below content and is left out as well, though it is a
      // file and not a folder.
      EXPECT_EQ(visited, (std::vector<std::string>{"Documents/report", "Music/album/song"}));
    }
  }
}

}  // namespace
}  // namespace morvantide::engine
