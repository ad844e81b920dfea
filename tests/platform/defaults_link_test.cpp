// A settings file kept elsewhere and linked into place, as dotfile managers (GNU Stow, chezmoi's
// symlink mode, yadm) do: the file parses, yet the store reads it as unusable.
#include "platform/defaults_store.h"

#include <gtest/gtest.h>

#include "platform/defaults_keys.h"
#include "support/temp_dir.h"

namespace morvantide::platform {
namespace {

using morvantide::testing::makeSymlink;
using morvantide::testing::TempDir;
using morvantide::testing::writeFile;

TEST(DefaultsStoreLink, ASettingsFileLinkedIntoPlaceIsReadNotMovedAsideAsBroken) {
  TempDir dir;
  const auto file = defaultsFileIn(dir / "config");
  const auto kept = dir / "dotfiles/morvantide/defaults.json";
  writeFile(kept, R"({"safeMode": {"type": "bool", "value": false}})");
  std::filesystem::create_directories(file.parent_path());
  makeSymlink(kept, file);

  ASSERT_TRUE(std::filesystem::is_symlink(file));
  const DefaultsStore store(systemFileSystem(), file);
  if (store.unusableFile()) ADD_FAILURE() << "declared unusable (" << store.unusableFile()->reason << "), moved to "
                                          << (store.unusableFile()->movedTo ? store.unusableFile()->movedTo->string() : "");
  EXPECT_FALSE(store.boolValue(defaults_keys::safeMode)) << "the user's setting is not applied";
  EXPECT_TRUE(std::filesystem::is_symlink(file)) << "the user's link was moved aside";
}

}  // namespace
}  // namespace morvantide::platform
