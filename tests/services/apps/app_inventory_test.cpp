/*
 * Tests the app inventory against a temporary home and Applications folder. It checks three jobs:
 * listing app bundles with their identifier, size, last use and architecture; finding leftover
 * traces under ~/Library for a bundle identifier; and moving an app and its traces to a
 * freedesktop Trash, one audit line per target. The fixture builds one fault-injecting file
 * system, scripted command runner, fake environment, trash and recording log, and passes them all
 * into the inventory. A test can then script `file` answers, count or fail file-system operations
 * and read back every logged line. The uninstall tests use a subclass whose fields create
 * Example.app and whose SetUp adds a cache folder and a preferences file.
 */
#include "services/apps/app_inventory.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <gtest/gtest.h>

#include <chrono>
#include <functional>

#include "platform/paths.h"
#include "platform/testing/fake_environment.h"
#include "platform/testing/faulty_file_system.h"
#include "platform/testing/recording_audit_log.h"
#include "platform/testing/scripted_command_runner.h"
#include "services/property_list_fixtures.h"
#include "support/change_since_listed.h"
#include "support/shown_item.h"
#include "support/temp_dir.h"
#include "platform/freedesktop/freedesktop_trash.h"

namespace morvantide::services {
namespace {

using morvantide::testing::allocatedSize;
using morvantide::testing::makeDirectory;
using morvantide::testing::makeSymlink;
using morvantide::testing::TempDir;
using morvantide::testing::writeFile;
using morvantide::testing::writeFileOfSize;
using platform::CommandLine;
using platform::ProcessOutcome;
using platform::SystemTime;
using platform::testing::FakeEnvironment;
using platform::testing::FaultyFileSystem;
using platform::testing::FsOperation;
using platform::testing::RecordingAuditLog;
using platform::testing::ScriptedCommandRunner;
using Arch = AppInventory::AppArchitecture;
using Lines = std::vector<std::string>;
using namespace fixtures;
namespace fs = std::filesystem;

// Sets only the access time, to whole seconds, leaves the modification time alone and does not
// follow a final symlink. A failing call is a fatal assertion, which returns from this helper
// only, not from the calling test.
void setAccessTime(const fs::path& path, SystemTime time) {
  timespec times[2];
  times[0].tv_sec = std::chrono::system_clock::to_time_t(time);
  times[0].tv_nsec = 0;
  times[1].tv_sec = 0;
  // With UTIME_OMIT in tv_nsec, the second slot's tv_sec is ignored, so the 0 there is not a date.
  times[1].tv_nsec = UTIME_OMIT;
  ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, AT_SYMLINK_NOFOLLOW), 0);
}

// Fields are built in declaration order, so dir and the paths derived from it exist before env,
// trash and inventory take them. Moving a field above one it uses would read that field before it
// is constructed.
class AppInventoryTest : public ::testing::Test {
 protected:
  TempDir dir;
  fs::path home = dir / "home";
  fs::path library = home / "Library";
  fs::path applications = dir / "Applications";
  FakeEnvironment env{home};
  FaultyFileSystem fileSystem;
  ScriptedCommandRunner runner;
  // The freedesktop trash files trashed entries under home/.local/share/Trash/files, which is the
  // folder inTrash checks.
  platform::FreedesktopTrash trash{fileSystem, env};
  RecordingAuditLog log;
  // The inventory gets std::nullopt as its first argument and the temporary Applications folder as
  // the place it lists. Every file-system call, command and log line therefore passes through the
  // fixture's fakes.
  AppInventory inventory{std::nullopt, fileSystem, env, runner, trash, log, applications};

