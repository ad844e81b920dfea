// The App Uninstaller's inventory on a Linux desktop: the fixture's desktop entries, who installed
// each, what each left, and what an uninstall moves.
#include <gtest/gtest.h>

#include <map>

#include "platform/paths.h"
#include "platform/testing/fake_environment.h"
#include "platform/testing/fake_machine_facts.h"
#include "platform/testing/recording_audit_log.h"
#include "platform/tree_walker.h"
#include "services/apps/app_inventory.h"
#include "services/apps/desktop_app_catalog.h"
#include "services/desktop_services_fixture.h"
#include "support/temp_dir.h"

namespace morvantide::services {
namespace {

namespace fs = std::filesystem;
using morvantide::testing::allocatedSize;
using morvantide::testing::readFile;
using morvantide::testing::writeFile;
using App = AppInventory::InstalledApp;
using Arch = AppInventory::AppArchitecture;
using Kind = AppInventory::AppKind;
using Lines = std::vector<std::string>;

// For example, days(45) is 1080 hours.
constexpr std::chrono::hours days(int count) { return std::chrono::hours(24 * count); }

// facts and log are declared before inventory so they exist when it takes them. The inventory
// reads the fixture's desktop through the real file system.
class DesktopAppInventoryTest : public ::testing::Test, protected testing::DesktopServicesFixture {
 protected:
  platform::testing::FakeMachineFacts facts;
  platform::testing::RecordingAuditLog log;
  AppInventory inventory{locations, platform::systemFileSystem(), env, runner, facts, trash, log};

  // Each call runs a full listing, so the runner's command count grows with it. emplace keeps the
  // first app when two share a name.
  std::map<std::string, App> byName() {
    std::map<std::string, App> apps;
    for (auto& app : inventory.installedApps()) apps.emplace(app.name(), std::move(app));
    return apps;
  }

  App named(const std::string& name) {
    auto apps = byName();
    const auto found = apps.find(name);
    // A name that is not listed throws, and GoogleTest reports this as a failure of the test.
    if (found == apps.end()) throw std::runtime_error("not listed: " + name);
    return found->second;
  }

  static std::vector<std::pair<std::string, fs::path>> shown(const std::vector<AppInventory::LeftoverTrace>& traces) {
    std::vector<std::pair<std::string, fs::path>> out;
    for (const auto& trace : traces) out.emplace_back(trace.label, trace.url);
    return out;
  }

  std::string line(std::string_view outcome, const fs::path& target) const {
    return "[App Uninstaller] " + std::string(outcome) + " " + target.string() + " (0 B)";
  }

