/*
 * Tests how LaunchItemManager lists the agent property lists in the home's Library/LaunchAgents
 * folder, and how it disables, enables and removes them. Each test writes real files under a
 * temporary home. The manager works through three test helpers: a file system that can be made to
 * fail chosen operations, a command runner that records each launchctl command line, and a
 * freedesktop trash under that home. Listings are taken fresh through items(). Every change is
 * then checked both on disk and in the recorded commands, including that a refused change runs no
 * command.
 */
#include "services/startup/launch_item_manager.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>

#include "platform/testing/fake_environment.h"
#include "platform/testing/faulty_file_system.h"
#include "platform/testing/scripted_command_runner.h"
#include "services/property_list_fixtures.h"
#include "support/change_since_listed.h"
#include "support/temp_dir.h"
#include "platform/freedesktop/freedesktop_trash.h"

namespace morvantide::services {
namespace {

using morvantide::testing::makeSymlink;
using morvantide::testing::readFile;
using morvantide::testing::TempDir;
using morvantide::testing::writeFile;
using platform::StandardError;
using platform::testing::FakeEnvironment;
using platform::testing::FaultyFileSystem;
using platform::testing::FsOperation;
using platform::testing::ScriptedCommandRunner;
using Item = LaunchItemManager::LaunchItem;
using Commands = std::vector<std::vector<std::string>>;
using namespace fixtures;
namespace fs = std::filesystem;

// Members are built in declaration order, so the paths, environment, file system, runner and trash
// must stay above the manager, which is built from them.
class LaunchItemManagerTest : public ::testing::Test {
 protected:
  TempDir dir;
  fs::path home = dir / "home";
  fs::path agents = home / "Library/LaunchAgents";
  FakeEnvironment env{home};
  FaultyFileSystem fileSystem;
  ScriptedCommandRunner runner;
  platform::FreedesktopTrash trash{fileSystem, env};
  LaunchItemManager manager{fileSystem, env, runner, trash};

  void SetUp() override {
    // Like a Linux machine: there is no /bin/launchctl to start.
    runner.setDefaultOutcome(std::nullopt);
  }

  // Writes an XML property list whose only key is the given Label and returns its path, whatever
  // the file name; callers use it for names that should be listed and names that should not.
  fs::path agent(const std::string& name, const std::string& label) {
    writeFile(agents / name, xmlPlist("<key>Label</key><string>" + label + "</string>"));
    return agents / name;
  }

  // Finds the item for a path in a fresh listing. A path that is not listed records a non-fatal
  // failure and yields an item with an empty label, so the test goes on and its later checks fail
  // instead.
  Item itemAt(const fs::path& url) {
    for (const auto& item : manager.items()) {
      if (item.url == url) return item;
    }
    ADD_FAILURE() << "not listed: " << url;
    return Item(url, "", false);
  }

