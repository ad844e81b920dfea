/*
 * These tests check what AppServices reports after tidyUpAfterEarlierRuns: an unreadable settings
 * file, folders it leaves alone, and a cache folder outside the home folder. The last test checks
 * the Linux platform services. Each AppServices test follows the same pattern. It builds fake
 * platform services over a temporary home and casts the notifier and audit log to their recording
 * fakes. It then moves the services into AppServices, runs the start, and compares the posted
 * notifications and journal lines word for word.
 */
#include "app/app_services.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <optional>
#include <string>

#include "engine/common/location_profile.h"
#include "platform/defaults_keys.h"
#include "platform/testing/fake_environment.h"
#include "support/app_fixture.h"
#include "support/linux_home.h"

namespace morvantide::app {
namespace {

using morvantide::testing::readFile;
using morvantide::testing::TempDir;
using morvantide::testing::writeFile;

TEST(AppServices, TellsOnceThatTheSettingsFileCouldNotBeUsedAndWhereItWasKept) {
  TempDir home;
  const auto file = platform::defaultsFileIn(home / ".config");
  const auto aside = file.parent_path() / "defaults.json.broken-2026-03-01";
  // The trailing comma after the last member makes this invalid JSON, so the settings cannot be
  // read.
  const std::string broken = "{\n  \"safeMode\": {\"type\": \"bool\", \"value\": false},\n}\n";
  writeFile(file, broken);

  // Two starts over the same home folder. The first must report the moved-aside file. The second
  // finds that file already there and must stay silent.
  for (const int start : {1, 2}) {
    SCOPED_TRACE(start);
    auto platform = morvantide::testing::fakePlatformServices(home.path(), {"morvantide"});
    // These references are taken before platform is moved into services. They point at the objects
    // the services go on to use.
    const auto& notifier = static_cast<platform::testing::RecordingNotifier&>(*platform.notifier);
    const auto& log = static_cast<platform::testing::RecordingAuditLog&>(*platform.auditLog);
    AppServices services(std::move(platform));
    // What the application does at each start.
    services.tidyUpAfterEarlierRuns();
    // safeMode reads true even though the unreadable file held false, so the stored value was not
    // used.
    EXPECT_TRUE(services.defaults().boolValue(platform::defaults_keys::safeMode));
    EXPECT_EQ(readFile(aside), broken);
    if (start == 2) {
      // The moved-aside file is the user's to look at; it is not news a second time.
      EXPECT_TRUE(notifier.posted().empty());
      EXPECT_TRUE(log.lines().empty());
      // Leaves the loop so the checks below, which expect one notification, run only for the first
      // start.
      break;
    }
    ASSERT_EQ(notifier.posted().size(), 1u);
    const auto told = notifier.posted()[0];
    EXPECT_EQ(told.title, "Your settings could not be read");
    // The notification body names where the unreadable file now lies, so the user can find it.
    EXPECT_NE(told.body.find(aside.string()), std::string::npos) << told.body;
    const auto lines = log.lines();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].category, "settings");
    // The journal line names both the original path and the moved-aside path.
    EXPECT_NE(lines[0].message.find(file.string()), std::string::npos) << lines[0].message;
    EXPECT_NE(lines[0].message.find(aside.string()), std::string::npos) << lines[0].message;
    // A write must still succeed after the move. The second start then reads whatever this wrote,
    // and the moved-aside copy must keep its first content.
    ASSERT_TRUE(services.defaults().set(platform::defaults_keys::autoScanEnabled, true));
  }
}

// A cache folder set to the data folder, and a Downloads folder set to the keys folder, are not
// used; the start says which and why, in a notification and the journal.
TEST(AppServices, TellsWhichFoldersOfTheSettingsAreNotUsedAndWhy) {
  TempDir dir;
  const morvantide::testing::LinuxHome linuxHome(dir / "home");
  // Sets the Downloads folder to the .ssh folder under the home, which the start must refuse as a
  // protected place.
  writeFile(linuxHome.config / "user-dirs.dirs", "XDG_DOWNLOAD_DIR=\"$HOME/.ssh\"\n");
  auto platform = morvantide::testing::fakePlatformServices(linuxHome.home, {"morvantide"});
  // Uses the Linux layout, so the folders come from the XDG files and the environment set up here.
  platform.locations = &engine::linuxLayout();
  // Points the cache home at the data folder, which must be refused because it is the data folder.
  static_cast<platform::testing::FakeEnvironment&>(*platform.environment).setCacheHome(linuxHome.data);
  const auto& notifier = static_cast<platform::testing::RecordingNotifier&>(*platform.notifier);
  const auto& log = static_cast<platform::testing::RecordingAuditLog&>(*platform.auditLog);
  AppServices services(std::move(platform));
  services.tidyUpAfterEarlierRuns();

  const std::string cache = "the cache folder " + linuxHome.data.string();
  const std::string downloads = "the Downloads folder " + (linuxHome.home / ".ssh").string();
  // Both refused folders share one notification, but each gets its own journal line: the cache
  // folder first, then Downloads.
  ASSERT_EQ(notifier.posted().size(), 1u);
  EXPECT_EQ(notifier.posted()[0].title, "Some of your folders are not used");
  EXPECT_EQ(notifier.posted()[0].body, "Morvantide leaves these folders alone:\n" + cache + ": it is the data folder.\n" +
                                           downloads + ": it is a protected place.");
  const auto lines = log.lines();
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0].category, "locations");
  EXPECT_EQ(lines[0].message, cache + " is not cleaned or searched: it is the data folder");
  EXPECT_EQ(lines[1].message, downloads + " is not cleaned or searched: it is a protected place");
}

