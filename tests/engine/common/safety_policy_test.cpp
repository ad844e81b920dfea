#include "engine/common/safety_policy.h"

#include <gtest/gtest.h>

#include "platform/paths.h"
#include "platform/testing/faulty_file_system.h"
#include "platform/testing/forwarding_file_system.h"
#include "support/temp_dir.h"

namespace morvantide::engine {
namespace {

using namespace std::chrono_literals;

enum class Rule { cleanable, uninstall, storage, noise };

struct GateCase {
  const char* what;
  Rule rule;
  const char* path;
  bool expected;
  bool systemWide = false;
  std::optional<std::string> temporary = "/private/var/folders/xy/T/";
};

constexpr const char* kHome = "/Users/bob";

bool judge(const GateCase& c) {
  switch (c.rule) {
    case Rule::cleanable: return SafetyPolicy::isCleanablePath(c.path, kHome, c.systemWide, c.temporary);
    case Rule::uninstall: return SafetyPolicy::isUninstallTarget(c.path, kHome);
    case Rule::storage: return SafetyPolicy::isStorageContentPath(c.path, kHome);
    case Rule::noise: return SafetyPolicy::isCacheFolderName(std::filesystem::path(c.path).filename().native());
  }
  return false;
}

TEST(SafetyPolicyTest, GateTable) {
  using enum Rule;
  const std::vector<GateCase> cases{
      // The home rule: strictly inside, component-wise, on the standard form.
      {"cache folder in home", cleanable, "/Users/bob/Library/Caches/com.example", true},
      {"messy spelling of a home path", cleanable, "/Users/bob/./Library//Caches/x/", true},
      {"home itself", cleanable, "/Users/bob", false},
      {"home with a trailing separator", cleanable, "/Users/bob/", false},
      {"another user whose name extends home's", cleanable, "/Users/bob2/file", false},
      {"dot-dot out of home", cleanable, "/Users/bob/Library/../../alice/x", false},
      {"dot-dot back to home itself", cleanable, "/Users/bob/Library/..", false},
      // Never-touch substrings beat every allowing rule.
      {"LaunchAgents inside a cache", cleanable, "/Users/bob/Library/Caches/x/LaunchAgents/a.plist", false},
      {"LaunchDaemons", cleanable, "/Users/bob/Library/LaunchDaemons", false},
      {"folder merely starting with Extensions", cleanable, "/Users/bob/Library/Caches/ExtensionsCache", false},
      {"PreferencePanes", cleanable, "/Users/bob/Library/PreferencePanes/x", false},
      {"inside an app bundle in home", cleanable, "/Users/bob/Library/Caches/Tool.app/Contents", false},
      {"the bundle itself in home", cleanable, "/Users/bob/Library/Caches/Tool.app", true},
      {"inside an app bundle in the temporary folder", cleanable, "/private/var/folders/xy/T/Tool.app/x", false},
      {"TCC database", cleanable, "/Users/bob/Library/Application Support/com.apple.TCC/TCC.db", false},
      // The private temporary folder.
      {"temporary folder itself", cleanable, "/private/var/folders/xy/T", true},
      {"entry of the temporary folder", cleanable, "/private/var/folders/xy/T/item", true},
      {"sibling whose name extends the temporary folder's", cleanable, "/private/var/folders/xy/T2/x", false},
      {"parent of the temporary folder", cleanable, "/private/var/folders/xy", false},
      {"no temporary folder: its entry", cleanable, "/private/var/folders/xy/T/item", false, false, std::nullopt},
      {"no temporary folder: the folder", cleanable, "/private/var/folders/xy/T", false, false, std::nullopt},
      {"root given as temporary folder", cleanable, "/etc/passwd", false, false, "/"},
      {"root spelled twice as temporary folder", cleanable, "/etc/passwd", false, false, "//"},
      {"empty temporary folder", cleanable, "/etc/passwd", false, false, ""},
      {"relative temporary folder", cleanable, "/etc/passwd", false, false, "etc/"},
      {"temporary folder without its separator: sibling", cleanable, "/private/var/folders/xy/T2/x", false, false,
       "/private/var/folders/xy/T"},
      {"temporary folder without its separator: entry", cleanable, "/private/var/folders/xy/T/x", true, false,
       "/private/var/folders/xy/T"},
      // The system-wide roots follow the flag.
      {"shared cache without flag", cleanable, "/Library/Caches/com.example", false},
      {"shared cache with flag", cleanable, "/Library/Caches/com.example", true, true},
      {"shared log without flag", cleanable, "/Library/Logs/install.log", false},
      {"shared log with flag", cleanable, "/Library/Logs/install.log", true, true},
      {"crash report without flag", cleanable, "/Library/Logs/DiagnosticReports/a.crash", false},
      {"crash report with flag", cleanable, "/Library/Logs/DiagnosticReports/a.crash", true, true},
      {"shared cache root itself with flag", cleanable, "/Library/Caches", true, true},
      {"name extending a shared root", cleanable, "/Library/CachesBackup/x", false, true},
      {"system library with flag", cleanable, "/System/Library/Caches/x", false, true},
      {"application in /Applications with flag", cleanable, "/Applications/Tool.app", false, true},
      // Uninstall targets.
      {"bundle in /Applications", uninstall, "/Applications/X.app", true},
      {"/Applications itself", uninstall, "/Applications", false},
      {"/Applications/ standardizes to itself", uninstall, "/Applications/", false},
      {"name extending /Applications", uninstall, "/ApplicationsOld/X.app", false},
      {"leftover in home", uninstall, "/Users/bob/Library/Preferences/x.plist", true},
      {"home itself", uninstall, "/Users/bob", false},
      {"another user's home", uninstall, "/Users/bob2/x", false},
      {"never-touch leftover in home", uninstall, "/Users/bob/Library/Application Support/com.apple.TCC", false},
      {"inside a bundle in /Applications", uninstall, "/Applications/X.app/Contents/MacOS/X", false},
      // Storage content.
      {"file in home", storage, "/Users/bob/Movies/a.mov", true},
      {"home itself", storage, "/Users/bob", false},
      {"another user's home", storage, "/Users/bob2/a.mov", false},
      // Cache folders by their name, in any letter case; the folders above do not count.
      {"Cache folder", noise, "/Users/bob/Projects/Cache", true},
      {"lower-case caches", noise, "/Users/bob/build/caches", true},
      {"upper-case CACHES", noise, "/Users/bob/CACHES", true},
      {"inside a cache folder", noise, "/Users/bob/Library/Caches/x", false},
      {"cachet is a word, not a cache", noise, "/Users/bob/Projects/cachet", false},
      {"a name ending in cache", noise, "/Users/bob/webcache", false},
      {"a name going on after caches", noise, "/Users/bob/Caches2", false},
  };
  for (const auto& c : cases) EXPECT_EQ(judge(c), c.expected) << c.what << ": " << c.path;
}

TEST(SafetyPolicyTest, ARelativePathPassesNoGate) {
  // A relative path would be read against whatever the working folder is: "" or "." inside home
  // would name a whole folder of the user's.
  const std::filesystem::path home = std::filesystem::current_path();
  for (const char* path : {"", ".", "keep.txt", "Documents/a.txt", "./x"}) {
    EXPECT_FALSE(SafetyPolicy::isCleanablePath(path, home.parent_path(), true, home.string() + "/")) << path;
    EXPECT_FALSE(SafetyPolicy::isUninstallTarget(path, home.parent_path())) << path;
    EXPECT_FALSE(SafetyPolicy::isStorageContentPath(path, home.parent_path())) << path;
  }
}

TEST(SafetyPolicyTest, ARootHomeOrApplicationsFolderAllowsNothing) {
  // A service account's home can be "/": every path lies below it, none is the user's own. An
  // applications folder of "/" would likewise offer everything to the uninstaller.
  for (const char* path : {"/etc/passwd", "/home/alice/Documents/a.txt", "/Library/Caches/x"}) {
    EXPECT_FALSE(SafetyPolicy::isCleanablePath(path, "/", false, std::nullopt)) << path;
    EXPECT_FALSE(SafetyPolicy::isUninstallTarget(path, "//")) << path;
    EXPECT_FALSE(SafetyPolicy::isUninstallTarget(path, "/home/bob", "/")) << path;
    EXPECT_FALSE(SafetyPolicy::isStorageContentPath(path, "/")) << path;
    EXPECT_FALSE(SafetyPolicy::isEntryDirectlyIn(platform::systemFileSystem(), path,
                                                 std::filesystem::path(path).parent_path(), "/"))
        << path;
  }
  EXPECT_TRUE(SafetyPolicy::isCleanablePath("/Library/Caches/x", "/", true, std::nullopt));
}

// A file system on which one folder is a link to another: the links the gate resolves are
// those the file system says are there.
class LinkedFolderFileSystem final : public platform::testing::ForwardingFileSystem {
 public:
  LinkedFolderFileSystem(std::filesystem::path link, std::filesystem::path target)
      : link_(std::move(link)), target_(std::move(target)) {}
  Result<std::filesystem::path> resolve(const std::filesystem::path& path) const override {
    if (!platform::isSameOrInside(path, link_)) return path;
    return target_ / platform::standardPath(path).lexically_relative(link_);
  }

