#pragma once

#include <filesystem>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "engine/common/desktop_locations.h"
#include "platform/command_runner.h"
#include "platform/environment.h"
#include "platform/testing/fake_environment.h"

namespace morvantide::testing {

// A Linux desktop built in two folders: the user's home, with its XDG folders below it, and the
// system's folders beside it. Its applications are three of the user's (a program of their own,
// an AppImage, a user Flatpak) and six of the system (three Debian packages, a system Flatpak, two
// installed by other means), with hidden, non-application and menu-less entries that are none,
// leftovers of several of them next to a key ring, an ssh key, a browser profile and another
// program's folder that are nobody's leftovers. It starts at login two autostart entries of the
// user's (one off), a system entry the user switched off with an override, another system entry,
// one for another desktop, and systemd user units; one autostart entry and one unit (through a
// link) run a program downloaded from the internet. The tools that tell whose an application is
// and which units are enabled are answered by DesktopToolRunner.
class DesktopFixture {
 public:
  // Builds the desktop; the programs' last uses are set relative to `now`.
  DesktopFixture(std::filesystem::path home, std::filesystem::path system, platform::SystemTime now);

  // Sets the fixture's system folders, $PATH, desktop ("GNOME") and locale in `env`.
  void configure(platform::testing::FakeEnvironment& env) const;
  // The Linux layout of `env`'s user folders, with the fixture's system folders and $PATH in place
  // of the machine's.
  engine::DesktopLocations locations(const platform::Environment& env) const;

  const std::filesystem::path& home() const { return home_; }
  const std::filesystem::path& system() const { return system_; }
  std::filesystem::path dataHome() const { return home_ / ".local/share"; }
  std::filesystem::path configHome() const { return home_ / ".config"; }
  std::filesystem::path cacheHome() const { return home_ / ".cache"; }
  std::filesystem::path stateHome() const { return home_ / ".local/state"; }
  std::filesystem::path userAutostart() const { return configHome() / "autostart"; }
  std::filesystem::path systemAutostart() const { return system_ / "etc/xdg/autostart"; }
  std::filesystem::path userUnits() const { return configHome() / "systemd/user"; }
  std::filesystem::path systemApplications() const { return system_ / "usr/share/applications"; }
  // The AppImage, the user's own program and the two programs downloaded from the internet (the
  // second one reached through a link in ~/.local/bin).
  std::filesystem::path appImage() const { return home_ / "Applications/Sketch-2.1-x86_64.AppImage"; }
  std::filesystem::path ownProgram() const { return home_ / ".local/bin/todo"; }
  std::filesystem::path downloadedHelper() const { return home_ / "Downloads/sync-helper"; }
  std::filesystem::path downloadedFetcher() const { return home_ / "Downloads/fetch-news-1.0"; }

  // What the fixture's package tools know.
  struct Package {
    std::string name;
    std::int64_t installedKiB = 0;
    std::string architecture;
  };
  struct Flatpak {
    std::string id;
    bool user = false;
    std::int64_t installedBytes = 0;
    std::filesystem::path location;
  };
  // The package that ships each path.
  std::map<std::filesystem::path, std::string> owners;
  std::vector<Package> packages;
  std::vector<Flatpak> flatpaks;
  // The user units systemctl lists, and their state.
  std::vector<std::pair<std::string, std::string>> units;
  // What `systemctl show` says each describes itself as; a unit without one is described by its
  // name, as systemd does.
  std::map<std::string, std::string> unitDescriptions;
  // What `file -b` says of each program.
  std::map<std::filesystem::path, std::string> descriptions;

 private:
  void buildApplications(platform::SystemTime now);
  void buildStartup();

  std::filesystem::path home_;
  std::filesystem::path system_;
};

// Answers dpkg-query, flatpak, systemctl and file as the fixture's machine would (switching a
// unit changes what it lists next), records every command line, and hands every other command to
// `fallback` (none: it cannot be started). Thread-safe.
class DesktopToolRunner final : public platform::CommandRunner {
 public:
  DesktopToolRunner(DesktopFixture& fixture, const engine::DesktopLocations& locations,
                    const platform::CommandRunner* fallback = nullptr)
      : fixture_(fixture), locations_(locations), fallback_(fallback) {}

  std::optional<platform::ProcessOutcome> execute(const platform::CommandLine& command,
                                                  platform::StandardError standardError) const override;
  // Recorded, and handed to `fallback`; nothing starts without one.
  bool startDetached(const platform::CommandLine& command) const override;

  // Every command line it was given, program first.
  std::vector<std::vector<std::string>> commandLines() const;

 private:
  std::optional<platform::ProcessOutcome> answer(const platform::CommandLine& command) const;
  void record(const platform::CommandLine& command) const;

  DesktopFixture& fixture_;
  const engine::DesktopLocations locations_;
  const platform::CommandRunner* fallback_;
  mutable std::mutex mutex_;
  mutable std::vector<std::vector<std::string>> commandLines_;
};

}  // namespace morvantide::testing