  // An app bundle whose Info.plist names the identifier and the executable (each when given);
  // the executable file is written unless told otherwise.
  fs::path bundle(const std::string& name, std::optional<std::string> identifier,
                  std::optional<std::string> executable = std::nullopt, bool binary = false,
                  bool writeExecutable = true) {
    // The name may hold a slash, such as "Utilities/Inner.app", which builds a bundle one folder
    // deeper.
    const fs::path url = applications / name;
    std::string body;
    if (identifier) body += "<key>CFBundleIdentifier</key><string>" + *identifier + "</string>";
    if (executable) body += "<key>CFBundleExecutable</key><string>" + *executable + "</string>";
    const std::string xml = xmlPlist(body);
    // With binary set, the same keys are written as a binary plist, so one bundle helper covers
    // both plist readers.
    writeFile(url / "Contents/Info.plist", binary ? binaryPlist(xml) : xml);
    // The 5000-byte executable is written only when a name is given and writeExecutable holds.
    // Missing.app passes false, so its plist names a file that is not there.
    if (executable && writeExecutable) writeFileOfSize(url / "Contents/MacOS" / *executable, 5000);
    return url;
  }

  // Scripts the answer to `/usr/bin/file -b <executable>`. With nullopt, no outcome is scripted
  // for that command line.
  void describe(const fs::path& executable, std::optional<std::string> fileOutput) {
    runner.script({"/usr/bin/file", {"-b", executable.string()}},
                  fileOutput ? std::optional(ProcessOutcome{0, *fileOutput}) : std::nullopt);
  }

  // Keeps listing order, so the tests compare order as well as content.
  static std::vector<std::string> names(const std::vector<AppInventory::InstalledApp>& apps) {
    std::vector<std::string> out;
    for (const auto& app : apps) out.push_back(app.name());
    return out;
  }

  static std::vector<std::string> labels(const std::vector<AppInventory::LeftoverTrace>& traces) {
    std::vector<std::string> out;
    for (const auto& trace : traces) out.push_back(trace.label);
    return out;
  }
};