  // Expects a listing of exactly one agent; an empty listing returns a placeholder rather than
  // indexing an empty vector.
  Item only() {
    const auto items = manager.items();
    EXPECT_EQ(items.size(), 1u);
    return items.empty() ? Item("", "", false) : items[0];
  }
};

TEST_F(LaunchItemManagerTest, ListsEnabledAndDisabledAgentsByLabelIgnoringCase) {
  agent("z.plist", "Zeta");
  agent("b.plist.disabled", "alpha");
  // The listing reads binary property lists as well as XML, so this agent's label is Mid.
  writeFile(agents / "e.plist", binaryPlist(xmlPlist("<key>Label</key><string>Mid</string>")));
  // An integer label, no label, a binary file cut 8 bytes short and a file grown to 50 MiB all
  // fall back to the file name without .plist as their label, as the expected list shows.
  writeFile(agents / "number.plist", xmlPlist("<key>Label</key><integer>4</integer>"));
  writeFile(agents / "nolabel.plist", xmlPlist("<key>Program</key><string>/bin/true</string>"));
  const std::string binary = binaryPlist(xmlPlist("<key>Label</key><string>Cut</string>"));
  writeFile(agents / "cut.plist", binary.substr(0, binary.size() - 8));
  writeFile(agents / "huge.plist", xmlPlist("<key>Label</key><string>Huge</string>"));
  // 50 << 20 bytes is 50 MiB; the file still begins with valid XML, yet its label comes from the
  // name, huge rather than Huge.
  fs::resize_file(agents / "huge.plist", std::uintmax_t{50} << 20);
  // Only names ending in .plist or .plist.disabled that do not start with a dot are listed, so
  // none of these appear although each holds a readable label.
  for (const char* leftOut : {"x.txt", "x.disabled", ".hidden.plist", "x.plist.disabled.disabled", "plist"}) {
    agent(leftOut, "Left out");
  }

  const auto items = manager.items();
  std::vector<std::tuple<std::string, std::string, bool>> seen;
  for (const auto& item : items) seen.emplace_back(item.label, fs::path(item.url).filename(), item.isDisabled);
  // Sorting ignores case: alpha comes before cut, and Mid before nolabel, though a byte-wise order
  // would put upper-case letters first.
  EXPECT_EQ(seen, (std::vector<std::tuple<std::string, std::string, bool>>{
                      {"alpha", "b.plist.disabled", true},
                      {"cut", "cut.plist", false},
                      {"huge", "huge.plist", false},
                      {"Mid", "e.plist", false},
                      {"nolabel", "nolabel.plist", false},
                      {"number", "number.plist", false},
                      {"Zeta", "z.plist", false},
                  }));
  // The url is the full path in the agents folder, not just the file name compared above.
  EXPECT_EQ(items[0].url, agents / "b.plist.disabled");
  EXPECT_NE(manager.items()[0], items[0]);  // a new id for every listing
}

TEST_F(LaunchItemManagerTest, NoAgentsFolderListsNothing) { EXPECT_TRUE(manager.items().empty()); }

TEST_F(LaunchItemManagerTest, EnablingRenamesBackThenLoads) {
  agent("x.plist.disabled", "com.example.x");
  // Enabling a disabled item returns true once the file has lost its .disabled suffix.
  EXPECT_TRUE(manager.setDisabled(only(), false));
  EXPECT_TRUE(fs::exists(agents / "x.plist"));
  EXPECT_FALSE(fs::exists(agents / "x.plist.disabled"));
  // The load names the path after the rename, so the rename comes first.
  EXPECT_EQ(runner.commandLines(), (Commands{{"/bin/launchctl", "load", (agents / "x.plist").string()}}));
  // launchctl's own error text would reach its output, which is read and ignored.
  EXPECT_EQ(runner.standardErrors(), std::vector{StandardError::mergeWithOutput});
}

TEST_F(LaunchItemManagerTest, DisablingUnloadsThenRenames) {
  agent("x.plist", "com.example.x");
  const Item item = only();
  // The first disable unloads under the enabled name and then renames the file.
  EXPECT_TRUE(manager.setDisabled(item, true));
  EXPECT_TRUE(fs::exists(agents / "x.plist.disabled"));
  EXPECT_FALSE(fs::exists(agents / "x.plist"));
  // Disabling what is already disabled only unloads it again.
  EXPECT_TRUE(manager.setDisabled(only(), true));
  EXPECT_TRUE(fs::exists(agents / "x.plist.disabled"));
  const std::string disabled = (agents / "x.plist.disabled").string();
  // Two unloads and no load: each names the file as it lay when its call began.
  EXPECT_EQ(runner.commandLines(), (Commands{{"/bin/launchctl", "unload", (agents / "x.plist").string()},
                                             {"/bin/launchctl", "unload", disabled}}));
}

TEST_F(LaunchItemManagerTest, ARenameOntoATakenNameFailsAndLeavesBothFiles) {
  agent("x.plist", "enabled copy");
  writeFile(agents / "x.plist.disabled", "an older disabled copy");
  // The target x.plist.disabled already exists, so the rename fails instead of overwriting it.
  EXPECT_FALSE(manager.setDisabled(itemAt(agents / "x.plist"), true));
  EXPECT_EQ(readFile(agents / "x.plist.disabled"), "an older disabled copy");
  EXPECT_TRUE(fs::exists(agents / "x.plist"));
  // The unload came first and is not undone.
  EXPECT_EQ(runner.commandLines(), (Commands{{"/bin/launchctl", "unload", (agents / "x.plist").string()}}));

  // Enabling onto the taken name fails the same way, and loads nothing.
  EXPECT_FALSE(manager.setDisabled(itemAt(agents / "x.plist.disabled"), false));
  // Still only the first unload: with the rename refused, no load was run.
  EXPECT_EQ(runner.commandLines().size(), 1u);
}

TEST_F(LaunchItemManagerTest, RemovingUnloadsByThePathAsItLiesAndTrashesTheFile) {
  agent("x.plist.disabled", "com.example.x");
  const Item item = only();
  // A disabled item is unloaded under its .disabled path, not the name it would have when enabled.
  EXPECT_TRUE(manager.remove(item));
  EXPECT_FALSE(fs::exists(item.url));
  // The trash lies under the home's .local/share, and the file keeps its name there.
  EXPECT_TRUE(fs::exists(home / ".local/share/Trash/files/x.plist.disabled"));
  EXPECT_EQ(runner.commandLines(), (Commands{{"/bin/launchctl", "unload", item.url.string()}}));

  const fs::path kept = agent("y.plist", "com.example.y");
  // Makes only the move of this path fail; the removal then reports failure and the agent stays
  // where it was.
  fileSystem.fail(FsOperation::move, kept);
  EXPECT_FALSE(manager.remove(only()));
  EXPECT_TRUE(fs::exists(kept));
}

// An agent replaced under its name since the listing (an installer that wrote it anew), or
// written to since, is neither unloaded nor moved, and the removal says it changed.
TEST_F(LaunchItemManagerTest, AnAgentThatChangedSinceTheListingStaysWhereItIs) {
  // The agent's time is set an hour back before listing, so a write now moves it forward, while
  // the replaced copy can keep the same old time.
  const auto anHourAgo = std::chrono::system_clock::now() - std::chrono::hours(1);
  const auto file = agents / "x.plist";
  // The replaced case keeps the same contents and the same old time, so only the file's identity
  // tells it apart; the modified case changes contents and time.
  const morvantide::testing::ChangeSinceListed cases[] = {
      {"replaced", [&] { morvantide::testing::replaceFile(file, readFile(file), anHourAgo); }},
      {"modified", [&] { writeFile(file, xmlPlist("<key>Label</key><string>com.example.y</string>")); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    agent("x.plist", "com.example.x");
    morvantide::testing::setModificationTime(file, anHourAgo);
    const Item item = only();
    c.change();
    // remove returns a result with separate removed and changed flags; other tests check it
    // directly as a truth value.
    const auto removal = manager.remove(item);
    EXPECT_FALSE(removal.removed);
    EXPECT_TRUE(removal.changed);
    EXPECT_TRUE(fs::exists(file));
    // Not even the unload ran, so the check for a change comes before launchctl.
    EXPECT_TRUE(runner.commandLines().empty());
    // Deletes the file so the next case starts from a newly written agent.
    fs::remove(file);
  }
}

TEST_F(LaunchItemManagerTest, ChangesOnlyAnAgentFileDirectlyInTheAgentsFolderAsItReallyLies) {
  agent("kept.plist", "com.example.kept");
  writeFile(home / "Documents/report.plist", "mine");
  writeFile(agents / "sub/inner.plist", "inner");
  writeFile(agents / "notes.txt", "not an agent");
  writeFile(dir / "elsewhere/x.plist", "outside home");
  // A relative path is refused though kept.plist lies under it from home, and a path with .. is
  // refused though it names a real file.
  const struct {
    const char* what;
    fs::path url;
  } refused[] = {
      {"a file elsewhere in home", home / "Documents/report.plist"},
      {"a file outside home", dir / "elsewhere/x.plist"},
      {"a path that climbs out of the folder", agents / "../../Documents/report.plist"},
      {"a file in a sub-folder", agents / "sub/inner.plist"},
      {"the folder itself", agents},
      {"a file that is no agent", agents / "notes.txt"},
      {"a relative path", "Library/LaunchAgents/kept.plist"},
  };
  for (const auto& c : refused) {
    for (const bool disabled : {true, false}) {
      // The item's current state is always the opposite of the one asked for, so each call would
      // really change it if it were allowed.
      EXPECT_FALSE(manager.setDisabled(Item(c.url, "x", !disabled), disabled)) << c.what;
    }
    EXPECT_FALSE(manager.remove(Item(c.url, "x", false))) << c.what;
  }
  // Every file tried keeps its contents, and the folder itself is still there.
  EXPECT_EQ(readFile(home / "Documents/report.plist"), "mine");
  EXPECT_EQ(readFile(dir / "elsewhere/x.plist"), "outside home");
  EXPECT_EQ(readFile(agents / "sub/inner.plist"), "inner");
  EXPECT_EQ(readFile(agents / "notes.txt"), "not an agent");
  EXPECT_TRUE(fs::is_directory(agents));
  // Nothing refused was unloaded either.
  EXPECT_TRUE(runner.commandLines().empty());
}

TEST_F(LaunchItemManagerTest, AnAgentsFolderThatIsALinkChangesNothingWhereItLeads) {
  // The folder leads out of home, or to another folder of the user's: what is listed through
  // it does not lie in the agents folder.
  for (const fs::path& target : {dir / "shared/LaunchAgents", home / "dotfiles/LaunchAgents"}) {
    // Each round replaces the agents folder with a link to the target, so the listing goes through
    // the link.
    fs::remove_all(agents);
    writeFile(target / "x.plist", xmlPlist("<key>Label</key><string>com.example.x</string>"));
    makeSymlink(target, agents);
    // The agent is still listed through the link, yet both changes are refused and the target's
    // file keeps its name.
    const Item item = only();
    EXPECT_FALSE(manager.setDisabled(item, true)) << target;
    EXPECT_FALSE(manager.remove(item)) << target;
    EXPECT_TRUE(fs::exists(target / "x.plist")) << target;
    EXPECT_FALSE(fs::exists(target / "x.plist.disabled")) << target;
    // Removes only the link, so the next round can put a new one in its place.
    fs::remove(agents);
  }
  // So does a Library folder that is a link.
  writeFile(dir / "otherLibrary/LaunchAgents/y.plist", xmlPlist("<key>Label</key><string>y</string>"));
  fs::remove_all(home / "Library");
  // Only the Library folder is a link here; LaunchAgents below it is a real folder, and the
  // removal is still refused with no unload.
  makeSymlink(dir / "otherLibrary", home / "Library");
  EXPECT_FALSE(manager.remove(only()));
  EXPECT_TRUE(fs::exists(dir / "otherLibrary/LaunchAgents/y.plist"));
  EXPECT_TRUE(runner.commandLines().empty());
}

TEST_F(LaunchItemManagerTest, AHomeReachedThroughALinkStillHoldsItsAgents) {
  const fs::path realHome = dir / "data/home";
  writeFile(realHome / "Library/LaunchAgents/x.plist", xmlPlist("<key>Label</key><string>x</string>"));
  makeSymlink(realHome, dir / "linkedHome");
  // A link above the home is accepted: the environment names linkedHome, and the rename lands in
  // the real folder behind it.
  FakeEnvironment linkedEnv{dir / "linkedHome"};
  platform::FreedesktopTrash linkedTrash{fileSystem, linkedEnv};
  // A separate manager with its own environment and trash, sharing the fixture's file system and
  // runner.
  LaunchItemManager linked{fileSystem, linkedEnv, runner, linkedTrash};
  const auto items = linked.items();
  ASSERT_EQ(items.size(), 1u);
  EXPECT_TRUE(linked.setDisabled(items[0], true));
  EXPECT_TRUE(fs::exists(realHome / "Library/LaunchAgents/x.plist.disabled"));
}

}  // namespace
}  // namespace morvantide::services