  fs::path trashed(const std::string& name) const { return home / ".local/share/Trash/files" / name; }
};

// The rows follow listing order. Package sizes are in KiB times 1024, so Calculator's 8'192
// becomes 8,388,608 bytes. System entries have no size, and only the AppImage and the user's own
// program are movable.
TEST_F(DesktopAppInventoryTest, ListsEachApplicationOfTheMenusWithWhoInstalledItItsSizeAndLastUse) {
  const struct {
    const char* name;
    Kind kind;
    std::optional<std::int64_t> size;
    std::optional<int> daysSinceUse;
    bool movable;
    std::optional<std::string> removal;
  } expected[] = {
      {"Calculator", Kind::package, 8'192 * 1024, 200, false, "sudo apt remove calculator"},
      {"Image Editor", Kind::package, 40'960 * 1024, 3, false, "sudo apt remove imageeditor"},
      {"Music Player", Kind::flatpak, 157'286'400, 90, false, "flatpak uninstall org.example.Player"},
      {"Notebook", Kind::flatpak, 52'428'800, std::nullopt, false, "flatpak uninstall --user org.example.Notebook"},
      {"Shell Snippet", Kind::system, std::nullopt, std::nullopt, false, std::nullopt},
      {"Sketch", Kind::appImage, allocatedSize(desktop.appImage()), 45, true, std::nullopt},
      // Never started since it was installed: no date of a use.
      {"Text Editor", Kind::package, 2'048 * 1024, std::nullopt, false, "sudo apt remove texteditor"},
      {"To-Do List", Kind::own, allocatedSize(desktop.ownProgram()), 10, true, std::nullopt},
      {"Vendor Tool", Kind::system, std::nullopt, std::nullopt, false, std::nullopt},
  };
  const auto apps = inventory.installedApps();
  ASSERT_EQ(apps.size(), std::size(expected));
  for (std::size_t i = 0; i < apps.size(); ++i) {
    const auto& app = apps[i];
    const auto& want = expected[i];
    EXPECT_EQ(app.name(), want.name);
    EXPECT_EQ(app.kind, want.kind) << want.name;
    EXPECT_EQ(app.sizeBytes, want.size) << want.name;
    // The expected date is env.now() minus the row's days. A row without days expects no date.
    EXPECT_EQ(app.lastOpenedDate, want.daysSinceUse ? std::optional(env.now() - days(*want.daysSinceUse)) : std::nullopt)
        << want.name;
    EXPECT_EQ(app.movable, want.movable) << want.name;
    EXPECT_EQ(app.removalCommand, want.removal) << want.name;
  }
  // A second listing, which the command counts below include.
  const auto apps2 = byName();
  EXPECT_EQ(apps2.at("Sketch").url, desktop.appImage());
  EXPECT_EQ(apps2.at("Sketch").bundleIdentifier, "appimagekit-sketch");
  EXPECT_EQ(apps2.at("Image Editor").url, desktop.system() / "usr/bin/imageeditor");
  EXPECT_EQ(apps2.at("Image Editor").iconName, "applications-graphics");
  EXPECT_EQ(apps2.at("Music Player").url, desktop.system() / "var/lib/flatpak/app/org.example.Player");
  EXPECT_EQ(apps2.at("Image Editor").architecture, Arch::intel);
  EXPECT_EQ(apps2.at("Sketch").architecture, Arch::intel);
  EXPECT_EQ(apps2.at("To-Do List").architecture, Arch::unknown);
  EXPECT_EQ(apps2.at("To-Do List").userEntry, home / ".local/share/applications/todo.desktop");
  // The package tools ran once each for every entry, flatpak once for each Flatpak.
  int dpkgSearches = 0;
  int flatpakQuestions = 0;
  for (const auto& command : runner.commandLines()) {
    dpkgSearches += command[0] == "/usr/bin/dpkg-query" && command[1] == "-S";
    flatpakQuestions += command[0] == "/usr/bin/flatpak";
  }
  // The test lists twice, once at the start and once through byName. Two Flatpaks per listing make
  // four flatpak runs.
  EXPECT_EQ(dpkgSearches, 2);  // two listings
  EXPECT_EQ(flatpakQuestions, 4);
}

TEST_F(DesktopAppInventoryTest, LastUseIsTheProgramsAccessDateOnlyWhereItIsRecordedAndListingLeavesIt) {
  // Listing reads the user's programs to tell what they are: their dates are put back.
  (void)inventory.installedApps();
  // named lists again after the first listing. The dates are still 45 and 10 days back, so reading
  // the programs did not count as a use.
  EXPECT_EQ(named("Sketch").lastOpenedDate, env.now() - days(45));
  EXPECT_EQ(named("To-Do List").lastOpenedDate, env.now() - days(10));
  // A file system mounted without access times records no use at all.
  facts.accessTimes = false;
  for (const auto& app : inventory.installedApps()) EXPECT_FALSE(app.lastOpenedDate) << app.name();
}

TEST_F(DesktopAppInventoryTest, OnlyTheUsersOwnProgramsAreRead) {
  // Programs of another owner (here root's, for a user 1000) would keep today's date as their
  // last use for good once read.
  env.setUserId(1000);
  // With user 1000, none of the programs are the user's, so `file` never runs.
  const auto apps = byName();
  for (const auto& command : runner.commandLines()) EXPECT_NE(command[0], "/usr/bin/file");
  EXPECT_EQ(apps.at("Vendor Tool").architecture, Arch::unknown);
  EXPECT_EQ(apps.at("Image Editor").architecture, Arch::intel);  // from the package
}

TEST_F(DesktopAppInventoryTest, NamesComeInTheUsersLanguage) {
  env.setMessagesLocale("de_AT.UTF-8");
  // A second inventory is built after the locale is set, over locations taken from the same env.
  AppInventory german{desktop.locations(env), platform::systemFileSystem(), env, runner, facts, trash, log};
  std::vector<std::string> names;
  for (const auto& app : german.installedApps()) names.push_back(app.name());
  EXPECT_NE(std::find(names.begin(), names.end(), "Bildbearbeitung"), names.end());
}

TEST_F(DesktopAppInventoryTest, LeftoversAreTheEntriesNamedAfterTheApplicationInTheXdgFolders) {
  const auto config = desktop.configHome();
  const auto cache = desktop.cacheHome();
  using Shown = std::vector<std::pair<std::string, fs::path>>;
  // An application installed from a package has no Desktop Entry trace among its leftovers.
  EXPECT_EQ(shown(inventory.leftoverTraces(named("Image Editor"))),
            (Shown{{"Cache", cache / "org.example.ImageEditor"}, {"Settings", config / "imageeditor"}}));
  EXPECT_EQ(shown(inventory.leftoverTraces(named("Sketch"))),
            (Shown{{"Desktop Entry", home / ".local/share/applications/appimagekit-sketch.desktop"},
                   {"Cache", cache / "Sketch"},
                   {"Settings", config / "Sketch"}}));
  // Its window class "todo-list" is none of the program's names: config/todo-list may be anyone's.
  EXPECT_EQ(shown(inventory.leftoverTraces(named("To-Do List"))),
            (Shown{{"Desktop Entry", home / ".local/share/applications/todo.desktop"},
                   {"Data", desktop.dataHome() / "todo"}}));
  EXPECT_EQ(shown(inventory.leftoverTraces(named("Music Player"))),
            (Shown{{"Flatpak Data", home / ".var/app/org.example.Player"}}));
  // A shell the entry runs is not the application: bash's history is nobody's leftover.
  EXPECT_EQ(shown(inventory.leftoverTraces(named("Shell Snippet"))), Shown{});
  // Index 1 is the Cache trace, whose size counts its single preview file.
  const auto sketch = inventory.leftoverTraces(named("Sketch"));
  EXPECT_EQ(sketch[1].sizeBytes, allocatedSize(cache / "Sketch/previews/1.png"));
}

TEST_F(DesktopAppInventoryTest, NoKeyRingKeyBrowserProfileOwnFolderOrOtherApplicationsFolderIsEverALeftover) {
  const auto apps = desktop.dataHome() / "applications";
  writeFile(desktop.dataHome() / "morvantide/cleanup-history.sqlite", "ours");
  writeFile(desktop.configHome() / "BraveSoftware/Brave-Browser/Default/Preferences", "{}");
  writeFile(desktop.dataHome() / "Trash/files/x", "trashed");
  const struct {
    const char* what;
    const char* keys;
    fs::path kept;
  } cases[] = {
      {"a window class naming the key rings", "StartupWMClass=keyrings\n", desktop.dataHome() / "keyrings"},
      {"a program named like a browser", "Exec=google-chrome\n", desktop.configHome() / "google-chrome"},
      {"an id naming a browser's folder", "StartupWMClass=BraveSoftware\n", desktop.configHome() / "BraveSoftware"},
      {"the application's own folders", "StartupWMClass=morvantide\n", desktop.dataHome() / "morvantide"},
      {"the Trash", "StartupWMClass=Trash\n", desktop.dataHome() / "Trash"},
      {"a hidden folder of home", "StartupWMClass=.ssh\n", home / ".ssh"},
      {"a path", "StartupWMClass=../../.ssh\n", home / ".ssh"},
      {"another application's settings", "StartupWMClass=imageeditor\n", desktop.configHome() / "imageeditor"},
  };
  for (const auto& c : cases) {
    // Written and made executable so that "Exec=google-chrome" resolves to a real program in
    // ~/.local/bin.
    writeFile(desktop.home() / ".local/bin/google-chrome", "#!/bin/sh\n");
    fs::permissions(desktop.home() / ".local/bin/google-chrome", fs::perms::owner_all);
    writeFile(apps / "probe.desktop", std::string("[Desktop Entry]\nType=Application\nName=Probe\n") +
                                          (std::string_view(c.keys).starts_with("Exec") ? "" : "Exec=todo\n") + c.keys);
    for (const auto& app : inventory.installedApps()) {
      for (const auto& trace : inventory.leftoverTraces(app)) {
        // A trace may be neither the kept path, nor inside it, nor a folder that holds it.
        EXPECT_FALSE(platform::isSameOrInside(trace.url, c.kept) || platform::isStrictlyInside(c.kept, trace.url))
            << c.what << ": " << app.name() << " offers " << trace.url;
      }
    }
  }
}

TEST_F(DesktopAppInventoryTest, UninstallingAnAppImageMovesExactlyItsFileItsEntryAndItsLeftovers) {
  const App sketch = named("Sketch");
  const auto traces = inventory.leftoverTraces(sketch);
  ASSERT_EQ(traces.size(), 3u);
  EXPECT_TRUE(inventory.uninstall(sketch, traces).empty());
  for (const auto& path : {desktop.appImage(), home / ".local/share/applications/appimagekit-sketch.desktop",
                           desktop.cacheHome() / "Sketch", desktop.configHome() / "Sketch"}) {
    EXPECT_FALSE(fs::exists(path)) << path;
  }
  // The cache and settings traces are both named Sketch, so the second arrives in the Trash as
  // "Sketch.2".
  for (const char* name : {"Sketch-2.1-x86_64.AppImage", "appimagekit-sketch.desktop", "Sketch", "Sketch.2"}) {
    EXPECT_TRUE(fs::exists(trashed(name))) << name;
  }
  EXPECT_EQ(log.messages(), (Lines{line("trashed", desktop.appImage()), line("trashed", traces[0].url),
                                   line("trashed", traces[1].url), line("trashed", traces[2].url)}));
  // Everything else of the desktop stays.
  EXPECT_TRUE(fs::exists(desktop.ownProgram()));
  EXPECT_TRUE(fs::exists(desktop.configHome() / "imageeditor"));
  // Nine were listed before; the AppImage and its entry are gone, leaving eight.
  EXPECT_EQ(inventory.installedApps().size(), 8u);
}

TEST_F(DesktopAppInventoryTest, APackagesApplicationStaysAndOnlyItsLeftoversMove) {
  const App editor = named("Image Editor");
  const auto traces = inventory.leftoverTraces(editor);
  EXPECT_TRUE(inventory.uninstall(editor, traces).empty());
  EXPECT_TRUE(fs::exists(desktop.system() / "usr/bin/imageeditor"));
  EXPECT_TRUE(fs::exists(desktop.systemApplications() / "org.example.ImageEditor.desktop"));
  EXPECT_FALSE(fs::exists(desktop.configHome() / "imageeditor"));
  // The log has no line for the application, only for its two leftovers.
  EXPECT_EQ(log.messages(), (Lines{line("trashed", traces[0].url), line("trashed", traces[1].url)}));
}

TEST_F(DesktopAppInventoryTest, TheUninstallMovesNothingOfTheSystemNorAnyFolderTheLeftoversLieIn) {
  // The app is marked as the user's own and movable, but its url is a system program, so it must
  // still be refused.
  App stray(desktop.system() / "usr/bin/calculator", "calculator", 0, std::nullopt, Arch::unknown);
  stray.kind = Kind::own;
  stray.movable = true;
  const std::vector<fs::path> refused{
      desktop.systemApplications() / "calculator.desktop",
      desktop.configHome(),
      desktop.cacheHome(),
      desktop.dataHome() / "applications",
      home / ".var/app",
      home / ".var",
      desktop.dataHome() / "keyrings",
      desktop.dataHome() / "keyrings/login.keyring",
      home / ".ssh",
      home / ".local",
      home,
  };
  std::vector<AppInventory::LeftoverTrace> traces;
  std::vector<fs::path> expected{stray.url};
  for (const auto& path : refused) {
    traces.emplace_back(path, "Settings", 0);
    expected.push_back(path);
  }
  // Nothing is moved. The app and all eleven paths come back in order, and all stay on disk.
  EXPECT_EQ(inventory.uninstall(stray, traces), expected);
  for (const auto& path : refused) EXPECT_TRUE(fs::exists(path)) << path;
  EXPECT_TRUE(fs::exists(stray.url));
}

// An application unpacked into a folder of its own under the home (a JetBrains Toolbox app, an
// editor in ~/opt) is that folder; a program in a folder that holds more than the application is
// only itself.
TEST_F(DesktopAppInventoryTest, AnApplicationInAFolderOfItsOwnIsThatFolderWithItsSize) {
  // In each case the url is either the application's own folder or, where the folder is not the
  // app's alone, the program itself.
  const fs::path toolbox = desktop.dataHome() / "JetBrains/Toolbox";
  const fs::path idea = toolbox / "apps/intellij-idea-ultimate";
  const struct {
    const char* id;
    const char* name;
    fs::path program;
    fs::path url;
  } cases[] = {
      {"jetbrains-idea-6b1c2d", "IntelliJ IDEA Ultimate", idea / "bin/idea.sh", idea},
      {"editor", "Editor", home / "opt/editor/bin/editor", home / "opt/editor"},
      {"telegram", "Telegram Desktop", home / "opt/Telegram/Telegram", home / "opt/Telegram"},
      // The Toolbox's own folder holds the programs of the applications it installed.
      {"jetbrains-toolbox", "Toolbox", toolbox / "bin/jetbrains-toolbox", toolbox / "bin/jetbrains-toolbox"},
      // ~/.local/bin and the home hold whatever the user put there.
      {"mytool", "My Tool", home / ".local/bin/mytool", home / ".local/bin/mytool"},
      {"loose", "Loose", home / "loose", home / "loose"},
      {"backup", "Backup", home / "scripts/backup.sh", home / "scripts/backup.sh"},
      // One folder, two applications' programs: neither application is the folder.
      {"suite", "Suite", home / "opt/suite/bin/suite", home / "opt/suite/bin/suite"},
      {"suite-helper", "Suite Helper", home / "opt/suite/bin/suite-helper", home / "opt/suite/bin/suite-helper"},
      // A content folder is the user's, whatever it holds.
      {"unpacked", "Unpacked", home / "Downloads/unpacked/bin/unpacked", home / "Downloads/unpacked/bin/unpacked"},
  };
  for (const auto& c : cases) {
    writeFile(c.program, "#!/bin/sh\n");
    fs::permissions(c.program, fs::perms::owner_all);
    // The library goes beside the program, as in bin/lib/app.jar. Suite and Suite Helper write the
    // same file.
    writeFile(c.program.parent_path() / "lib/app.jar", std::string(20'000, 'j'));
    // The program is quoted and followed by the %u field code.
    writeFile(desktop.dataHome() / "applications" / (std::string(c.id) + ".desktop"),
              "[Desktop Entry]\nType=Application\nName=" + std::string(c.name) + "\nExec=\"" + c.program.string() +
                  "\" %u\n");
  }
  const auto apps = byName();
  for (const auto& c : cases) {
    const App& app = apps.at(c.name);
    EXPECT_EQ(app.url, c.url) << c.name;
    EXPECT_TRUE(app.movable) << c.name;
    // A folder's size is all it holds, its library beside the program included.
    const auto size = c.url == c.program ? allocatedSize(c.program)
                                         : platform::allocatedTreeSize(platform::systemFileSystem(), c.url).bytes;
    if (c.url != c.program) {
      EXPECT_GE(size, allocatedSize(c.program) + allocatedSize(c.program.parent_path() / "lib/app.jar")) << c.name;
    }
    EXPECT_EQ(app.sizeBytes, size) << c.name;
  }
  // The uninstall moves the folder whole, and only it, through its gate.
  const App ide = apps.at("IntelliJ IDEA Ultimate");
  // The folder lands in the Trash under its own name, while the Toolbox program it sits beside
  // stays.
  EXPECT_TRUE(inventory.uninstall(ide, inventory.leftoverTraces(ide)).empty());
  EXPECT_TRUE(fs::exists(trashed("intellij-idea-ultimate") / "bin/idea.sh"));
  EXPECT_FALSE(fs::exists(idea));
  EXPECT_TRUE(fs::exists(toolbox / "bin/jetbrains-toolbox"));
}

// A package's application is the package of its program, not the one of its entry.
TEST_F(DesktopAppInventoryTest, APackagesApplicationNamesThePackageOfItsProgram) {
  const fs::path vim = desktop.system() / "usr/bin/vim";
  writeFile(vim, "#!/bin/sh\n");
  fs::permissions(vim, fs::perms::owner_all);
  writeFile(desktop.systemApplications() / "vim.desktop", "[Desktop Entry]\nType=Application\nName=Vim\nExec=vim %F\n");
  // The entry's package and the program's package differ, and the removal command and size follow
  // the program's.
  desktop.owners[desktop.systemApplications() / "vim.desktop"] = "vim-common";
  desktop.owners[vim] = "vim";
  desktop.packages.push_back({"vim", 4'000, "amd64"});
  desktop.packages.push_back({"vim-common", 400, "all"});
  writeFile(desktop.configHome() / "vim/vimrc", "set nu\n");
  const App app = named("Vim");
  EXPECT_EQ(app.removalCommand, "sudo apt remove vim");
  // The 4'000 KiB give 4,096,000 bytes.
  EXPECT_EQ(app.sizeBytes, 4'000 * 1024);
  EXPECT_EQ(shown(inventory.leftoverTraces(app)),
            (std::vector<std::pair<std::string, fs::path>>{{"Settings", desktop.configHome() / "vim"}}));
  // An entry that runs an interpreter stays the application of its entry's package.
  desktop.owners[desktop.system() / "usr/local/share/applications/shell-snippet.desktop"] = "snippets";
  EXPECT_EQ(named("Shell Snippet").removalCommand, "sudo apt remove snippets");
}

TEST(DesktopAppCatalog, TheProgramIsTheFirstArgumentAfterEnvAndItsVariables) {
  using Exec = std::vector<std::string>;
  EXPECT_EQ(DesktopAppCatalog::programOf(Exec{"gimp", "--new"}), "gimp");
  EXPECT_EQ(DesktopAppCatalog::programOf(Exec{"env", "A=1", "B=2", "/opt/app/run", "x"}), "/opt/app/run");
  EXPECT_EQ(DesktopAppCatalog::programOf(Exec{"/usr/bin/env", "GDK_BACKEND=x11", "app"}), "app");
  // An option such as -i after env, or no word left after the variables, gives no program.
  EXPECT_FALSE(DesktopAppCatalog::programOf(Exec{"env", "-i", "app"}));
  EXPECT_FALSE(DesktopAppCatalog::programOf(Exec{"env", "A=1"}));
  EXPECT_FALSE(DesktopAppCatalog::programOf(Exec{}));
}

}  // namespace
}  // namespace morvantide::services
