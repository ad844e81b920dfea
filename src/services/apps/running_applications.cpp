/*
 * Lists the user's running processes that belong to desktop menu applications, and sends one of
 * them a quit request. Both entry points rebuild the same list through eligible(), which joins the
 * session's menu entries to its processes by program path and drops this program's own instances,
 * excluded programs and helper processes. quit() checks the current list again rather than
 * trusting a process id kept from an earlier listing.
 */
#include "services/apps/running_applications.h"

#include <algorithm>
#include <array>
#include <map>

namespace morvantide::services::running_applications {
namespace {

// Programs that are never offered, by exact file name.
constexpr auto kExcludedNames = std::to_array<std::string_view>(
    {// Shells.
     "sh", "bash", "rbash", "dash", "zsh", "fish", "ksh", "mksh", "tcsh", "csh", "busybox", "nu", "login",
     // Programs that start another program.
     "env", "sudo", "su", "doas", "pkexec", "flatpak", "snap", "bwrap", "firejail", "xdg-open", "gtk-launch", "gio",
     "kioclient", "kioclient5", "kstart", "kstart5", "kstart6", "systemd-run", "dbus-launch", "dbus-run-session",
     "nohup", "nice", "ionice", "taskset", "setsid", "gjs", "mono", "dotnet", "wine", "qmlscene", "tclsh", "wish",
     // The session: init and the user's service manager, the message bus, display servers,
     // compositors and desktop shells, audio servers.
     "systemd", "init", "dbus-daemon", "dbus-broker", "dbus-broker-launch", "X", "Xorg", "Xwayland", "Xvfb",
     "gnome-shell", "mutter", "kwin_wayland", "kwin_wayland_wrapper", "kwin_x11", "ksmserver", "plasmashell", "weston",
     "sway", "Hyprland", "labwc", "wayfire", "xfwm4", "xfdesktop", "cinnamon", "pipewire", "pipewire-pulse",
     "wireplumber", "pulseaudio", "jackd",
     // Agents that hold the session's keys and answer its password prompts.
     "ssh-agent", "gpg-agent", "gnome-keyring-daemon", "kwalletd5", "kwalletd6", "lxpolkit"});

// Programs that are never offered, by the start of their file name: interpreters of every
// version, and the families of session services.
constexpr auto kExcludedPrefixes = std::to_array<std::string_view>(
    {"python", "perl", "ruby", "node", "java", "lua", "php", "electron", "gnome-session", "startplasma",
     "xfce4-session", "xdg-desktop-portal", "at-spi", "gvfs", "gdm-", "pipewire-", "polkit-"});

// The user's quittable processes with the names of their applications.
std::vector<std::pair<platform::UserProcess, std::string>> eligible(const platform::DesktopSession& session) {
  // Keyed by program path; emplace keeps the first entry for a path, so when two menu entries
  // share a program the earlier one names it.
  std::map<std::filesystem::path, std::string> names;
  for (auto& application : session.desktopApplications()) {
    if (isExcludedProgram(application.program.filename().string())) continue;
    names.emplace(std::move(application.program), std::move(application.name));
  }
  const auto processes = session.userProcesses();
  const auto ownId = session.ownProcessId();
  // Stays empty when no process has this program's id; comparing a path to an empty optional is
  // then false, so no instance is skipped by program.
  std::optional<std::filesystem::path> ownProgram;
  for (const auto& process : processes) {
    if (process.id == ownId) ownProgram = process.executable;
  }
  // The pointers point into `processes`, which outlives every use of this map and of isHelper.
  std::map<std::int32_t, const std::filesystem::path*> programOf;
  for (const auto& process : processes) programOf.emplace(process.id, &process.executable);
  // A helper is a process whose parent runs the same program, such as a browser's content process;
  // only the process whose parent runs another program is kept.
  const auto isHelper = [&](const platform::UserProcess& process) {
    const auto parent = programOf.find(process.parentId);
    return parent != programOf.end() && *parent->second == process.executable;
  };
  std::vector<std::pair<platform::UserProcess, std::string>> found;
  for (const auto& process : processes) {
    // Skips this process and any other instance of this program.
    if (process.id == ownId || process.executable == ownProgram) continue;
    if (isExcludedProgram(process.executable.filename().string()) || isHelper(process)) continue;
    if (const auto name = names.find(process.executable); name != names.end())
      found.emplace_back(process, name->second);
  }
  // Sorted by process id, so a listing comes out in process order whatever order the session
  // reports processes in.
  std::sort(found.begin(), found.end(), [](const auto& a, const auto& b) { return a.first.id < b.first.id; });
  return found;
}

}  // namespace

// Exact names first, then prefixes: "python3.12" and "gdm-session-worker" match by prefix, while
// "bash" must match in full.
bool isExcludedProgram(std::string_view fileName) {
  if (std::find(kExcludedNames.begin(), kExcludedNames.end(), fileName) != kExcludedNames.end()) return true;
  return std::any_of(kExcludedPrefixes.begin(), kExcludedPrefixes.end(),
                     [&](std::string_view prefix) { return fileName.starts_with(prefix); });
}

std::vector<RunningApplication> quittable(const platform::DesktopSession& session) {
  std::vector<RunningApplication> applications;
  for (auto& [process, name] : eligible(session)) applications.push_back({process.id, std::move(name), process.startTime});
  return applications;
}

// The list is rebuilt here, so a process that has since ended or become excluded is no longer
// found. The start time guards against a reused process id: a new process with the same id has a
// different start.
bool quit(const platform::DesktopSession& session, const RunningApplication& application) {
  for (const auto& [process, name] : eligible(session)) {
    if (process.id == application.processIdentifier && process.startTime == application.processStartTime &&
        name == application.name) {
      return session.terminate(process);
    }
  }
  return false;
}

}  // namespace morvantide::services::running_applications
