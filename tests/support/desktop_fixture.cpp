/*
 * Builds a fake Linux desktop as real files under a home root and a system root, and fakes the
 * package and unit tools that describe it. The constructor creates the XDG folders, then the
 * applications, then the startup entries, and fills the public tables (owners, packages, flatpaks,
 * units, unit descriptions, file descriptions). configure and locations point a fake environment
 * and a DesktopLocations at the fixture's folders rather than the machine's. DesktopToolRunner
 * records every command line under a mutex and answers dpkg-query, flatpak, systemctl and file by
 * reading those tables; enabling or disabling a unit rewrites the fixture's units table, so later
 * listings reflect the change.
 */
#include "support/desktop_fixture.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/xattr.h>

#include <stdexcept>

#include "platform/freedesktop/desktop_files.h"
#include "support/temp_dir.h"

namespace morvantide::testing {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// What the fake `file` prints for the AppImage.
constexpr auto kElf = "ELF 64-bit LSB pie executable, x86-64, version 1 (SYSV), dynamically linked";

// Each key passed in must end with a newline, because the keys are appended directly after the
// Type line.
std::string entry(const std::string& keys) { return "[Desktop Entry]\nType=Application\n" + keys; }

// By default the program is a shell script that exits 0, with permissions rwxr-xr-x.
void writeProgram(const fs::path& path, const std::string& contents = "#!/bin/sh\nexit 0\n") {
  writeFile(path, contents);
  fs::permissions(path, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                            fs::perms::others_read | fs::perms::others_exec);
}

// Sets both dates of a file: written `written` ago, last read `read` ago.
void setDates(const fs::path& path, platform::SystemTime now, std::chrono::hours written, std::chrono::hours read) {
  // Splits nanoseconds since the epoch into seconds and a remainder; for example, 1'500'000'000 ns
  // becomes {1, 500'000'000}.
  const auto stamp = [](platform::SystemTime time) {
    const auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(time.time_since_epoch()).count();
    return timespec{static_cast<time_t>(ns / 1'000'000'000), static_cast<long>(ns % 1'000'000'000)};
  };
  // utimensat takes the access time first and the modification time second, so `read` goes in slot
  // 0 and `written` in slot 1. AT_SYMLINK_NOFOLLOW would date a link itself rather than its
  // target.
  const timespec times[2] = {stamp(now - read), stamp(now - written)};
  if (::utimensat(AT_FDCWD, path.c_str(), times, AT_SYMLINK_NOFOLLOW) != 0) {
    throw std::runtime_error("cannot date " + path.string());
  }
}

void markDownloaded(const fs::path& path, const std::string& origin) {
  // Stores the origin in the user.xdg.origin.url extended attribute; a file system that refuses
  // user attributes makes this throw.
  if (::setxattr(path.c_str(), "user.xdg.origin.url", origin.data(), origin.size(), 0) != 0) {
    throw std::runtime_error("cannot mark " + path.string() + " as downloaded");
  }
}

// For example, days(400) is 9'600 hours.
constexpr std::chrono::hours days(int count) { return std::chrono::hours(24 * count); }

}  // namespace

DesktopFixture::DesktopFixture(fs::path home, fs::path system, platform::SystemTime now)
    : home_(std::move(home)), system_(std::move(system)) {
  // All four XDG folders exist from the start, whatever the build steps below write.
  for (const auto& folder : {configHome(), dataHome(), cacheHome(), stateHome()}) makeDirectory(folder);
  buildApplications(now);
  buildStartup();
}

