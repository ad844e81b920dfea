#include "engine/common/item_owners.h"

#include <gtest/gtest.h>

#include "platform/testing/fake_desktop_session.h"
#include "platform/testing/fake_environment.h"
#include "support/linux_home.h"
#include "support/temp_dir.h"

namespace morvantide::engine {
namespace {

namespace fs = std::filesystem;

// The menus' names come first, by the desktop file id each kind of place gives its entry; the
// table's and the folder's own after. What lies in no application's folder, or in a folder a
// generic word names, has no owner.
TEST(ItemOwnersTest, AnItemsApplicationIsNamedAsTheMenusTheTableOrItsFolderNameIt) {
  testing::TempDir dir;
  const testing::LinuxHome h(dir / "home");
  platform::testing::FakeEnvironment env(h.home);
  env.setTemporaryDirectory((h.home / ".tmp").string() + "/");
  fs::create_directories(h.home / ".tmp");
  platform::testing::FakeDesktopSession desktop;
  desktop.addApplicationName("google-chrome.desktop", "Google Chrome Beta");
  desktop.addApplicationName("code.desktop", "Code - OSS");
  desktop.addApplicationName("zoom-client_zoom-client.desktop", "Zoom Workplace");
  desktop.addApplicationName("org.gnome.Maps.desktop", "Maps");
  // Asked for by a name no folder below has: never used.
  desktop.addApplicationName("Default.desktop", "Wrong");
  // Any program may write an entry: its name is one line, and a blank one names nothing.
  desktop.addApplicationName("editor.desktop", "\tEditor\nConfirm: nothing moves\r\n");
  desktop.addApplicationName("java.desktop", " \n ");
  const ItemOwners owners(linuxLayout(), BaseFolders::of(platform::systemFileSystem(), env, linuxLayout()), desktop);

  struct Case {
    fs::path path;
    std::optional<std::string> application;
    std::string kind = {};
  };
  const Case cases[] = {
      {h.cache / "google-chrome/Default", "Google Chrome Beta"},
      {h.config / "Code/Cache", "Code - OSS"},
      {h.cache / "chromium/Default", "Chromium"},
      {h.cache / "some-app/cache.bin", "some-app"},
      {h.cache / "editor/x", "Editor Confirm: nothing moves"},
      {h.home / ".java/deployment/cache", "Java"},
      {h.home / "snap/zoom-client/common/.cache/zoom-0-b.dat", "Zoom Workplace", "Snap"},
      {h.home / "snap/other-snap/common/.cache/x", "other-snap", "Snap"},
      {h.home / ".var/app/org.gnome.Maps/cache/tiles", "Maps", "Flatpak"},
      {h.home / ".var/app/com.google.Chrome/cache/google-chrome/Default", "Google Chrome", "Flatpak"},
      {h.home / ".mozilla/firefox/Crash Reports/pending", "Firefox"},
      {h.home / ".local/share/wineprefixes/office/drive_c/windows/temp/x", "Wine"},
      // A folder nobody names is named as it always was.
      {h.cache / "fontconfig", std::nullopt},
      {h.cache / "logs/x", std::nullopt},
      {h.home / ".tmp/build-4711", std::nullopt},
      {h.home / "Documents/report.odt", std::nullopt},
      {dir / "elsewhere/.cache/x", std::nullopt},
      {"Default", std::nullopt},
  };
  std::vector<fs::path> paths;
  for (const auto& c : cases) paths.push_back(c.path);
  const auto found = owners.of(paths);
  ASSERT_EQ(found.size(), paths.size());
  for (std::size_t i = 0; i < paths.size(); ++i) {
    const auto& c = cases[i];
    EXPECT_EQ(found[i] ? std::optional(found[i]->application) : std::nullopt, c.application) << c.path;
    if (found[i]) {
      EXPECT_EQ(found[i]->kind, c.kind) << c.path;
    }
  }
}

}  // namespace
}  // namespace morvantide::engine
