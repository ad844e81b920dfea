/*
 * Tests the platform environment helpers. privateTemporaryDirectory accepts a TMPDIR only when it
 * is the user's own private folder and is neither home nor a folder that holds home.
 * sleepCountingSuspend is tested for its full duration and for cancellation. SystemEnvironment
 * reads the XDG, path and locale variables when it is constructed. SavedVariables puts back the
 * variables that tests change, so later tests are not affected.
 */
#include "platform/environment.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <thread>

#include "platform/linux/system_environment.h"
#include "platform/paths.h"
#include "support/temp_dir.h"

namespace morvantide::platform {
namespace {

using morvantide::testing::TempDir;

TEST(PrivateTemporaryDirectory, AcceptsOnlyAPrivateFolderOfTheUser) {
  TempDir dir;
  const auto home = dir / "home/bob";
  std::filesystem::create_directories(home);
  // Creates the folder, then sets its mode explicitly, since create_directories applies the umask.
  const auto makeFolder = [&](const std::string& name, mode_t mode) {
    const auto path = dir / name;
    std::filesystem::create_directories(path);
    ::chmod(path.c_str(), mode);
    return path.string();
  };
  const auto privateFolder = makeFolder("private", 0700);
  const auto groupWritable = makeFolder("group", 0770);
  const auto worldWritable = makeFolder("world", 01777);
  const auto link = (dir / "link").string();
  std::filesystem::create_directory_symlink(privateFolder, link);
  const std::uint32_t me = ::getuid();

  // Accepted values come back normalised with one trailing slash: doubled slashes and a '..' that
  // leads back to the same folder are resolved.
  const struct {
    std::optional<std::string> tmpdir;
    std::uint32_t uid;
    std::optional<std::string> expected;
  } cases[] = {
      {privateFolder, me, privateFolder + "/"},
      {privateFolder + "//", me, privateFolder + "/"},
      {privateFolder + "/../private", me, privateFolder + "/"},
      {privateFolder, me + 1, std::nullopt},        // owned by someone else
      {groupWritable, me, std::nullopt},
      {worldWritable, me, std::nullopt},             // a shared /tmp
      {link, me, std::nullopt},                      // a link, even to a private folder
      {home.string(), me, std::nullopt},             // the home folder itself
      {(dir / "home").string(), me, std::nullopt},   // an ancestor of home
      {(dir / "missing").string(), me, std::nullopt},
      {"relative/tmp", me, std::nullopt},
      {"", me, std::nullopt},
      {std::nullopt, me, std::nullopt},              // unset
  };
  ::chmod((dir / "home").c_str(), 0700);
  ::chmod(home.c_str(), 0700);
  // The chmods above make home and its parent private, so their refusal comes from where they lie,
  // not from their mode.
  for (const auto& c : cases) {
    EXPECT_EQ(privateTemporaryDirectory(systemFileSystem(), c.tmpdir, home, c.uid), c.expected)
        << c.tmpdir.value_or("(unset)");
  }
}

TEST(PrivateTemporaryDirectory, RefusesWhereTheHomeFolderReallyLies) {
  // Home reached through a link: the folder that really holds it is an ancestor all the same.
  TempDir dir;
  const auto real = dir / "disk";
  std::filesystem::create_directories(real / "bob");
  std::filesystem::create_directory_symlink(real / "bob", dir / "bob");
  ::chmod(real.c_str(), 0700);
  ::chmod((real / "bob").c_str(), 0700);
  const std::uint32_t me = ::getuid();
  // disk holds the real home that dir/bob links to, so it is refused as an ancestor, and disk/bob
  // is refused as home itself.
  EXPECT_EQ(privateTemporaryDirectory(systemFileSystem(), real.string(), dir / "bob", me), std::nullopt);
  EXPECT_EQ(privateTemporaryDirectory(systemFileSystem(), (real / "bob").string(), dir / "bob", me), std::nullopt);
  // With home elsewhere the same folder is accepted, which shows the refusals above came from the
  // resolved home.
  EXPECT_EQ(privateTemporaryDirectory(systemFileSystem(), (real / "bob").string(), dir / "elsewhere", me),
            (real / "bob").string() + "/");
}

TEST(SuspendAwareSleep, ReturnsAfterItsDurationOrAtOnceOnCancellation) {
  using namespace std::chrono;
  auto start = steady_clock::now();
  // A default stop token can never be stopped, so the full 50 ms passes and true is returned.
  EXPECT_TRUE(sleepCountingSuspend(milliseconds(50), {}));
  EXPECT_GE(steady_clock::now() - start, milliseconds(50));

  std::stop_source stopped;
  stopped.request_stop();
  start = steady_clock::now();
  // A stop already requested returns false at once, despite the one-hour duration.
  EXPECT_FALSE(sleepCountingSuspend(hours(1), stopped.get_token()));
  EXPECT_LT(steady_clock::now() - start, seconds(1));

  std::stop_source later;
  // Another thread requests the stop after 30 ms and the sleep must wake early; the jthread is
  // joined when the test's scope ends.
  std::jthread canceller([&later] {
    std::this_thread::sleep_for(milliseconds(30));
    later.request_stop();
  });
  start = steady_clock::now();
  EXPECT_FALSE(sleepCountingSuspend(hours(1), later.get_token()));
  EXPECT_LT(steady_clock::now() - start, seconds(5));
}

// Keeps the values of some environment variables and puts them back when it goes.
class SavedVariables {
 public:
  // Records each variable's value, or nullopt when it is unset, in the order of names.
  explicit SavedVariables(std::vector<const char*> names) : names_(std::move(names)) {
    for (const char* name : names_) {
      const char* value = std::getenv(name);
      saved_.push_back(value ? std::optional<std::string>(value) : std::nullopt);
    }
  }
  ~SavedVariables() {
    for (std::size_t i = 0; i < names_.size(); ++i) {
      // Variables that were unset are unset again, not set to empty.
      if (saved_[i]) {
        ::setenv(names_[i], saved_[i]->c_str(), 1);
      } else {
        ::unsetenv(names_[i]);
      }
    }
  }
  // Tests index names() in the order given, to set the matching variable.
  const std::vector<const char*>& names() const { return names_; }

