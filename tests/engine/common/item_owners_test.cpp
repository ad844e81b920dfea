#include "engine/common/item_owners.h"

#include <gtest/gtest.h>

#include "platform/testing/fake_desktop_session.h"
#include "platform/testing/fake_environment.h"
#include "support/linux_home.h"
#include "support/temp_dir.h"

namespace morvantide::engine {
namespace {

namespace fs = std::filesystem;

// The menus' names come first, by the desktop file id each kind of place gives its entry or by
// the last part of an entry's id; the table's and the folder's own after. A cache every desktop
// has is named as what it is. What lies in no application's folder, or in a folder a generic word
// names, has no owner.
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
  // An entry whose id's last part is a folder's name names it; a generic word names no
  // application, and a last part two entries share names none.
  desktop.addApplicationName("org.gnome.Evolution.desktop", "Evolution");
  desktop.addApplicationName("org.gnome.Logs.desktop", "Logs");
  desktop.addApplicationName("org.example.Notes.desktop", "Notes");
  desktop.addApplicationName("com.other.notes.desktop", "Other Notes");
  const ItemOwners owners(linuxLayout(), BaseFolders::of(platform::systemFileSystem(), env, linuxLayout()), desktop);

  struct Case {
    fs::path path;
    std::optional<std::string> application;
    std::string kind = {};
    std::string what = {};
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
      {h.cache / "evolution", "Evolution"},
      {h.cache / "notes/x", "notes"},
      // The caches every desktop has are what they are, after the application whose home holds them.
      {h.cache / "fontconfig", "Font cache"},
      {h.cache / "mesa_shader_cache", "Mesa shader cache"},
      {h.home / ".npm/_cacache", "npm cache"},
      {h.home / ".var/app/org.gnome.Maps/cache/fontconfig", "Maps", "Flatpak", "Font cache"},
      {h.home / "snap/code/150/.cache/mesa_shader_cache", "Visual Studio Code", "Snap", "Mesa shader cache"},
      // A folder nobody names is named as it always was.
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
      EXPECT_EQ(found[i]->what, c.what) << c.path;
    }
  }
}

}  // namespace
}  // namespace morvantide::engine