// A cache folder the user moved to another disk is used where it lies; the start says so, and
// that what is cleaned there goes to that disk's Trash.
TEST(AppServices, TellsWhereACacheFolderOutsideTheHomeIsCleaned) {
  TempDir dir;
  const morvantide::testing::LinuxHome linuxHome(dir / "home");
  // Replaces the cache folder with a symbolic link to a folder that stands for another disk.
  std::filesystem::create_directories(dir / "ssd/cache");
  std::filesystem::remove_all(linuxHome.cache);
  morvantide::testing::makeSymlink(dir / "ssd/cache", linuxHome.cache);
  auto platform = morvantide::testing::fakePlatformServices(linuxHome.home, {"morvantide"});
  platform.locations = &engine::linuxLayout();
  // The fake environment reports the id of the user running the test, who owns the folders made
  // above.
  static_cast<platform::testing::FakeEnvironment&>(*platform.environment).setUserId(::getuid());
  const auto& notifier = static_cast<platform::testing::RecordingNotifier&>(*platform.notifier);
  const auto& log = static_cast<platform::testing::RecordingAuditLog&>(*platform.auditLog);
  AppServices services(std::move(platform));
  services.tidyUpAfterEarlierRuns();

  const std::string cache = "the cache folder " + linuxHome.cache.string();
  // The message names the link's target, not the link.
  const std::string where = " at " + (dir / "ssd/cache").string();
  ASSERT_EQ(notifier.posted().size(), 1u);
  EXPECT_EQ(notifier.posted()[0].title, "Your cache folder lies outside your home folder");
  EXPECT_EQ(notifier.posted()[0].body,
            "Morvantide cleans " + cache + where + " where it lies; what it moves goes to the Trash of that disk.");
  const auto lines = log.lines();
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0].message, cache + " is cleaned where it lies" + where + ", outside the home folder");
}

// Sets an environment variable for the life of the object.
class ScopedVariable {
 public:
  // Keeps any earlier value of the variable so the destructor can put it back. If there was none,
  // the destructor removes the variable.
  ScopedVariable(const char* name, const std::string& value) : name_(name) {
    if (const char* old = std::getenv(name)) old_ = old;
    ::setenv(name, value.c_str(), 1);
  }
  ~ScopedVariable() {
    if (old_) {
      ::setenv(name_, old_->c_str(), 1);
    } else {
      ::unsetenv(name_);
    }
  }

 private:
  // Only the pointer is kept, so the name must outlive the object. String literals are used here.
  const char* name_;
  // Empty when the variable was not set before construction.
  std::optional<std::string> old_;
};

TEST(SystemPlatformServices, LinuxGrantsNoFullDiskAccessAndTheEnginesUseTheLinuxLayout) {
  // Any user can make the file whose readability a Mac takes for the permission.
  TempDir dir;
  writeFile(dir / "Library/Safari/Bookmarks.plist", "<plist/>");
  // HOME points at the temporary folder until the end of the test, then gets its earlier value
  // back.
  const ScopedVariable home("HOME", dir.path().string());
  const auto platform = systemPlatformServices({"morvantide"});
  // The file is there and readable, yet Linux reports the permission as neither granted nor
  // available.
  EXPECT_FALSE(platform.fullDiskAccessProbe->isGranted());
  EXPECT_FALSE(platform.fullDiskAccessProbe->isAvailable());
  // The system services hand out the same Linux layout object the engines use, compared by
  // address.
  EXPECT_EQ(platform.locations, &engine::linuxLayout());
}

}  // namespace
}  // namespace morvantide::app