void DesktopFixture::buildApplications(platform::SystemTime now) {
  const fs::path bin = system_ / "usr/bin";
  const fs::path apps = systemApplications();
  const fs::path userApps = dataHome() / "applications";

  // Three Debian packages, each with its program.
  writeFile(apps / "org.example.ImageEditor.desktop",
            entry("Name=Image Editor\nName[de]=Bildbearbeitung\nExec=imageeditor %U\nIcon=applications-graphics\n"
                  "StartupWMClass=ImageEditor\n"));
  // Exec names a bare program, which is resolved through the search path that configure and
  // locations set to system/usr/bin.
  writeFile(apps / "texteditor.desktop", entry("Name=Text Editor\nExec=texteditor %F\nIcon=accessories-text-editor\n"));
  writeFile(apps / "calculator.desktop", entry("Name=Calculator\nExec=calculator\nIcon=accessories-calculator\n"));
  for (const char* program : {"imageeditor", "texteditor", "calculator", "bash"}) writeProgram(bin / program);
  // Keyed by full path, for both the entry and the program, because the runner's `dpkg-query -S`
  // answer looks paths up here after unescaping them. bash owns only its program, which the shell
  // snippet's entry runs.
  owners = {{apps / "org.example.ImageEditor.desktop", "imageeditor"},
            {bin / "imageeditor", "imageeditor"},
            {apps / "texteditor.desktop", "texteditor"},
            {bin / "texteditor", "texteditor"},
            {apps / "calculator.desktop", "calculator"},
            {bin / "calculator", "calculator"},
            {bin / "bash", "bash"}};
  // Sizes are in KiB, as printed by the `dpkg-query -W` answer.
  packages = {{"imageeditor", 40'960, "amd64"}, {"texteditor", 2'048, "amd64"}, {"calculator", 8'192, "amd64"},
              {"bash", 7'000, "amd64"}};
  // Used three days ago; never since it was installed; half a year ago.
  setDates(bin / "imageeditor", now, days(400), days(3));
  // The read date equals the write date, which stands for a program never used after it was
  // installed.
  setDates(bin / "texteditor", now, days(400), days(400));
  setDates(bin / "calculator", now, days(400), days(200));

  // Entries that are no application of the menus.
  writeFile(apps / "terminal-helper.desktop", entry("Name=Helper\nExec=calculator\nNoDisplay=true\n"));
  writeFile(apps / "old-tool.desktop", entry("Name=Old Tool\nExec=calculator\nHidden=true\n"));
  // A Link entry with no Exec key.
  writeFile(apps / "website.desktop", "[Desktop Entry]\nType=Link\nName=Website\nURL=https://example.com\n");

  // Two installed by other means: one runs its own program, one a shell of a package's.
  writeProgram(system_ / "opt/vendor-tool/vendor-tool");
  // Exec is an absolute path into system/opt, which no package in owners claims.
  writeFile(system_ / "usr/local/share/applications/vendor-tool.desktop",
            entry("Name=Vendor Tool\nExec=" + (system_ / "opt/vendor-tool/vendor-tool").string() + "\n"));
  writeFile(system_ / "usr/local/share/applications/shell-snippet.desktop",
            entry("Name=Shell Snippet\nExec=bash -c \"echo hello\"\nIcon=utilities-terminal\n"));

  // A system Flatpak and a user Flatpak, each exported by flatpak and deployed in its installation.
  const fs::path systemFlatpak = system_ / "var/lib/flatpak";
  const fs::path userFlatpak = dataHome() / "flatpak";
  // Builds an Exec line in the shape flatpak exports, with the @@u %U @@ placeholders and an
  // X-Flatpak key naming the id.
  const auto flatpakEntry = [](const std::string& name, const std::string& id, const std::string& command) {
    return entry("Name=" + name + "\nExec=/usr/bin/flatpak run --branch=stable --arch=x86_64 --command=" + command +
                 " " + id + " @@u %U @@\nIcon=" + id + "\nX-Flatpak=" + id + "\n");
  };
  writeFile(systemFlatpak / "exports/share/applications/org.example.Player.desktop",
            flatpakEntry("Music Player", "org.example.Player", "player"));
  writeFile(userFlatpak / "exports/share/applications/org.example.Notebook.desktop",
            flatpakEntry("Notebook", "org.example.Notebook", "notebook"));
  // The id/arch/branch/active layout matches the ref that the `flatpak info` answer prints.
  const fs::path playerDeploy = systemFlatpak / "app/org.example.Player/x86_64/stable/active";
  const fs::path notebookDeploy = userFlatpak / "app/org.example.Notebook/x86_64/stable/active";
  writeProgram(playerDeploy / "files/bin/player");
  writeProgram(notebookDeploy / "files/bin/notebook");
  setDates(playerDeploy / "files/bin/player", now, days(100), days(90));
  // The `user` flag is matched against --user in the runner. The sizes are 150 MiB and 50 MiB.
  flatpaks = {{"org.example.Player", false, 157'286'400, playerDeploy}, {"org.example.Notebook", true, 52'428'800, notebookDeploy}};

  // The user's own: an AppImage and a program of their own, each with an entry of theirs.
  std::string image(4096, '\0');
  // The literal is split as "\x7f" "ELF" because a single hex escape would otherwise absorb the
  // following E. The explicit length 3 below copies exactly those bytes into a 4096-byte
  // zero-filled image.
  image.replace(0, 4, "\x7f" "ELF");
  image.replace(8, 3, std::string("AI\x02", 3));
  writeProgram(appImage(), image);
  writeFile(userApps / "appimagekit-sketch.desktop",
            entry("Name=Sketch\nExec=\"" + appImage().string() + "\" %U\nIcon=applications-graphics\n"
                  "StartupWMClass=Sketch\n"));
  writeProgram(ownProgram());
  writeFile(userApps / "todo.desktop", entry("Name=To-Do List\nExec=todo\nStartupWMClass=todo-list\n"));
  setDates(appImage(), now, days(60), days(45));
  setDates(ownProgram(), now, days(30), days(10));
  // Only these two paths have descriptions; the `file` answer prints "data" for any other path.
  descriptions = {{appImage(), kElf}, {ownProgram(), "POSIX shell script, ASCII text executable"}};

  // What the applications left, and what is nobody's leftover though a name might lead there.
  writeFile(configHome() / "imageeditor/settings.ini", "[view]\nzoom=2\n");
  writeFile(cacheHome() / "org.example.ImageEditor/thumbnails.db", std::string(30'000, 't'));
  writeFile(configHome() / "Sketch/settings.json", "{}");
  writeFile(cacheHome() / "Sketch/previews/1.png", std::string(12'000, 'p'));
  writeFile(dataHome() / "todo/list.db", "buy milk");
  writeFile(configHome() / "todo-list/window.ini", "[w]\n");
  writeFile(home_ / ".var/app/org.example.Player/config/player.conf", "volume=7\n");
  writeFile(home_ / ".var/app/org.example.Notebook/data/notebook.db", "pages");
  writeFile(stateHome() / "bash/history", "ls\n");
  writeFile(dataHome() / "keyrings/login.keyring", "secret");
  writeFile(configHome() / "google-chrome/Default/Preferences", "{}");
  writeFile(home_ / ".ssh/id_ed25519", "key");
}

void DesktopFixture::buildStartup() {
  // The user's own entries, one switched off, and the user's override of a system entry.
  writeProgram(downloadedHelper());
  // The extended attribute is what marks this program as downloaded.
  markDownloaded(downloadedHelper(), "https://downloads.example.com/sync-helper");
  writeFile(userAutostart() / "sync-client.desktop",
            entry("Name=Sync Client\nComment=Keeps folders in step\nExec=" + downloadedHelper().string() +
                  " --daemon\nX-GNOME-Autostart-enabled=true\n"));
  // Hidden=true switches this user entry off.
  writeFile(userAutostart() / "backup-reminder.desktop",
            entry("Name=Backup Reminder\nExec=backup-reminder\nHidden=true\n"));
  // Same file name as the system entry below, so this Hidden copy overrides and switches off the
  // system one.
  writeFile(userAutostart() / "file-indexer.desktop", entry("Name=File Indexer\nExec=file-indexer\nHidden=true\n"));
  // The system's: the one overridden, one that starts, and one for another desktop.
  writeFile(systemAutostart() / "file-indexer.desktop", entry("Name=File Indexer\nExec=file-indexer\n"));
  writeFile(systemAutostart() / "print-applet.desktop", entry("Name=Print Queue Applet\nExec=print-applet\n"));
  // OnlyShowIn names KDE, while configure and locations set the current desktop to GNOME.
  writeFile(systemAutostart() / "plasma-only.desktop", entry("Name=Plasma Helper\nExec=plasma-helper\nOnlyShowIn=KDE;\n"));
  writeProgram(system_ / "usr/bin/print-applet");
  writeProgram(system_ / "usr/bin/file-indexer");

  // A user timer whose service runs a downloaded program through a link, and one of the system's
  // services, which is only read.
  writeProgram(downloadedFetcher());
  markDownloaded(downloadedFetcher(), "https://downloads.example.com/fetch-news-1.0");
  // The relative target resolves from home/.local/bin to home/Downloads/fetch-news-1.0, which is
  // downloadedFetcher.
  makeSymlink("../../Downloads/fetch-news-1.0", home_ / ".local/bin/fetch-news");
  writeFile(userUnits() / "fetch-news.service",
            "[Unit]\nDescription=Fetch the news\n\n[Service]\nType=oneshot\nExecStart=" +
                (home_ / ".local/bin/fetch-news").string() + " --quiet\n");
  writeFile(userUnits() / "fetch-news.timer", "[Timer]\nOnCalendar=hourly\n\n[Install]\nWantedBy=timers.target\n");
  writeFile(userUnits() / "old-sync.service", "[Service]\nExecStart=/usr/bin/true\n\n[Install]\nWantedBy=default.target\n");
  writeProgram(system_ / "usr/sbin/printer-daemon");
  writeFile(system_ / "etc/systemd/system/printer-daemon.service",
            "[Service]\nExecStart=" + (system_ / "usr/sbin/printer-daemon").string() + "\n");
  // pipewire.service and vendor-updates.timer have no unit files on disk; only the systemctl
  // answers know them. The enable and disable answers rewrite these states.
  units = {{"fetch-news.service", "static"},
           {"fetch-news.timer", "enabled"},
           {"old-sync.service", "disabled"},
           {"pipewire.service", "enabled"},
           {"vendor-updates.timer", "disabled"}};
  // old-sync.service and vendor-updates.timer are not listed here, so `show` describes them by
  // their names.
  unitDescriptions = {{"fetch-news.service", "Fetch the news"},
                      {"fetch-news.timer", "Fetch the news every hour"},
                      {"pipewire.service", "PipeWire Multimedia Service"}};
}

void DesktopFixture::configure(platform::testing::FakeEnvironment& env) const {
  // The two flatpak export folders come after the system ones.
  env.setDataDirectories({system_ / "usr/local/share", system_ / "usr/share", system_ / "var/lib/flatpak/exports/share",
                          dataHome() / "flatpak/exports/share"});
  env.setConfigDirectories({system_ / "etc/xdg"});
  env.setSearchPath({home_ / ".local/bin", system_ / "usr/bin"});
  env.setCurrentDesktops({"GNOME"});
}

engine::DesktopLocations DesktopFixture::locations(const platform::Environment& env) const {
  auto locations = engine::DesktopLocations::linuxDesktop(env);
  // Replaces the Linux defaults: the user's applications folder first, then the system folders,
  // then both flatpak exports.
  locations.applicationFolders = {env.dataHome() / "applications", system_ / "usr/local/share/applications",
                                  systemApplications(), system_ / "var/lib/flatpak/exports/share/applications",
                                  dataHome() / "flatpak/exports/share/applications"};
  locations.systemAutostart = {systemAutostart()};
  locations.systemUnits = system_ / "etc/systemd/system";
  locations.unitFolders = {userUnits(), system_ / "etc/systemd/user", dataHome() / "systemd/user",
                           system_ / "usr/lib/systemd/user"};
  locations.searchPath = {home_ / ".local/bin", system_ / "usr/bin"};
  locations.currentDesktops = {"GNOME"};
  return locations;
}

std::optional<platform::ProcessOutcome> DesktopToolRunner::execute(const platform::CommandLine& command,
                                                                   platform::StandardError standardError) const {
  record(command);
  // The tools are recognised by the exact paths in locations_ passed at construction; only `file`
  // is fixed at /usr/bin/file.
  const bool known = command.program == locations_.dpkgQuery || command.program == locations_.flatpak ||
                     command.program == locations_.systemctl || command.program == "/usr/bin/file";
  if (known) return answer(command);
  // Without a fallback, any other command gets nullopt, meaning it could not be run.
  return fallback_ != nullptr ? fallback_->execute(command, standardError) : std::nullopt;
}

bool DesktopToolRunner::startDetached(const platform::CommandLine& command) const {
  record(command);
  return fallback_ != nullptr && fallback_->startDetached(command);
}

void DesktopToolRunner::record(const platform::CommandLine& command) const {
  // Guards commandLines_ against concurrent callers.
  std::lock_guard lock(mutex_);
  std::vector<std::string> line{command.program.string()};
  line.insert(line.end(), command.arguments.begin(), command.arguments.end());
  commandLines_.push_back(std::move(line));
}

std::vector<std::vector<std::string>> DesktopToolRunner::commandLines() const {
  std::lock_guard lock(mutex_);
  // Returns a copy taken under the lock.
  return commandLines_;
}

std::optional<platform::ProcessOutcome> DesktopToolRunner::answer(const platform::CommandLine& command) const {
  // The lock is held for the whole answer because the enable and disable answers write
  // fixture_.units; it is taken after record has released it, so the same thread never locks
  // twice.
  std::lock_guard lock(mutex_);
  const auto& arguments = command.arguments;
  std::string output;
  int status = 0;
  // Output lists each known path; a single unknown path makes the status 1 while the known ones
  // are still printed.
  if (command.program == locations_.dpkgQuery && !arguments.empty() && arguments[0] == "-S") {
    for (std::size_t i = 1; i < arguments.size(); ++i) {
      // The pattern's escapes taken out again.
      std::string path;
      for (std::size_t c = 0; c < arguments[i].size(); ++c) {
        // A backslash is dropped and the next character kept, so `a\*b` becomes `a*b`; a backslash
        // at the very end is kept as is.
        if (arguments[i][c] == '\\' && c + 1 < arguments[i].size()) ++c;
        path.push_back(arguments[i][c]);
      }
      const auto owner = fixture_.owners.find(path);
      if (owner == fixture_.owners.end()) {
        status = 1;
      } else {
        output += owner->second + ": " + path + "\n";
      }
    }
  } else if (command.program == locations_.dpkgQuery && arguments.size() > 3 && arguments[0] == "-W") {
    // Arguments after the first three are package names. For example, imageeditor prints
    // "imageeditor\t40960\tamd64", and any unknown name makes the status 1.
    for (std::size_t i = 3; i < arguments.size(); ++i) {
      bool found = false;
      for (const auto& package : fixture_.packages) {
        if (package.name != arguments[i]) continue;
        output += package.name + "\t" + std::to_string(package.installedKiB) + "\t" + package.architecture + "\n";
        found = true;
      }
      if (!found) status = 1;
    }
  } else if (command.program == locations_.flatpak && arguments.size() == 6 && arguments[0] == "info") {
    status = 1;
    for (const auto& flatpak : fixture_.flatpaks) {
      // arguments[1] selects the installation and arguments[5] names the id. The status stays 1 if
      // no flatpak matches both.
      if (flatpak.id != arguments[5] || flatpak.user != (arguments[1] == "--user")) continue;
      output = "app/" + flatpak.id + "/x86_64/stable " + std::to_string(flatpak.installedBytes) + " " +
               flatpak.location.string() + "\n";
      status = 0;
    }
  } else if (command.program == locations_.systemctl && arguments.size() > 1 && arguments[1] == "list-unit-files") {
    // Every line carries "enabled" as its third column, whatever the state.
    for (const auto& [unit, state] : fixture_.units) output += unit + " " + state + " enabled\n";
  } else if (command.program == locations_.systemctl && arguments.size() > 3 && arguments[1] == "show") {
    // Unit names start at index 4, and each record ends with a blank line.
    for (std::size_t i = 4; i < arguments.size(); ++i) {
      const auto described = fixture_.unitDescriptions.find(arguments[i]);
      output += "Id=" + arguments[i] + "\nDescription=" +
                (described == fixture_.unitDescriptions.end() ? arguments[i] : described->second) + "\n\n";
    }
  } else if (command.program == locations_.systemctl && arguments.size() == 5 && arguments[3] == "--") {
    status = 1;
    for (auto& [unit, state] : fixture_.units) {
      if (unit != arguments[4]) continue;
      // Any verb other than "enable" disables the unit. An unknown unit leaves the status at 1 and
      // changes nothing.
      state = arguments[1] == "enable" ? "enabled" : "disabled";
      status = 0;
    }
  } else if (command.program == "/usr/bin/file" && arguments.size() == 2) {
    const auto description = fixture_.descriptions.find(arguments[1]);
    // arguments[1] is the path looked up in descriptions.
    output = (description == fixture_.descriptions.end() ? std::string("data") : description->second) + "\n";
  } else {
    // Unrecognised arguments to a known tool give status 1 and no output.
    status = 1;
  }
  // For the four known tools the result is never nullopt.
  return platform::ProcessOutcome{status, std::move(output)};
}

}  // namespace morvantide::testing