 private:
  std::vector<const char*> names_;
  std::vector<std::optional<std::string>> saved_;
};

TEST(SystemEnvironment, AnswersFromTheVariablesAsTheyWereWhenItWasMade) {
  TempDir scratch;
  const auto dir = standardPath(scratch.path());
  const auto tmp = dir / "tmp";
  std::filesystem::create_directories(tmp);
  std::filesystem::permissions(tmp, std::filesystem::perms::owner_all);
  const SavedVariables saved({"HOME", "TMPDIR", "XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_CACHE_HOME", "XDG_STATE_HOME",
                              "XDG_DATA_DIRS", "XDG_CONFIG_DIRS", "PATH", "XDG_CURRENT_DESKTOP", "LC_ALL",
                              "LC_MESSAGES", "LANG", "XDG_RUNTIME_DIR"});
  ::setenv("HOME", (dir / "home").c_str(), 1);
  ::setenv("TMPDIR", tmp.c_str(), 1);
  ::setenv("XDG_DATA_HOME", (dir / "data").c_str(), 1);
  ::setenv("XDG_CONFIG_HOME", "relative/config", 1);  // ignored: not absolute
  ::unsetenv("XDG_CACHE_HOME");
  ::unsetenv("XDG_STATE_HOME");
  // Relative folders and empty parts of a list are passed over; a list that names none falls back.
  ::setenv("XDG_DATA_DIRS", "/opt/share:relative/share::/var/lib/flatpak/exports/share/", 1);
  ::unsetenv("XDG_CONFIG_DIRS");
  ::setenv("PATH", "bin:", 1);
  ::setenv("XDG_CURRENT_DESKTOP", "ubuntu:GNOME", 1);
  ::unsetenv("LC_ALL");
  ::setenv("LC_MESSAGES", "de_DE.UTF-8", 1);
  ::setenv("LANG", "fr_FR.UTF-8", 1);
  ::setenv("XDG_RUNTIME_DIR", "run/user/0", 1);  // ignored: not absolute
  // Construction takes the snapshot. Every variable is then overwritten with /elsewhere, so the
  // checks below pass only if the values were read at construction.
  const SystemEnvironment env(systemFileSystem(), {});
  for (const char* name : saved.names()) ::setenv(name, "/elsewhere", 1);

  EXPECT_EQ(env.homeDirectory(), dir / "home");
  EXPECT_EQ(env.temporaryDirectory(), tmp.string() + "/");
  EXPECT_EQ(env.dataHome(), dir / "data");
  // XDG_CONFIG_HOME was relative, so the default under home applies; cache and state were unset
  // and take their defaults too.
  EXPECT_EQ(env.configHome(), dir / "home/.config");
  EXPECT_EQ(env.cacheHome(), dir / "home/.cache");
  EXPECT_EQ(env.stateHome(), dir / "home/.local/state");
  EXPECT_EQ(env.runtimeDirectory(), std::nullopt);
  using Folders = std::vector<std::filesystem::path>;
  // Relative and empty parts are dropped and the trailing slash is removed; the unset config list
  // falls back to /etc/xdg.
  EXPECT_EQ(env.dataDirectories(), (Folders{"/opt/share", "/var/lib/flatpak/exports/share"}));
  EXPECT_EQ(env.configDirectories(), Folders{"/etc/xdg"});
  // PATH 'bin:' holds only a relative part and an empty one, so no folder remains and the default
  // search path is used.
  EXPECT_EQ(env.searchPath(), (Folders{"/usr/local/bin", "/usr/bin", "/bin"}));
  // XDG_CURRENT_DESKTOP is split at colons, keeping the order.
  EXPECT_EQ(env.currentDesktops(), (std::vector<std::string>{"ubuntu", "GNOME"}));
  // With LC_ALL unset, LC_MESSAGES wins over LANG.
  EXPECT_EQ(env.messagesLocale(), "de_DE.UTF-8");
}

TEST(SystemEnvironment, NamesAreSortedInTheLocaleThatPosixChoosesForCollation) {
  const SavedVariables saved({"LC_ALL", "LC_COLLATE", "LANG"});
  const struct {
    const char* all;
    const char* collate;
    const char* lang;
    const char* locale;
  } cases[] = {
      {"sv_SE.UTF-8", "de_DE.UTF-8", "en_US.UTF-8", "sv_SE.UTF-8"},
      {nullptr, "de_DE.UTF-8", "en_US.UTF-8", "de_DE.UTF-8"},
      {"", "", "en_US.UTF-8", "en_US.UTF-8"},
      {nullptr, nullptr, nullptr, "C"},
  };
  // Precedence is LC_ALL, then LC_COLLATE, then LANG; an empty value counts as unset, and with
  // none set the result is C.
  for (const auto& c : cases) {
    const char* values[] = {c.all, c.collate, c.lang};
    for (std::size_t i = 0; i < 3; ++i) {
      if (values[i] != nullptr) {
        ::setenv(saved.names()[i], values[i], 1);
      } else {
        ::unsetenv(saved.names()[i]);
      }
    }
    // Each case needs a fresh environment, since values are read only on construction.
    EXPECT_EQ(SystemEnvironment(systemFileSystem(), {}).collationLocale(), c.locale);
  }
}

TEST(LocalTime, RoundTripsThroughTheCalendar) {
  const SystemEnvironment env(systemFileSystem(), {});
  const auto time = std::chrono::system_clock::from_time_t(1772366400);  // 2026-03-01 12:00 UTC
  const std::tm local = env.toLocalTime(time);
  EXPECT_EQ(local.tm_hour, 13);  // Europe/Berlin in winter
  // fromLocalTime must give back exactly the instant that toLocalTime broke down.
  EXPECT_EQ(env.fromLocalTime(local), time);
}

}  // namespace
}  // namespace morvantide::platform