// Sorting ignores case, giving Alpha, beta, Gamma. Left out are a hidden name, a bundle one level
// down, a folder without the extension, "X.APP" with an uppercase extension, and a bare "app".
TEST_F(AppInventoryTest, ListsTopLevelAppBundlesByNameIgnoringCaseWithIdentifierSizeAndLastUse) {
  const auto beta = bundle("beta.app", "com.example.beta", "Beta");
  const auto alpha = bundle("Alpha.app", "com.example.alpha", "Alpha", /*binary=*/true);
  const auto gamma = applications / "Gamma.app";
  // The folder holds only an empty subfolder, which is why its size below is 0.
  makeDirectory(gamma / "Contents/Resources");  // no Info.plist: no identifier
  for (const char* leftOut : {".Hidden.app", "Utilities/Inner.app", "Folder", "X.APP", "app"}) {
    bundle(leftOut, "com.example.hidden");
  }
  const SystemTime lastUse = std::chrono::system_clock::from_time_t(1'577'880'000);  // early 2020
  // The date is set on the bundle folder itself, and that folder's access date is what
  // lastOpenedDate reports.
  setAccessTime(beta, lastUse);

  const auto apps = inventory.installedApps();
  ASSERT_EQ(names(apps), (Lines{"Alpha", "beta", "Gamma"}));
  EXPECT_EQ(apps[0].url, alpha);
  EXPECT_EQ(apps[0].bundleIdentifier, "com.example.alpha");
  EXPECT_EQ(apps[1].bundleIdentifier, "com.example.beta");
  EXPECT_FALSE(apps[2].bundleIdentifier);
  // The size is the sum of the allocated sizes of the bundle's two files. For example, Info.plist
  // plus the 5000-byte Beta executable, each rounded up to the disk's blocks.
  EXPECT_EQ(apps[1].sizeBytes, allocatedSize(beta / "Contents/Info.plist") + allocatedSize(beta / "Contents/MacOS/Beta"));
  EXPECT_EQ(apps[2].sizeBytes, 0);
  // The access date as it was before the inventory listed the bundle to measure it.
  EXPECT_EQ(apps[1].lastOpenedDate, lastUse);

  // Every listing makes new apps, and the first listing's measuring did not become a last use.
  const auto again = inventory.installedApps();
  EXPECT_NE(again[0], apps[0]);
  EXPECT_EQ(again[0].url, apps[0].url);
  EXPECT_EQ(again[1].lastOpenedDate, lastUse);
}

// A description with both x86_64 and arm64 gives universal, arm64 alone gives appleSilicon and
// x86_64 alone gives intel. A script, or a run with no scripted outcome, gives unknown.
TEST_F(AppInventoryTest, ArchitectureComesFromTheFileDescriptionOfTheExecutable) {
  const struct {
    const char* app;
    std::optional<std::string> fileOutput;
    Arch expected;
  } cases[] = {
      {"Universal.app",
       "Mach-O universal binary with 2 architectures: [x86_64:Mach-O 64-bit executable x86_64] "
       "[arm64:Mach-O 64-bit executable arm64]\n",
       Arch::universal},
      {"Silicon.app", "Mach-O 64-bit executable arm64\n", Arch::appleSilicon},
      {"Intel.app", "Mach-O 64-bit executable x86_64\n", Arch::intel},
      {"Script.app", "POSIX shell script, ASCII text executable\n", Arch::unknown},
      {"Failing.app", std::nullopt, Arch::unknown},  // the program cannot be started
  };
  for (const auto& c : cases) {
    const fs::path url = bundle(c.app, "com.example.x", "Main");
    describe(url / "Contents/MacOS/Main", c.fileOutput);
  }
  // Missing.app names an executable that is never written and Unnamed.app names none at all. Both
  // end up unknown, and neither appears in the expected runs below.
  bundle("Missing.app", "com.example.x", "Main", false, /*writeExecutable=*/false);
  bundle("Unnamed.app", "com.example.x");

  std::map<std::string, Arch> found;
  for (const auto& app : inventory.installedApps()) found[app.name()] = app.architecture;
  // stem() turns "Universal.app" into "Universal", the name the listing reports.
  for (const auto& c : cases) EXPECT_EQ(found[fs::path(c.app).stem()], c.expected) << c.app;
  EXPECT_EQ(found["Missing"], Arch::unknown);
  EXPECT_EQ(found["Unnamed"], Arch::unknown);
  // One run per existing executable, in listing order, and nothing else.
  std::vector<std::vector<std::string>> expected;
  // Alphabetical is the listing's order. Missing and Unnamed are absent because they have no
  // executable to hand to `file`.
  for (const char* app : {"Failing.app", "Intel.app", "Script.app", "Silicon.app", "Universal.app"}) {
    expected.push_back({"/usr/bin/file", "-b", (applications / app / "Contents/MacOS/Main").string()});
  }
  EXPECT_EQ(runner.commandLines(), expected);
}

// The Applications folder is never created here, and listing it yields an empty vector rather than
// a failure.
TEST_F(AppInventoryTest, MissingApplicationsFolderListsNothing) { EXPECT_TRUE(inventory.installedApps().empty()); }

// The files are written in an order different from the expected labels, so the order of the traces
// comes from the inventory and not from the disk. The Caches entry of com.example.other must not
// show up.
TEST_F(AppInventoryTest, FindsTracesInTableOrderWithTheirSizes) {
  const std::string id = "com.example.app";
  writeFileOfSize(library / "HTTPStorages" / id / "cookies", 3000);
  writeFileOfSize(library / "Caches" / id / "a/b.bin", 10'000);
  writeFile(library / "Preferences" / (id + ".plist"), "prefs");
  writeFile(library / "Saved Application State" / (id + ".savedState") / "window.data", "w");
  writeFile(library / "Containers" / id / "Data/x", "x");
  writeFile(library / "Application Support" / id / "db", "d");
  writeFile(library / "Logs" / id / "log.txt", "l");
  writeFile(library / "Caches" / "com.example.other" / "x", "not ours");

  const auto traces = inventory.leftoverTraces(id);
  EXPECT_EQ(labels(traces), (Lines{"Cache", "Preferences", "Saved Window State", "Sandbox Container",
                                   "Application Support Data", "Logs", "Website Data"}));
  ASSERT_EQ(traces.size(), 7u);
  EXPECT_EQ(traces[0].url, library / "Caches" / id);
  // The Cache trace's size counts the file two folders down inside it.
  EXPECT_EQ(traces[0].sizeBytes, allocatedSize(library / "Caches" / id / "a/b.bin"));
  EXPECT_EQ(traces[1].url, library / "Preferences" / (id + ".plist"));
  EXPECT_EQ(traces[1].sizeBytes, allocatedSize(traces[1].url));
  // Website Data, the HTTPStorages entry, is the last of the seven.
  EXPECT_EQ(traces[6].sizeBytes, allocatedSize(library / "HTTPStorages" / id / "cookies"));
}

TEST_F(AppInventoryTest, OnlyAPreferencesFileGivesOnePreferencesTrace) {
  writeFile(library / "Preferences/com.example.app.plist", "prefs");
  // The Caches folder exists but holds no entry for the identifier, so only entries that exist
  // become traces.
  makeDirectory(library / "Caches");
  EXPECT_EQ(labels(inventory.leftoverTraces("com.example.app")), Lines{"Preferences"});
}

TEST_F(AppInventoryTest, AnIdentifierThatIsNotAPlainNameHasNoTraces) {
  // Each of these, put into the locations' paths, would name a folder of the user's: the whole
  // Caches folder, ~/Library, the home folder, Documents, or a hidden entry.
  for (const char* folder : {"Caches", "Preferences", "Containers", "Application Support", "Logs", "HTTPStorages"}) {
    writeFile(library / folder / ".hidden", "x");
    writeFile(library / folder / "keep", "x");
  }
  writeFile(home / "Documents/report.txt", "mine");
  writeFile(library / "Caches/com example/x", "x");
  // "com example" holds a space and "a/b" a slash. They are refused even though Caches/com example
  // exists, so the refusal does not depend on what is on disk.
  for (const char* identifier : {"", ".", "..", "../..", "a/../../Documents", ".hidden", "com example", "a/b"}) {
    EXPECT_TRUE(inventory.leftoverTraces(identifier).empty()) << '"' << identifier << '"';
  }
  // The empty identifier is refused before anything is looked at.
  EXPECT_EQ(fileSystem.calls(FsOperation::status, library / "Caches"), 0);
  EXPECT_EQ(fileSystem.calls(FsOperation::status, library / "Preferences/.plist"), 0);
}

// The bundle field is built during construction, before SetUp writes the cache file and prefs.
// Each test therefore starts with one app, one cache folder holding one file, and one preferences
// file.
class AppUninstallTest : public AppInventoryTest {
 protected:
  fs::path app = bundle("Example.app", "com.example.app", "Example");
  fs::path cache = library / "Caches/com.example.app";
  fs::path prefs = library / "Preferences/com.example.app.plist";

  void SetUp() override {
    writeFile(cache / "c", "cache");
    writeFile(prefs, "prefs");
  }

  // The app at `url` and traces as a listing would show them at this moment.
  AppInventory::InstalledApp listed(const fs::path& url) const {
    // Size 0 and no date are given, so every log line for targets built this way reads "(0 B)".
    AppInventory::InstalledApp app(url, "com.example.app", 0, std::nullopt, Arch::unknown);
    // Records the entry as it is at this call. A test must call listed after the file is in place
    // and before any change that uninstall is meant to notice.
    app.shown = morvantide::testing::shownEntry(url);
    return app;
  }
  static std::vector<AppInventory::LeftoverTrace> listed(std::vector<AppInventory::LeftoverTrace> traces) {
    for (auto& trace : traces) trace.shown = morvantide::testing::shownEntry(trace.url);
    return traces;
  }

  std::string line(std::string_view outcome, const fs::path& target) const {
    // An audit line reads the prefix, the outcome word, the full path and then the size in
    // parentheses.
    return "[App Uninstaller] " + std::string(outcome) + " " + target.string() + " (0 B)";
  }

  bool inTrash(const std::string& name) const { return fs::exists(home / ".local/share/Trash/files" / name); }
};

TEST_F(AppUninstallTest, MovesTheAppAndItsTracesToTheTrashLoggingEach) {
  const auto apps = inventory.installedApps();
  ASSERT_EQ(apps.size(), 1u);
  const auto traces = inventory.leftoverTraces(*apps[0].bundleIdentifier);
  // An empty result means every target was moved. The log has the app first, then the traces in
  // the order given.
  EXPECT_TRUE(inventory.uninstall(apps[0], traces).empty());
  EXPECT_FALSE(fs::exists(app));
  EXPECT_FALSE(fs::exists(cache));
  EXPECT_FALSE(fs::exists(prefs));
  EXPECT_TRUE(inTrash("Example.app") && inTrash("com.example.app") && inTrash("com.example.app.plist"));
  EXPECT_EQ(log.messages(), (Lines{line("trashed", app), line("trashed", cache), line("trashed", prefs)}));
  EXPECT_EQ(log.lines()[0].category, "clean");
}

// An application re-created by an update since the listing, or a leftover replaced since, is
// not what the user was shown; neither is one modified since, nor one made again in the inode the
// disk handed back, or edited in place, with its date set back. Each stays, logged as skipped and
// told as changed, and what is unchanged still goes.
TEST_F(AppUninstallTest, WhatChangedSinceTheListingStaysAndIsToldAsChanged) {
  // Dates are set an hour back before the listing, so a later write moves the date forward. The
  // cases set dates back to the same value so that only identity gives a change away.
  const auto anHourAgo = std::chrono::system_clock::now() - std::chrono::hours(1);
  const morvantide::testing::ChangeSinceListed cases[] = {
      {"replaced",
       [&] {
         // Made before the old one goes, so that it is another folder whatever the disk reuses.
         writeFile(dir / "Example.app/Contents/Info.plist", "the update's");
         // The new bundle is built beside the old one with a matching date, then renamed into
         // place. Only what it is, not when it was written, differs from what was listed.
         morvantide::testing::setModificationTime(dir / "Example.app", anHourAgo);
         fs::remove_all(app);
         fs::rename(dir / "Example.app", app);
         morvantide::testing::replaceFile(prefs, "prefs", anHourAgo);
       }},
      {"modified",
       [&] {
         writeFile(app / "update.log", "written since");
         writeFile(prefs, "prefs, changed");
       }},
      {"made again in its own inode, or edited in place, with the dates set back",
       [&] {
         // GTEST_SKIP returns only from the lambda, which is why IsSkipped is checked after
         // c.change().
         if (!morvantide::testing::remakeFolderInItsInode(app)) GTEST_SKIP() << "this disk hands out no freed inode";
         writeFile(app / "Contents/Info.plist", "the update's");
         morvantide::testing::setModificationTime(app, anHourAgo);
         morvantide::testing::editInPlace(prefs, anHourAgo);
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Rebuilt for each case because the previous case trashed the cache and removed the app and
    // prefs at its end.
    bundle("Example.app", "com.example.app", "Example");
    writeFile(cache / "c", "cache");
    writeFile(prefs, "prefs");
    for (const auto& path : {app, prefs}) morvantide::testing::setModificationTime(path, anHourAgo);
    const auto apps = inventory.installedApps();
    ASSERT_EQ(apps.size(), 1u);
    const auto traces = inventory.leftoverTraces(*apps[0].bundleIdentifier);
    ASSERT_EQ(traces.size(), 2u);
    c.change();
    if (IsSkipped()) return;
    std::vector<std::size_t> moved;
    std::vector<std::size_t> changed;
    // Indexes count the app as 0, then the traces in order, so cache is 1 and prefs 2. The result
    // lists the paths left in place.
    EXPECT_EQ(inventory.uninstall(
                  apps[0], traces, [&](std::size_t target) { moved.push_back(target); },
                  [&](std::size_t target) { changed.push_back(target); }),
              (std::vector<fs::path>{app, prefs}));
    EXPECT_EQ(moved, std::vector<std::size_t>{1});
    EXPECT_EQ(changed, (std::vector<std::size_t>{0, 2}));
    EXPECT_TRUE(fs::exists(app / "Contents/Info.plist"));
    EXPECT_TRUE(fs::exists(prefs));
    EXPECT_FALSE(fs::exists(cache));
    const auto messages = log.messages();
    // The log builds up across cases, so only the last three lines belong to this case.
    ASSERT_GE(messages.size(), 3u);
    EXPECT_EQ(Lines(messages.end() - 3, messages.end()),
              (Lines{line("skipped", app), line("trashed", cache), line("skipped", prefs)}));
    fs::remove_all(app);
    fs::remove(prefs);
  }
}

// What happens around an entry since the listing leaves it the entry shown: a new entry beside
// it and its folder's date set, and what is written deeper inside it, which goes with it.
TEST_F(AppUninstallTest, WhatChangedAroundAnEntryOrDeepInsideItSinceTheListingDoesNotStopIt) {
  const auto apps = inventory.installedApps();
  ASSERT_EQ(apps.size(), 1u);
  const auto traces = inventory.leftoverTraces(*apps[0].bundleIdentifier);
  // Lets time pass after the listing, so the writes below fall after it.
  morvantide::testing::waitForChangeTimeToPass(app);
  writeFile(applications / "Other.app/Contents/Info.plist", "another");
  morvantide::testing::setModificationTime(applications, std::chrono::system_clock::now() - std::chrono::hours(1));
  // Rewritten in place, the app is still the one listed. The trashed copy below holds the new
  // text, showing it moved after the write.
  writeFile(app / "Contents/Info.plist", "rewritten in place");
  writeFile(cache / "c", "written since");
  EXPECT_TRUE(inventory.uninstall(apps[0], traces).empty());
  EXPECT_TRUE(inTrash("Example.app") && inTrash("com.example.app") && inTrash("com.example.app.plist"));
  EXPECT_EQ(morvantide::testing::readFile(home / ".local/share/Trash/files/Example.app/Contents/Info.plist"),
            "rewritten in place");
}

TEST_F(AppUninstallTest, AnAppOutsideTheAllowedFoldersIsRefusedWhileItsTracesStillMove) {
  const fs::path outside = dir / "Elsewhere/Example.app";
  writeFile(outside / "Contents/Info.plist", "x");
  // The traces are built by hand, so they are moved whether or not leftoverTraces would have found
  // them.
  const auto traces = listed({{cache, "Cache", 0}, {prefs, "Preferences", 0}});

  // The refused app is the only path returned, and it is logged as blocked before either trace
  // moves.
  EXPECT_EQ(inventory.uninstall(listed(outside), traces), std::vector<fs::path>{outside});
  EXPECT_TRUE(fs::exists(outside));
  EXPECT_FALSE(fs::exists(cache));
  EXPECT_FALSE(fs::exists(prefs));
  EXPECT_EQ(log.messages(), (Lines{line("blocked", outside), line("trashed", cache), line("trashed", prefs)}));
}

TEST_F(AppUninstallTest, NeverMovesTheLibraryItsLocationFoldersOrAnythingOutsideHome) {
  // ~/Library/Logs leads to a folder outside home: what lies in it is not the user's to move.
  const fs::path disk = dir / "disk";
  writeFile(disk / "com.example.app/log", "l");
  // The link makes ~/Library/Logs point at dir/disk, outside home.
  makeSymlink(disk, library / "Logs");
  writeFile(dir / "home2/x", "another user's");
  writeFile(library / "Application Support/com.example.app/db", "d");
  const fs::path failing = library / "Application Support/com.example.app";
  // Every move of this path is made to fail, so its outcome is "failed" and not "blocked".
  fileSystem.fail(FsOperation::move, failing);

  const struct {
    fs::path target;
    const char* outcome;
  } cases[] = {
      {home, "blocked"},
      {library, "blocked"},
      {library / "Caches", "blocked"},
      {library / "Preferences", "blocked"},
      {library / "Saved Application State", "blocked"},
      {library / "Caches/../../Library", "blocked"},
      {library / "Logs", "blocked"},                   // a link standing for a location folder
      {library / "Logs/com.example.app", "blocked"},   // really in dir/disk
      {dir / "home2/x", "blocked"},
      {applications, "blocked"},
      {"relative/Example.app", "blocked"},
      {failing, "failed"},
      {cache, "trashed"},
  };
  std::vector<AppInventory::LeftoverTrace> traces;
  Lines expectedLines{line("trashed", app)};
  std::vector<fs::path> expectedResult;
  for (const auto& c : cases) {
    // Every case carries the same "Cache" label and size 0, so neither decides the outcome.
    traces.emplace_back(c.target, "Cache", 0);
    expectedLines.push_back(line(c.outcome, c.target));
    // The result holds every target that was not trashed, the failed one included.
    if (std::string_view(c.outcome) != "trashed") expectedResult.push_back(c.target);
  }
  // The app is trashed first; the thirteen traces then follow in case order.
  EXPECT_EQ(inventory.uninstall(listed(app), listed(traces)), expectedResult);
  EXPECT_EQ(log.messages(), expectedLines);
  EXPECT_TRUE(fs::exists(disk / "com.example.app/log"));
  EXPECT_TRUE(fs::exists(library / "Caches"));
  // The failed move leaves the folder and its content in place.
  EXPECT_TRUE(fs::exists(failing / "db"));
  EXPECT_FALSE(fs::exists(cache));
}

TEST_F(AppUninstallTest, WhatJunkCleaningNeverTouchesIsNeverATrace) {
  // An app may name itself after a protected folder of the system's: its "leftovers" would be
  // the privacy database, the user's launch agents or the inside of a bundle.
  const fs::path privacy = library / "Application Support/com.apple.TCC";
  writeFile(privacy / "TCC.db", "who may use the camera");
  const fs::path agents = library / "Caches/LaunchAgents";
  writeFile(agents / "x.plist", "x");
  const fs::path inBundle = app / "Contents/Info.plist";
  // An identifier naming a protected folder yields no traces.
  EXPECT_EQ(labels(inventory.leftoverTraces("com.apple.TCC")), Lines{});
  EXPECT_EQ(labels(inventory.leftoverTraces("LaunchAgents")), Lines{});

  const auto traces = listed(
      {{privacy, "Application Support Data", 0}, {agents, "Cache", 0}, {inBundle, "Cache", 0}, {cache, "Cache", 0}});
  // Even when handed these paths directly, uninstall refuses each of them, along with the app
  // outside the allowed folders. Only the ordinary cache is moved.
  EXPECT_EQ(inventory.uninstall(listed(dir / "Elsewhere.app"), traces),
            (std::vector<fs::path>{dir / "Elsewhere.app", privacy, agents, inBundle}));
  EXPECT_TRUE(fs::exists(privacy / "TCC.db"));
  EXPECT_TRUE(fs::exists(agents / "x.plist"));
  EXPECT_TRUE(fs::exists(inBundle));
  EXPECT_FALSE(fs::exists(cache));
  EXPECT_EQ(log.messages(), (Lines{line("blocked", dir / "Elsewhere.app"), line("blocked", privacy),
                                   line("blocked", agents), line("blocked", inBundle), line("trashed", cache)}));
}

}  // namespace
}  // namespace morvantide::services
