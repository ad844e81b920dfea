#include "engine/cleaning/junk_scanner.h"

#include <fcntl.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <map>
#include <set>
#include <tuple>

#include "engine/common/safety_policy.h"
#include "platform/freedesktop/freedesktop_trash.h"
#include "platform/paths.h"
#include "platform/testing/fake_environment.h"
#include "platform/testing/fake_held_file_probe.h"
#include "platform/testing/faulty_file_system.h"
#include "support/linux_home.h"
#include "support/shown_item.h"
#include "support/temp_dir.h"

namespace morvantide::engine {
namespace {

namespace fs = std::filesystem;
using testing::allocatedSize;
using testing::makeDirectory;
using testing::writeFile;
using testing::writeFileOfSize;
using ::testing::ElementsAre;
using enum CleanCategory;

// An item as the tests compare it: path below the fixture folder, category, size.
using Seen = std::tuple<std::string, CleanCategory, std::int64_t>;

class JunkScannerTest : public ::testing::Test {
 protected:
  JunkScannerTest() : env_(dir_ / "home") { makeDirectory(home()); }

  fs::path home() const { return dir_ / "home"; }
  fs::path library(const std::string& relative) const { return home() / "Library" / relative; }
  // A file whose allocated size is at least `blocks` pages, returning that allocated size.
  std::int64_t file(const fs::path& path, int blocks) {
    writeFileOfSize(path, std::int64_t{blocks} * 4096);
    return allocatedSize(path);
  }

  std::vector<Seen> seen(const std::vector<CleanableItem>& items) const {
    std::vector<Seen> out;
    for (const auto& item : items) {
      out.emplace_back(item.url.lexically_relative(dir_.path()).string(), item.category, item.sizeBytes);
    }
    return out;
  }

  std::vector<CleanableItem> scan(bool systemWide = false, bool deep = false,
                                  const JunkScanner::CategoryCallback& callback = {}, std::stop_token stop = {}) {
    return scanner_.scan(systemWide, deep, callback, stop);
  }