 private:
  std::filesystem::path link_;
  std::filesystem::path target_;
};

TEST(SafetyPolicyTest, TheLocationRulesSeeTheLinksTheFileSystemReports) {
  const std::filesystem::path home = "/home/bob";
  const LinkedFolderFileSystem cachesElsewhere("/home/bob/Library/Caches", "/srv/shared");
  const LinkedFolderFileSystem homeElsewhere("/home/bob", "/data/bob");
  const LinkedFolderFileSystem documentsOut("/home/bob/Documents", "/home/bob2/Documents");
  const std::filesystem::path cache = "/home/bob/Library/Caches/com.example";
  const std::filesystem::path document = "/home/bob/Documents/a.txt";

  EXPECT_FALSE(SafetyPolicy::isCleanableLocation(cachesElsewhere, cache, home, false, std::nullopt));
  // The folder link itself lies in home: it is moved as the link.
  EXPECT_TRUE(SafetyPolicy::isCleanableLocation(cachesElsewhere, "/home/bob/Library/Caches", home, false, std::nullopt));
  // A home reached through a link holds what lies below where it leads.
  EXPECT_TRUE(SafetyPolicy::isCleanableLocation(homeElsewhere, cache, home, false, std::nullopt));
  EXPECT_TRUE(SafetyPolicy::isStorageContentLocation(homeElsewhere, document, home));
  EXPECT_FALSE(SafetyPolicy::isStorageContentLocation(documentsOut, document, home));
}

class SafeModeFilterTest : public ::testing::Test {
 protected:
  CleanableItem itemAged(const std::string& name, std::chrono::seconds age) {
    const auto path = dir_ / name;
    testing::writeFile(path, "x");
    testing::setModificationTime(path, now_ - age);
    return CleanableItem(path, CleanCategory::userCaches, 4096);
  }

