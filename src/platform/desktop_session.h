#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace morvantide::platform {

// An application of the desktop's menus: the name its entry gives and the program its Exec line
// starts.
struct DesktopApplication {
  std::string name;
  // Absolute, with every link resolved.
  std::filesystem::path program;

  bool operator==(const DesktopApplication&) const = default;
};

// A process the current user runs.
struct UserProcess {
  std::int32_t id = 0;
  // The program it runs, with every link resolved.
  std::filesystem::path executable;
  // When it started, in clock ticks since the machine started: identifiers are reused, the pair
  // of identifier and start names one process.
  std::uint64_t startTime = 0;
  // The process that started it (or took it over when that one ended); 0 when unknown.
  std::int32_t parentId = 0;

  bool operator==(const UserProcess&) const = default;
  // Whether both name the same process running the same program, wherever it hangs now.
  bool isSameProcess(const UserProcess& other) const {
    return id == other.id && startTime == other.startTime && executable == other.executable;
  }
};

// The desktop session the application runs in: which desktop it is, the applications its menus
// offer, the user's processes, and the one thing done to them, a polite request to end. Each
// call reads afresh and may block on the disk, so it is made from worker threads.
class DesktopSession {
 public:
  virtual ~DesktopSession() = default;

  // The names of $XDG_CURRENT_DESKTOP ("GNOME", "KDE", ...), in its order; empty when unset.
  virtual std::vector<std::string> currentDesktops() const = 0;
  // The entries of the XDG application folders that the menus show as applications (of type
  // Application, neither hidden nor kept out of menus, not run in a terminal) and whose program
  // exists, one per desktop file id, an earlier folder's entry hiding a later one of that id.
  virtual std::vector<DesktopApplication> desktopApplications() const = 0;
  // Whether the application folders hold an entry of this desktop file id ("name.desktop"),
  // shown in menus or not.
  virtual bool hasDesktopEntry(std::string_view desktopFileId) const = 0;
  // The name the menus show, in the user's language, for the entry of this desktop file id
  // ("google-chrome.desktop": "Google Chrome"); none when no application folder has it or it is
  // no application the menus show (hidden, or kept out of menus as helpers and handlers are).
  virtual std::optional<std::string> applicationName(std::string_view desktopFileId) const = 0;
  // The desktop file id of every entry of the application folders, each once, in the order the
  // folders are searched.
  virtual std::vector<std::string> desktopFileIds() const = 0;
  // The executable file of this name in the first folder of $PATH that has one; none for a name
  // with a "/" or when no folder has it.
  virtual std::optional<std::filesystem::path> findProgram(std::string_view name) const = 0;
  // The processes whose real user is the current user and whose program can be read, by
  // identifier.
  virtual std::vector<UserProcess> userProcesses() const = 0;
  // The identifier of this process.
  virtual std::int32_t ownProcessId() const = 0;
  // Sends SIGTERM, and never any other signal, to `process` when it is still that process (the
  // same identifier and start) and runs `process.executable` as the current user; true when the
  // signal was sent. The process decides
  // for itself whether and when it ends.
  virtual bool terminate(const UserProcess& process) const = 0;
};

}  // namespace morvantide::platform