  testing::TempDir dir_;
  platform::testing::FakeEnvironment env_;
  platform::testing::FaultyFileSystem fs_;
  platform::FreedesktopTrash trash_{fs_, env_};
  platform::testing::FakeHeldFileProbe held_;
  JunkScanner scanner_{fs_, env_, trash_, held_};
};

TEST_F(JunkScannerTest, LargestFirstStableForEqualSizesSkippingHiddenAndEmpty) {
  const auto bigData = file(library("Caches/big/data"), 10);
  const auto bigHidden = file(library("Caches/big/.hidden"), 2);  // counts inside a reported folder
  file(library("Caches/.DS_Store"), 5);                           // a hidden child is not an item
  const auto a = file(library("Caches/a"), 1);
  const auto c = file(library("Caches/c"), 1);
  const auto b = file(library("Logs/b"), 1);
  makeDirectory(library("Caches/emptyFolder"));
  writeFile(library("Caches/emptyFile"), "");
  writeFile(library("Caches/onlyEmptyFiles/one"), "");
  writeFile(library("Caches/onlyEmptyFiles/two"), "");
  makeDirectory(home() / ".npm/_cacache");  // an empty whole-folder root
  const auto pip = file(home() / ".cache/pip/wheels/w", 3);
  ASSERT_EQ(a, c);
  ASSERT_EQ(a, b);

  EXPECT_THAT(seen(scan()), ElementsAre(Seen{"home/Library/Caches/big", userCaches, bigData + bigHidden},
                                        Seen{"home/.cache/pip", packageManagerCaches, pip},
                                        Seen{"home/Library/Caches/a", userCaches, a},
                                        Seen{"home/Library/Caches/c", userCaches, c},
                                        Seen{"home/Library/Logs/b", userLogs, b}));
}

TEST_F(JunkScannerTest, EmptyHomeAndStoppedScanYieldNothing) {
  EXPECT_TRUE(scan().empty());
  file(library("Caches/a"), 1);
  std::stop_source stopped;
  stopped.request_stop();
  int announced = 0;
  EXPECT_TRUE(scan(false, false, [&](CleanCategory) { ++announced; }, stopped.get_token()).empty());
  EXPECT_EQ(announced, 0);
}

TEST_F(JunkScannerTest, SymlinkedEntryIsMeasuredAsTheLink) {
  // A large folder outside the home folder, reached through links inside a cache.
  const auto outside = dir_ / "outside-with-a-long-enough-name-that-the-link-needs-its-own-block";
  file(outside / "huge", 64);
  const auto data = file(library("Caches/app/data"), 2);
  testing::makeSymlink(outside, library("Caches/app/link"));
  testing::makeSymlink(outside, library("Caches/linked"));
  const auto innerLink = allocatedSize(library("Caches/app/link"));

  // The link directly in the root is no item of its own (see the next test).
  EXPECT_EQ(seen(scan()), (std::vector<Seen>{{"home/Library/Caches/app", userCaches, data + innerLink}}));
}

TEST_F(JunkScannerTest, ALinkDirectlyInAJunkRootIsNeverOffered) {
  // From 60 bytes of target text on, ext4 gives a link a disk block of its own, so its size is
  // no longer 0; it is still nothing to clean, wherever it points.
  const std::string toRoot = "/" + std::string(80, '/');
  const auto outsideFile = dir_ / "outside-folder-with-a-name-long-enough-for-a-block-of-its-own/file";
  file(outsideFile, 1);
  const std::vector<std::pair<fs::path, fs::path>> links{
      {toRoot, library("Caches/to-root")},
      {outsideFile, library("Caches/to-a-file-outside-home")},
      {outsideFile, library("Logs/to-a-file-outside-home")},
      {outsideFile.parent_path(), home() / ".cache/pip"},  // a root taken whole
  };
  for (const auto& [target, link] : links) testing::makeSymlink(target, link);

  EXPECT_EQ(seen(scan(false, true)), std::vector<Seen>{});
  EXPECT_TRUE(fs::exists(outsideFile));
}

TEST_F(JunkScannerTest, OverlappingRootsReportEveryByteOnce) {
  const auto chromeDefault = file(library("Caches/Google/Chrome/Default/data"), 4);
  const auto chromeProfile = file(library("Caches/Google/Chrome/Profile 1/data"), 3);
  file(library("Caches/Google/Other/x"), 1);  // in the folder that is not offered
  const auto webKit = file(library("Caches/com.apple.Safari/WebKitCache/blob"), 6);
  const auto safariOther = file(library("Caches/com.apple.Safari/other"), 1);
  const auto homebrew = file(library("Caches/Homebrew/downloads/pkg"), 8);
  const auto cocoaPods = file(library("Caches/CocoaPods/Specs/s"), 2);
  const auto edgeProfile = file(library("Caches/Microsoft Edge/Default/cache"), 5);
  const auto plain = file(library("Caches/com.example"), 7);

  const auto items = scan();
  EXPECT_THAT(seen(items),
              ElementsAre(Seen{"home/Library/Caches/Homebrew", packageManagerCaches, homebrew},
                          Seen{"home/Library/Caches/com.example", userCaches, plain},
                          Seen{"home/Library/Caches/com.apple.Safari", browserData, webKit + safariOther},
                          Seen{"home/Library/Caches/Microsoft Edge/Default", browserData, edgeProfile},
                          Seen{"home/Library/Caches/Google/Chrome/Default", browserData, chromeDefault},
                          Seen{"home/Library/Caches/Google/Chrome/Profile 1", browserData, chromeProfile},
                          Seen{"home/Library/Caches/CocoaPods", userCaches, cocoaPods}));
  for (const auto& outer : items) {
    for (const auto& inner : items) EXPECT_FALSE(platform::isStrictlyInside(inner.url, outer.url)) << inner.url;
  }

  // A deep scan reaches CocoaPods from a more specific root, which names its category.
  const auto deep = seen(scan(false, true));
  EXPECT_EQ(std::count(deep.begin(), deep.end(), Seen{"home/Library/Caches/CocoaPods", packageManagerCaches, cocoaPods}),
            1);
  EXPECT_EQ(deep.size(), items.size());

  // Cleaning everything offered moves every item: none fails because its parent went first.
  EXPECT_TRUE(scanner_.clean(items).empty());
  EXPECT_FALSE(fs::exists(library("Caches/com.apple.Safari")));
  EXPECT_TRUE(fs::exists(library("Caches/Google/Other/x")));
}

TEST_F(JunkScannerTest, OverlapRules) {
  const auto finding = [](const char* path, CleanCategory category, std::size_t rootDepth) {
    return JunkScanner::Finding{CleanableItem(path, category, 1), rootDepth};
  };
  const auto paths = [](const std::vector<CleanableItem>& items) {
    std::vector<std::string> out;
    for (const auto& item : items) out.push_back(item.url.string() + " " + std::string(rawValue(item.category)));
    return out;
  };
  // Crash reports inside the shared log folder: the same category, so the folder holds them.
  EXPECT_THAT(paths(JunkScanner::withoutOverlaps({finding("/Library/Logs/DiagnosticReports", userLogs, 2),
                                                  finding("/Library/Logs/install.log", userLogs, 2),
                                                  finding("/Library/Logs/DiagnosticReports/a.crash", userLogs, 3)})),
              ElementsAre("/Library/Logs/DiagnosticReports Logs", "/Library/Logs/install.log Logs"));
  // A sibling whose name sorts between a folder and its contents does not hide the nesting.
  EXPECT_THAT(paths(JunkScanner::withoutOverlaps({finding("/h/a", userCaches, 1), finding("/h/a-b", browserData, 1),
                                                  finding("/h/a/b", browserData, 2)})),
              ElementsAre("/h/a-b Browser Caches", "/h/a/b Browser Caches"));
  // A chain of alternating categories offers only the innermost item.
  EXPECT_THAT(paths(JunkScanner::withoutOverlaps({finding("/h/x", userCaches, 1), finding("/h/x/y", tempFiles, 2),
                                                  finding("/h/x/y/z", userCaches, 3)})),
              ElementsAre("/h/x/y/z App Caches"));
  // The same path from two roots of equal depth keeps the first.
  EXPECT_THAT(paths(JunkScanner::withoutOverlaps({finding("/h/t/f", tempFiles, 2), finding("/h/t/f", userCaches, 2)})),
              ElementsAre("/h/t/f Temporary Files"));
}

TEST_F(JunkScannerTest, FirefoxProfilesFolderHoldingAPlainFile) {
  const auto profiles = library("Application Support/Firefox/Profiles");
  writeFile(profiles / "profiles.ini", "[General]\n");
  const auto cache = file(profiles / "abc.default/cache2/entries/e", 3);
  const auto hidden = file(profiles / ".hidden/cache2/e", 1);  // a plain listing includes hidden entries
  int browserAnnouncements = 0;
  const auto items = scan(false, false, [&](CleanCategory category) { browserAnnouncements += category == browserData; });
  EXPECT_EQ(seen(items), (std::vector<Seen>{
                             {"home/Library/Application Support/Firefox/Profiles/abc.default/cache2", browserData, cache},
                             {"home/Library/Application Support/Firefox/Profiles/.hidden/cache2", browserData, hidden}}));
  // Six fixed browser roots and one per profile entry, the plain file's included.
  EXPECT_EQ(browserAnnouncements, 6 + 3);
}

TEST_F(JunkScannerTest, TemporaryFilesOnlyWithAPrivateTemporaryFolder) {
  const auto temporary = dir_ / "tmp";
  const auto entry = file(temporary / "build-123/obj", 2);
  file(temporary / ".X0-lock", 1);
  // Unused for two days: a temporary entry is offered only when idle (see the next test). No test
  // can set a change date back, so the clock runs ahead of the files' change dates instead.
  env_.setNow(std::chrono::system_clock::now() + std::chrono::hours(48));
  for (const auto& path : {temporary / "build-123/obj", temporary / "build-123"}) {
    testing::setAccessAndModificationTime(path, env_.now() - std::chrono::hours(48));
  }
  std::vector<CleanCategory> announced;
  const auto record = [&](CleanCategory category) { announced.push_back(category); };

  env_.setTemporaryDirectory(std::nullopt);
  EXPECT_TRUE(scan(false, false, record).empty());
  EXPECT_EQ(std::count(announced.begin(), announced.end(), tempFiles), 0);

  env_.setTemporaryDirectory(temporary.string() + "/");
  EXPECT_EQ(seen(scan()), (std::vector<Seen>{{"tmp/build-123", tempFiles, entry}}));
}

TEST_F(JunkScannerTest, ATemporaryEntryIsOfferedAndMovedOnlyWhenNoProgramCanBeUsingIt) {
  // A private temporary folder holds the live files of running programs (an X server's
  // authority file, an agent's socket) beside leftovers: only an entry in which nothing was
  // modified or read for a day, that holds no socket, FIFO or device, and that no process holds
  // open or works in, is junk. In every scan, whatever safe mode would say. The clock runs two
  // days ahead of the change dates the files get now.
  env_.setNow(std::chrono::system_clock::now() + std::chrono::hours(48));
  const auto temporary = dir_ / "tmp";
  env_.setTemporaryDirectory(temporary.string() + "/");
  const auto dayAndASecond = env_.now() - std::chrono::hours(24) - std::chrono::seconds(1);
  const auto backdate = [&](const fs::path& path) {
    for (auto at = path; at != temporary; at = at.parent_path()) testing::setAccessAndModificationTime(at, dayAndASecond);
  };
  const auto planted = [&](const fs::path& relative) {
    const auto path = temporary / relative;
    file(path, 1);
    backdate(path);
    return path;
  };
  const auto idleSize = [&] {
    planted("old-build/obj/a.o");
    return allocatedSize(temporary / "old-build/obj/a.o");
  }();
  file(temporary / "fresh.txt", 1);
  testing::setAccessAndModificationTime(temporary / "fresh.txt", env_.now());
  const auto readToday = planted("read-today/notes");
  const auto today = std::chrono::system_clock::to_time_t(env_.now());
  ::timespec times[2] = {{today, 0}, {0, UTIME_OMIT}};
  ASSERT_EQ(::utimensat(AT_FDCWD, readToday.c_str(), times, AT_SYMLINK_NOFOLLOW), 0);
  held_.hold(planted("xvfb-run.1234/Xauthority"));
  const auto workFolder = planted("session/state").parent_path();
  held_.hold(workFolder);
  makeDirectory(temporary / "ssh-agent");
  {
    const int sock = ::socket(AF_UNIX, SOCK_STREAM, 0);
    ASSERT_GE(sock, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const auto socketPath = (temporary / "ssh-agent/agent.1").string();
    ASSERT_LT(socketPath.size(), sizeof(address.sun_path));
    std::copy(socketPath.begin(), socketPath.end(), address.sun_path);
    ASSERT_EQ(::bind(sock, reinterpret_cast<sockaddr*>(&address), sizeof(address)), 0);
    ::close(sock);
  }
  backdate(temporary / "ssh-agent/agent.1");
  ASSERT_EQ(::mkfifo((temporary / "pipe").c_str(), 0600), 0);
  backdate(temporary / "pipe");

  for (const bool systemWide : {false, true}) {
    for (const bool deep : {false, true}) {
      EXPECT_EQ(seen(scan(systemWide, deep)), (std::vector<Seen>{{"tmp/old-build", tempFiles, idleSize}}))
          << systemWide << deep;
    }
  }

  // The entry came into use after the scan showed it: the clean leaves it where it is.
  const auto offered = testing::shownItem(temporary / "old-build", tempFiles, idleSize);
  held_.hold(temporary / "old-build/obj/a.o");
  EXPECT_EQ(scanner_.cleanSingle(offered, {}), CleanOutcome::blocked);
  EXPECT_TRUE(fs::exists(temporary / "old-build/obj/a.o"));
  held_.releaseAll();
  for (const char* busy : {"fresh.txt", "read-today", "ssh-agent", "pipe"}) {
    EXPECT_EQ(scanner_.cleanSingle(testing::shownItem(temporary / busy, tempFiles, 1), {}), CleanOutcome::blocked) << busy;
  }
  EXPECT_EQ(scanner_.cleanSingle(offered, {}), CleanOutcome::trashed);
}

TEST_F(JunkScannerTest, StopFromTheCategoryCallbackReturnsWhatWasFoundSorted) {
  const auto smallCache = file(library("Caches/small"), 1);
  const auto largeCache = file(library("Caches/large"), 3);
  const auto log = file(library("Logs/app.log"), 2);
  const auto derived = file(library("Developer/Xcode/DerivedData/App-x/Build"), 5);
  file(library("Developer/Xcode/Archives/2026-03-01/App.xcarchive"), 10);
  std::stop_source stop;
  const auto items = scan(false, false, [&](CleanCategory category) {
    if (category == xcodeArchives) stop.request_stop();
  }, stop.get_token());
  EXPECT_THAT(seen(items), ElementsAre(Seen{"home/Library/Developer/Xcode/DerivedData/App-x", xcodeDerivedData, derived},
                                       Seen{"home/Library/Caches/large", userCaches, largeCache},
                                       Seen{"home/Library/Logs/app.log", userLogs, log},
                                       Seen{"home/Library/Caches/small", userCaches, smallCache}));
}

TEST_F(JunkScannerTest, SystemWideAndDeepRootsFollowTheFlags) {
  const auto has = [](const std::vector<JunkScanner::CategoryRoot>& roots, const fs::path& directory) {
    return std::any_of(roots.begin(), roots.end(), [&](const auto& root) { return root.directory == directory; });
  };
  const auto plain = scanner_.roots(false, false, std::nullopt);
  EXPECT_FALSE(has(plain, "/Library/Caches"));
  EXPECT_FALSE(has(plain, home() / ".cache/yarn"));
  const auto wide = scanner_.roots(true, false, std::nullopt);
  ASSERT_EQ(wide.size(), plain.size() + 3);
  EXPECT_EQ(std::vector(wide.end() - 3, wide.end()),
            (std::vector<JunkScanner::CategoryRoot>{{userCaches, "/Library/Caches", true, {}, false, "/"},
                                                    {userLogs, "/Library/Logs", true, {}, false, "/"},
                                                    {userLogs, "/Library/Logs/DiagnosticReports", true, {}, false, "/"}}));
  EXPECT_TRUE(has(scanner_.roots(false, true, std::nullopt), home() / ".cache/yarn"));

  const auto yarn = file(home() / ".cache/yarn/v6/pkg", 2);
  EXPECT_TRUE(scan().empty());
  EXPECT_EQ(seen(scan(false, true)), (std::vector<Seen>{{"home/.cache/yarn", packageManagerCaches, yarn}}));
}

TEST_F(JunkScannerTest, CleanSingleGatesThenMoves) {
  const auto movable = library("Caches/com.example");
  file(movable, 1);
  const auto outside = dir_ / "elsewhere/file";
  file(outside, 1);
  const auto stuck = library("Caches/stuck");
  file(stuck, 1);
  fs_.fail(platform::testing::FsOperation::move, stuck, EBUSY);
  const auto target = dir_ / "target-folder";
  file(target / "keep", 1);
  const auto link = library("Caches/link");
  testing::makeSymlink(target, link);
  const auto item = [](const fs::path& path) { return testing::shownItem(path, userCaches, 4096); };
  using Outcome = CleanOutcome;

  EXPECT_EQ(scanner_.cleanSingle(item(outside), {}), Outcome::blocked);
  EXPECT_EQ(scanner_.cleanSingle(item(home()), {}), Outcome::blocked);
  EXPECT_EQ(scanner_.cleanSingle(item(library("Caches/x/../../../../elsewhere/file")), {}), Outcome::blocked);
  EXPECT_EQ(scanner_.cleanSingle(item(library("Caches/ExtensionsCache")), {}), Outcome::blocked);
  EXPECT_EQ(fs_.calls(platform::testing::FsOperation::move, outside), 0);
  EXPECT_TRUE(fs::exists(outside));

  // Nothing is there any more: not what was shown.
  EXPECT_EQ(scanner_.cleanSingle(item(library("Caches/vanished")), {}), Outcome::skipped);
  EXPECT_EQ(scanner_.cleanSingle(item(stuck), {}), Outcome::failed);
  EXPECT_TRUE(fs::exists(stuck));

  EXPECT_EQ(scanner_.cleanSingle(item(movable), {}), Outcome::trashed);
  EXPECT_FALSE(fs::exists(movable));
  EXPECT_TRUE(fs::exists(home() / ".local/share/Trash/files/com.example"));
  // A link goes to the Trash as the link; what it points to stays.
  EXPECT_EQ(scanner_.cleanSingle(item(link), {}), Outcome::trashed);
  EXPECT_FALSE(fs::exists(fs::symlink_status(link)));
  EXPECT_TRUE(fs::exists(target / "keep"));
  EXPECT_TRUE(fs::is_symlink(home() / ".local/share/Trash/files/link"));
}

TEST_F(JunkScannerTest, AFolderLinkedOutOfHomeIsNeitherOfferedNorCleaned) {
  // Library/Caches made a link to a folder outside home: its entries are not the user's junk.
  const auto outside = dir_ / "other-disk";
  file(outside / "project/data", 4);
  makeDirectory(home() / "Library");
  testing::makeSymlink(outside, library("Caches"));
  file(library("Logs/app.log"), 1);

  EXPECT_THAT(seen(scan()), ElementsAre(Seen{"home/Library/Logs/app.log", userLogs, allocatedSize(library("Logs/app.log"))}));
  EXPECT_EQ(scanner_.cleanSingle(testing::shownItem(library("Caches/project"), userCaches, 1), {}),
            CleanOutcome::blocked);
  EXPECT_TRUE(fs::exists(outside / "project/data"));
}

TEST_F(JunkScannerTest, CleanReturnsWhatWasNotMovedInOrderAndTriesEachItemOnce) {
  file(dir_ / "elsewhere/file", 1);
  const auto refused = testing::shownItem(dir_ / "elsewhere/file", userCaches, 4096);
  file(library("Caches/a"), 1);
  const auto movable = testing::shownItem(library("Caches/a"), userCaches, 4096);
  const auto vanished = testing::shownItem(library("Caches/gone"), userCaches, 4096);
  EXPECT_EQ(scanner_.clean({refused, movable, vanished, movable, refused}), (std::vector{refused, vanished}));
  EXPECT_EQ(fs_.calls(platform::testing::FsOperation::move, movable.url), 1);
}

// The Linux layout on a small Linux home: the XDG folders, Flatpaks, and user folders in French.
class LinuxJunkScannerTest : public ::testing::Test {
 protected:
  LinuxJunkScannerTest() : home_(dir_ / "home"), env_(home_.home) { env_.setNow(std::chrono::system_clock::now()); }

  std::vector<Seen> seen(const std::vector<CleanableItem>& items) const {
    std::vector<Seen> out;
    for (const auto& item : items) out.emplace_back(item.url.lexically_relative(home_.home).string(), item.category, item.sizeBytes);
    return out;
  }

  testing::TempDir dir_;
  testing::LinuxHome home_;
  platform::testing::FakeEnvironment env_;
  platform::testing::FakeHeldFileProbe held_;
  platform::FreedesktopTrash trash_{platform::systemFileSystem(), env_};
  JunkScanner scanner_{platform::systemFileSystem(), env_, trash_, held_, linuxLayout()};
};

// An item moves only while it is the entry the scan showed: one made anew under its name, one
// modified since, and one whose name now leads to another entry stay where they are, skipped; safe
// mode, switched on since the list was shown, keeps what changed within the day.
TEST_F(LinuxJunkScannerTest, AnItemThatIsNoLongerTheEntryShownIsSkippedAndStays) {
  const auto& h = home_;
  for (const char* name : {"recreated", "modified", "renamed", "recent", "kept"}) h.file(h.cache / name / "blob", 1);
  const auto recent = std::chrono::system_clock::now() - std::chrono::hours(2);
  testing::setModificationTime(h.cache / "recent", recent);
  std::map<std::string, CleanableItem> shown;
  for (auto& item : scanner_.scan()) shown.emplace(item.url.filename().string(), std::move(item));
  ASSERT_EQ(shown.size(), 5u);

  fs::remove_all(h.cache / "recreated");
  testing::writeFile(h.cache / "recreated/c/fresh.txt", "new");
  testing::writeFile(h.cache / "modified/new-entry", "new");
  fs::rename(h.cache / "renamed", h.cache / "renamed-away");
  fs::create_directories(h.cache / "renamed");
  h.backdate(h.cache / "renamed");
  for (const char* name : {"recreated", "modified", "renamed"}) {
    EXPECT_EQ(scanner_.cleanSingle(shown.at(name), {}), CleanOutcome::skipped) << name;
  }
  EXPECT_EQ(scanner_.cleanSingle(shown.at("recent"), {.safeMode = true}), CleanOutcome::skipped);
  EXPECT_EQ(scanner_.cleanSingle(shown.at("kept"), {.safeMode = true}), CleanOutcome::trashed);
  EXPECT_TRUE(fs::exists(h.cache / "recreated/c/fresh.txt"));
  EXPECT_TRUE(fs::exists(h.cache / "modified/new-entry"));
  EXPECT_TRUE(fs::exists(h.cache / "renamed-away/blob"));
  EXPECT_TRUE(fs::exists(h.cache / "recent/blob"));
  EXPECT_FALSE(fs::exists(h.cache / "kept"));
}

// Safe mode skips what was modified within the day, and a folder is as new as the newest thing in
// it: a cache folder whose application wrote deep inside it a minute ago is not offered.
TEST_F(LinuxJunkScannerTest, SafeModeOffersNoFolderInWhichAnythingWasModifiedWithinTheDay) {
  const auto& h = home_;
  h.file(h.cache / "spotify/Data/00/old", 1);
  h.file(h.cache / "fontconfig/cache-7", 1);
  testing::writeFile(h.cache / "spotify/Data/00/newfile", "new");
  const auto scanned = scanner_.scan();
  ASSERT_EQ(scanned.size(), 2u);
  EXPECT_THAT(pathsOf(SafeModeFilter::apply(platform::systemFileSystem(), scanned, true, env_.now())),
              ElementsAre(h.cache / "fontconfig"));
}

// A write into a listed folder after the scan, at any depth, keeps the folder where it is under
// safe mode; without it the folder goes whole, with what was written.
TEST_F(LinuxJunkScannerTest, SafeModeLeavesAFolderInWhichAnythingWasModifiedSinceTheScan) {
  const auto& h = home_;
  for (const char* name : {"kept", "moved"}) h.file(h.cache / name / "Data/00/old", 1);
  std::map<std::string, CleanableItem> shown;
  for (auto& item : scanner_.scan()) shown.emplace(item.url.filename().string(), std::move(item));
  ASSERT_EQ(shown.size(), 2u);
  for (const char* name : {"kept", "moved"}) testing::writeFile(h.cache / name / "Data/00/newfile", "new");

  EXPECT_EQ(scanner_.cleanSingle(shown.at("kept"), {.safeMode = true}), CleanOutcome::skipped);
  EXPECT_TRUE(fs::exists(h.cache / "kept/Data/00/newfile"));
  EXPECT_EQ(scanner_.cleanSingle(shown.at("moved"), {.safeMode = false}), CleanOutcome::trashed);
  EXPECT_FALSE(fs::exists(h.cache / "moved"));
}

// A cache folder holding a subfolder the user cannot read (one a program run with sudo made) may
// have been written in today, deep inside it: with safe mode on it is neither offered nor moved,
// and the clean tells it as skipped. With safe mode off nothing changes.
TEST_F(LinuxJunkScannerTest, SafeModeNeitherOffersNorMovesAFolderWithASubfolderItCannotRead) {
  const auto& h = home_;
  testing::writeFile(h.cache / "sD/locked/deep/fresh.bin", "new");
  h.backdate(h.cache / "sD/locked/deep");
  h.file(h.cache / "sD/old.bin");
  platform::testing::FaultyFileSystem fs;
  fs.fail(platform::testing::FsOperation::list, h.cache / "sD/locked");
  platform::FreedesktopTrash trash{fs, env_};
  JunkScanner scanner{fs, env_, trash, held_, linuxLayout()};
  const auto items = scanner.scan();
  ASSERT_THAT(pathsOf(items), ElementsAre(h.cache / "sD"));

  EXPECT_TRUE(SafeModeFilter::apply(fs, items, true, env_.now()).empty());
  EXPECT_EQ(scanner.cleanSingle(items.front(), {.safeMode = true}), CleanOutcome::skipped);
  EXPECT_TRUE(fs::exists(h.cache / "sD/locked/deep/fresh.bin"));
  EXPECT_EQ(scanner.cleanSingle(items.front(), {.safeMode = false}), CleanOutcome::trashed);
  EXPECT_FALSE(fs::exists(h.cache / "sD"));
}

// Moving a cache file that has another name in the user's documents frees none of its data: it
// counts nothing in what is offered and freed. A file with two names in one item counts once.
TEST_F(LinuxJunkScannerTest, AFileWithANameOutsideTheItemCountsNothingAndTwoNamesInsideItCountOnce) {
  const auto& h = home_;
  const auto own = h.file(h.cache / "app/own.bin", 1);
  const auto twice = h.file(h.cache / "app/a/blob", 2);
  fs::create_hard_link(h.cache / "app/a/blob", h.cache / "app/blob-again");
  h.file(h.documents / "report.pdf", 3);
  fs::create_hard_link(h.documents / "report.pdf", h.cache / "app/report.pdf");
  h.file(h.documents / "notes.bin", 4);
  fs::create_hard_link(h.documents / "notes.bin", h.cache / "notes.bin");

  EXPECT_EQ(seen(scanner_.scan()), (std::vector<Seen>{{".cache/app", userCaches, own + twice}}));
}

// A Wine prefix's temporary folders hold what the programs running in it work with, as the
// temporary folder does: an entry a process holds open or works in is neither offered nor moved.
TEST_F(LinuxJunkScannerTest, AnEntryOfAWinePrefixsTemporaryFolderThatAProgramHoldsIsNeitherOfferedNorMoved) {
  // Nothing in them changed for a day: the clock runs two days ahead of the files' change dates.
  env_.setNow(std::chrono::system_clock::now() + std::chrono::hours(48));
  const auto temp = home_.home / ".wine/drive_c/users/bob/Temp";
  home_.file(temp / "setup.log", 1);
  home_.file(temp / "held.msi", 1);
  home_.file(temp / "installer/data.cab", 1);
  held_.hold(temp / "held.msi");
  held_.hold(temp / "installer");
  const auto offeredIn = [&] {
    std::set<std::string> names;
    for (const auto& item : scanner_.scan()) {
      if (platform::isStrictlyInside(item.url, temp)) names.insert(item.url.filename().string());
    }
    return names;
  };
  EXPECT_EQ(offeredIn(), std::set<std::string>{"setup.log"});

  // Held only after the scan showed it: the clean leaves it.
  held_.releaseAll();
  const auto items = scanner_.scan();
  held_.hold(temp / "held.msi");
  held_.hold(temp / "installer");
  scanner_.clean(items);
  EXPECT_FALSE(fs::exists(temp / "setup.log"));
  EXPECT_TRUE(fs::exists(temp / "held.msi"));
  EXPECT_TRUE(fs::exists(temp / "installer/data.cab"));
}

TEST_F(LinuxJunkScannerTest, OffersEachCacheUnderTheCategoryOfTheRowThatClaimsIt) {
  const auto& h = home_;
  const auto thumbnails = h.file(h.cache / "thumbnails/large/a.png", 3);
  const auto fontconfig = h.file(h.cache / "fontconfig/cache-7", 1);
  const auto pip = h.file(h.cache / "pip/http/v2/x", 2);
  const auto firefox = h.file(h.cache / "mozilla/firefox/abc.default-release/cache2/entries/E1", 4);
  const auto startupCache = h.file(h.cache / "mozilla/firefox/abc.default-release/startupCache/s", 1);
  const auto chrome = h.file(h.cache / "google-chrome/Default/Cache/Cache_Data/d", 5);
  // One profile's service workers' storage is one item, however many origins it holds.
  auto serviceWorker = h.file(h.config / "google-chrome/Default/Service Worker/CacheStorage/abc/x", 2);
  serviceWorker += h.file(h.config / "google-chrome/Default/Service Worker/CacheStorage/def/y", 1);
  h.file(h.config / "google-chrome/Default/Cookies", 6);
  const auto maps = h.file(h.home / ".var/app/org.gnome.Maps/cache/tiles/t", 3);
  const auto chromeFlatpak = h.file(h.home / ".var/app/com.google.Chrome/cache/google-chrome/Default/Cache/c", 2);
  h.file(h.home / ".var/app/com.google.Chrome/config/google-chrome/Default/Cookies", 2);
  const auto appLog = h.file(h.state / "app/app.log", 1);
  const auto nvimLog = h.file(h.state / "nvim/log", 1);
  h.file(h.state / "wireplumber/stream-properties", 1);
  h.file(h.state / "bash/history", 1);
  const auto sessionErrors = h.file(h.home / ".xsession-errors", 2);
  const auto xorg = h.file(h.data / "xorg/Xorg.0.log", 1);
  const auto npm = h.file(h.home / ".npm/_cacache/content-v2/x", 1);
  const auto jetbrains = h.file(h.cache / "JetBrains/IntelliJIdea2024.1/caches/x", 3);
  const auto yarn = h.file(h.cache / "yarn/v6/x", 2);
  const auto ccache = h.file(h.cache / "ccache/0/x", 2);
  const auto cargo = h.file(h.home / ".cargo/registry/cache/index/crate", 1);
  h.file(h.home / ".cargo/registry/src/index/crate/lib.rs", 1);
  h.file(h.cache / "morvantide/benchmark", 1);

  const std::vector<Seen> everyScan{
      {".cache/thumbnails", userCaches, thumbnails},
      {".cache/fontconfig", userCaches, fontconfig},
      {".var/app/org.gnome.Maps/cache/tiles", userCaches, maps},
      {".local/state/app/app.log", userLogs, appLog},
      {".local/state/nvim/log", userLogs, nvimLog},
      {".xsession-errors", userLogs, sessionErrors},
      {".local/share/xorg/Xorg.0.log", userLogs, xorg},
      {".npm/_cacache", packageManagerCaches, npm},
      {".cache/pip", packageManagerCaches, pip},
      {".cache/mozilla/firefox/abc.default-release/cache2", browserData, firefox},
      {".cache/mozilla/firefox/abc.default-release/startupCache", browserData, startupCache},
      {".cache/google-chrome/Default", browserData, chrome},
      {".var/app/com.google.Chrome/cache/google-chrome/Default", browserData, chromeFlatpak},
      {".config/google-chrome/Default/Service Worker/CacheStorage", browserData, serviceWorker},
  };
  EXPECT_THAT(seen(scanner_.scan()), ::testing::UnorderedElementsAreArray(everyScan));
  auto deep = everyScan;
  deep.insert(deep.end(), {{".cache/JetBrains/IntelliJIdea2024.1", xcodeDerivedData, jetbrains},
                           {".cache/yarn", packageManagerCaches, yarn},
                           {".cache/ccache", xcodeDerivedData, ccache},
                           {".cargo/registry/cache", packageManagerCaches, cargo}});
  EXPECT_THAT(seen(scanner_.scan(false, true)), ::testing::UnorderedElementsAreArray(deep));
}

TEST_F(LinuxJunkScannerTest, NoUserFolderIsTakenForACacheWhereverTheSettingsPutThem) {
  // A Downloads folder that user-dirs.dirs puts below the cache folder is the user's, and a cache
  // folder holding the user's files is no cache, whatever the folder's name holds.
  testing::writeFile(home_.config / "user-dirs.dirs", "XDG_DOWNLOAD_DIR=\"$HOME/.cache/dl [1]/Down*loads\"\n");
  home_.file(home_.cache / "dl [1]/Down*loads/report.pdf", 2);
  home_.file(home_.cache / "other/x", 1);
  EXPECT_EQ(seen(scanner_.scan()), std::vector<Seen>{});

  // A cache or state folder set to a user folder, or into one: its entries are the user's.
  home_.file(home_.documents / "thesis/draft.odt", 2);
  home_.file(home_.documents / "pip/notes.txt", 1);
  home_.file(home_.documents / "state/app.log", 1);
  env_.setCacheHome(home_.documents);
  env_.setStateHome(home_.documents / "state");
  EXPECT_EQ(seen(scanner_.scan(false, true)), std::vector<Seen>{});
}

// A cache or state folder set to the data folder (or into or above it) is no cache: the mail
// client's mailbox there is neither offered nor moved by a clean of what an earlier scan found.
TEST_F(LinuxJunkScannerTest, ACacheFolderSetToTheDataFolderOffersAndMovesNothingOfIt) {
  const auto inbox = home_.data / "evolution/mail/local/Inbox";
  home_.file(inbox, 4);
  home_.file(home_.data / "evolution/mail/local/logs/sync.log", 1);
  home_.file(home_.home / ".local/thing/x", 1);
  for (const auto& cache : {home_.data, home_.data / "evolution", home_.home / ".local"}) {
    SCOPED_TRACE(cache.string());
    env_.setCacheHome(cache);
    env_.setStateHome(cache);
    EXPECT_EQ(seen(scanner_.scan(false, true)), std::vector<Seen>{});
    for (const auto& item : {home_.data / "evolution", home_.data / "evolution/mail"}) {
      EXPECT_EQ(scanner_.cleanSingle(testing::shownItem(item, userCaches, 1), {}), CleanOutcome::blocked) << item;
    }
    EXPECT_TRUE(std::filesystem::exists(inbox));
  }
}

// A browser that keeps its profile in the cache folder, under a name no row knows: the profile is
// found by what it holds, and the clean leaves it.
TEST_F(LinuxJunkScannerTest, ABrowserProfileAmongTheCachesIsNeverMoved) {
  home_.file(home_.cache / "quietbrowser/profiles/main/Cookies", 1);
  home_.file(home_.cache / "thumbnails/a.png", 1);
  EXPECT_EQ(scanner_.cleanSingle(testing::shownItem(home_.cache / "quietbrowser", userCaches, 1), {}),
            CleanOutcome::blocked);
  EXPECT_TRUE(std::filesystem::exists(home_.cache / "quietbrowser/profiles/main/Cookies"));
  EXPECT_EQ(scanner_.cleanSingle(testing::shownItem(home_.cache / "thumbnails", userCaches, 1), {}),
            CleanOutcome::trashed);
}

// A cache found by its shape alone lies in a working tree wherever a folder holding it, up to the
// home folder itself, is a repository's top: its files may be tracked there. A tree of any of the
// version-control systems counts; a home with none offers the cache.
TEST_F(LinuxJunkScannerTest, ACacheFoundByItsShapeInAWorkingTreeIsNotOffered) {
  const auto& h = home_;
  const fs::path viewer = h.home / ".viewer";
  const fs::path tool = h.config / "tool";
  const fs::path player = h.data / "player";
  h.file(viewer / "viewer.conf");
  h.file(viewer / "cache/thumb-1.png");
  h.file(tool / "tool.ini");
  h.file(tool / "cache/index");
  h.file(player / "player.conf");
  h.file(player / "Cache/covers/album.png");
  const auto offered = [&] {
    std::set<fs::path> found;
    for (const auto& item : scanner_.scan()) found.insert(item.url);
    return found;
  };
  ASSERT_EQ(offered(), (std::set<fs::path>{viewer / "cache", tool / "cache", player / "Cache"}));
  const struct {
    fs::path marker;  // the working tree's own entry, made as a folder when `inside` is set
    const char* inside;
    std::set<fs::path> offered;
  } cases[] = {
      {h.home / ".git", "HEAD", {}},
      {h.config / ".git", nullptr, {viewer / "cache", player / "Cache"}},
      {h.data / ".hg", "store", {viewer / "cache", tool / "cache"}},
      {h.home / ".local/.svn", "wc.db", {viewer / "cache", tool / "cache"}},
      {viewer / ".bzr", "branch-format", {tool / "cache", player / "Cache"}},
      {tool / "_FOSSIL_", nullptr, {viewer / "cache", player / "Cache"}},
      {player / ".fslckout", nullptr, {viewer / "cache", tool / "cache"}},
  };
  for (const auto& c : cases) {
    testing::writeFile(c.inside ? c.marker / c.inside : c.marker, "");
    EXPECT_EQ(offered(), c.offered) << c.marker;
    fs::remove_all(c.marker);
  }
}

// A cache found by its shape is the user's folder as much as the application's where it holds, at
// any depth, or lies beside what a user keeps: keys and what they encrypt, notebooks, artwork,
// account books, contacts and calendars, mail and a camera's originals. Pictures, music and films
// as any program writes them keep nothing back: caches hold covers, thumbnails and previews. What
// the scan does not offer, the clean of what it offered leaves where it is.
TEST_F(LinuxJunkScannerTest, ACacheFoundByItsShapeHoldingOrBesideWhatAUserKeepsIsNotOffered) {
  const fs::path app = home_.home / ".kapp18";
  const fs::path caches = app / "caches";
  const struct {
    const char* what;
    std::vector<const char*> entries;  // a name ending in "/" is a folder
    bool kept;
  } cases[] = {
      {"a key", {"secret.gpg"}, true},
      {"an encrypted message", {"message.pgp"}, true},
      {"an armoured key", {"public-key.asc"}, true},
      {"a notebook", {"analysis.ipynb"}, true},
      {"a Blender scene", {"scene.blend"}, true},
      {"a Photoshop image", {"poster.psd"}, true},
      {"a GIMP image", {"painting.xcf"}, true},
      {"a Krita image", {"sketch.kra"}, true},
      {"an OpenRaster image", {"layers.ora"}, true},
      {"a ledger", {"2026.ledger"}, true},
      {"a beancount book", {"main.beancount"}, true},
      {"contacts", {"friends.vcf"}, true},
      {"a calendar", {"work.ics"}, true},
      {"a Canon raw file", {"IMG_0001.CR2"}, true},
      {"a Nikon raw file", {"DSC_0001.NEF"}, true},
      {"a Panasonic raw file", {"P1000001.RW2"}, true},
      {"a phone's photo", {"IMG_0002.heic"}, true},
      {"a Maildir", {"Maildir/cur/1702540800.M1P2.host:2,S", "Maildir/new/", "Maildir/tmp/"}, true},
      {"a Maildir without tmp", {"Mail/cur/", "Mail/new/1702540800.M3P4.host"}, true},
      {"a folder named cur alone", {"store/cur/1"}, false},
      {"a cover", {"cover.jpg"}, false},
      {"an avatar", {"avatar.png"}, false},
      {"a preview", {"preview.webp"}, false},
      {"a song", {"track.mp3"}, false},
      {"a film", {"clip.mp4"}, false},
  };
  for (const auto& c : cases) {
    for (const bool beside : {false, true}) {
      SCOPED_TRACE(std::string(c.what) + (beside ? " beside the cache" : " in the cache"));
      fs::remove_all(app);
      home_.file(app / "settings.ini");
      home_.file(caches / "blob", 2);
      const fs::path at = beside ? app : caches / "sub";
      std::vector<fs::path> planted;
      for (const std::string entry : c.entries) {
        if (entry.ends_with('/')) {
          fs::create_directories(at / entry);
        } else {
          home_.file(at / entry);
          planted.push_back(at / entry);
        }
      }
      home_.backdate(at);
      const auto items = scanner_.scan(false, true);
      const bool offered = std::any_of(items.begin(), items.end(), [&](const auto& item) { return item.url == caches; });
      EXPECT_EQ(offered, !c.kept);
      scanner_.clean(items);
      for (const auto& file : planted) EXPECT_EQ(fs::exists(file), c.kept || beside) << file;
    }
  }
}

}  // namespace
}  // namespace morvantide::engine