  testing::TempDir dir_;
  const platform::SystemTime now_ = std::chrono::system_clock::from_time_t(1772366400);
};

TEST_F(SafeModeFilterTest, DropsWhatChangedWithinTheWindowAndKeepsOrder) {
  const auto old = itemAged("old", 30 * 24h);
  const auto justInside = itemAged("86399", 86'399s);
  const auto boundary = itemAged("86400", 86'400s);
  const auto justOutside = itemAged("86401", 86'401s);
  const CleanableItem vanished(dir_ / "gone", CleanCategory::userCaches, 4096);
  const auto older = itemAged("older", 60 * 24h);
  const std::vector items{old, justInside, boundary, justOutside, vanished, older};

  EXPECT_EQ(SafeModeFilter::apply(platform::systemFileSystem(), items, true, now_),
            (std::vector{old, justOutside, vanished, older}));
}

// A folder is as recent as the newest thing in it, at any depth: the date the scan measured
// where it gave one, otherwise what a walk of the folder finds now.
TEST_F(SafeModeFilterTest, JudgesAFolderByTheNewestDateInIt) {
  const auto folder = [&](const std::string& name, std::chrono::seconds deepAge) {
    const auto path = dir_ / name;
    testing::writeFile(path / "a/b/deep", "x");
    testing::setModificationTime(path / "a/b/deep", now_ - deepAge);
    for (const auto& at : {path / "a/b", path / "a", path}) testing::setModificationTime(at, now_ - 30 * 24h);
    return CleanableItem(path, CleanCategory::userCaches, 4096);
  };
  const auto stale = folder("stale", 48h);
  const auto freshInside = folder("fresh-inside", 60s);
  auto measuredFresh = folder("measured-fresh", 48h);
  measuredFresh.newestModified = now_ - 2h;  // the scan saw a write that the clock now puts within the day
  auto measuredStale = folder("measured-stale", 60s);
  measuredStale.newestModified = now_ - 48h;

  EXPECT_EQ(SafeModeFilter::apply(platform::systemFileSystem(), {stale, freshInside, measuredFresh, measuredStale}, true,
                                  now_),
            (std::vector{stale, measuredStale}));
}

// At the move the folder is walked again: a write anywhere in it since the scan keeps it, even
// one whose date was set back, as does anything within the window.
TEST_F(SafeModeFilterTest, KeepsAtCleanAFolderModifiedSinceTheScanOrWithinTheWindow) {
  const auto scanned = now_ - 10 * 24h;  // the newest date the scan measured
  struct Case {
    const char* what;
    std::optional<std::chrono::seconds> deepWrite;  // the age of a write after the scan, if any
    bool measured = true;
    bool kept;
  };
  const Case cases[] = {
      {"untouched since the scan", std::nullopt, true, false},
      {"a deep write a minute ago", 60s, true, true},
      {"a deep write dated two days back, after the scan", 48h, true, true},
      {"never measured, a deep write two days back", 48h, false, false},
      {"never measured, a deep write within the day", 2h, false, true},
  };
  for (const auto& c : cases) {
    const auto path = dir_ / c.what;
    testing::writeFile(path / "a/b/deep", "x");
    for (const auto& at : {path / "a/b/deep", path / "a/b", path / "a", path}) testing::setModificationTime(at, scanned);
    CleanableItem item(path, CleanCategory::userCaches, 4096);
    if (c.measured) item.newestModified = scanned;
    if (c.deepWrite) testing::setModificationTime(path / "a/b/deep", now_ - *c.deepWrite);
    EXPECT_EQ(SafeModeFilter::keepsAtClean(platform::systemFileSystem(), item, now_), c.kept) << c.what;
  }
  EXPECT_FALSE(SafeModeFilter::keepsAtClean(platform::systemFileSystem(),
                                            CleanableItem(dir_ / "gone", CleanCategory::userCaches, 4096), now_))
      << "the move decides about an entry that is gone";
}

// A folder of which a part cannot be looked at (a subfolder another user made, or one made
// unreadable) may hold something written a minute ago: safe mode neither offers nor moves it,
// whether the scan or the walk now came upon that part. An entry that cannot be read itself is
// the move's to find out about.
TEST_F(SafeModeFilterTest, HoldsBackAFolderOfWhichAPartCannotBeLookedAt) {
  const auto path = dir_ / "sD";
  testing::writeFile(path / "old.bin", "x");
  testing::writeFile(path / "locked/deep/fresh.bin", "x");
  testing::setModificationTime(path / "locked/deep/fresh.bin", now_ - 60s);
  for (const auto& at : {path / "old.bin", path / "locked/deep", path / "locked", path}) {
    testing::setModificationTime(at, now_ - 72h);
  }
  platform::testing::FaultyFileSystem fs;
  fs.fail(platform::testing::FsOperation::list, path / "locked");
  const CleanableItem walked(path, CleanCategory::userCaches, 4096);
  auto measured = walked;
  measured.newestModified = now_ - 72h;
  measured.seenWhole = false;

  EXPECT_TRUE(SafeModeFilter::apply(fs, {walked, measured}, true, now_).empty());
  EXPECT_TRUE(SafeModeFilter::keepsAtClean(fs, walked, now_));
  EXPECT_TRUE(SafeModeFilter::keepsAtClean(fs, measured, now_));

  fs.fail(platform::testing::FsOperation::status, path);
  EXPECT_EQ(SafeModeFilter::apply(fs, {walked}, true, now_), std::vector{walked});
  EXPECT_FALSE(SafeModeFilter::keepsAtClean(fs, walked, now_));
}

TEST_F(SafeModeFilterTest, OffReturnsTheListUnchanged) {
  const std::vector items{itemAged("fresh", 1s), itemAged("old", 48h)};
  EXPECT_EQ(SafeModeFilter::apply(platform::systemFileSystem(), items, false, now_), items);
  EXPECT_TRUE(SafeModeFilter::apply(platform::systemFileSystem(), {}, true, now_).empty());
}

}  // namespace
}  // namespace morvantide::engine
