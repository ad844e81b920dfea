#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "platform/desktop_session.h"
#include "platform/environment.h"
#include "platform/file_system.h"

namespace morvantide::platform {

// The Linux session: desktop entries from the XDG application folders, programs from $PATH and
// processes from /proc, all read through the file system, so that a test can hand it a fixture
// tree; only `terminate` reaches the kernel itself.
class LinuxDesktopSession final : public DesktopSession {
 public:
  struct Layout {
    // The application folders, the one that wins first ($XDG_DATA_HOME/applications, then each
    // of $XDG_DATA_DIRS).
    std::vector<std::filesystem::path> applicationFolders;
    // The folders of $PATH, in order.
    std::vector<std::filesystem::path> searchPath;
    std::vector<std::string> currentDesktops;
    // The locale keys of the user's language, best first, for the names of entries.
    std::vector<std::string> localeKeys;
    // Where the processes are listed: "/proc" on the machine.
    std::filesystem::path processes = "/proc";
    std::uint32_t userId = 0;
    std::int32_t ownProcessId = 0;
  };

  LinuxDesktopSession(const FileSystem& fs, Layout layout) : fs_(fs), layout_(std::move(layout)) {}

  std::vector<std::string> currentDesktops() const override { return layout_.currentDesktops; }
  std::vector<DesktopApplication> desktopApplications() const override;
  bool hasDesktopEntry(std::string_view desktopFileId) const override;
  std::optional<std::string> applicationName(std::string_view desktopFileId) const override;
  std::vector<std::string> desktopFileIds() const override;
  std::optional<std::filesystem::path> findProgram(std::string_view name) const override;
  std::vector<UserProcess> userProcesses() const override;
  std::int32_t ownProcessId() const override { return layout_.ownProcessId; }
  // Opens the process by its identifier first (a pidfd) and checks its user, program and start
  // after, so the signal reaches the process that was checked even if the identifier is reused.
  bool terminate(const UserProcess& process) const override;

  // The real user id on the "Uid:" line of a /proc/[pid]/status text.
  static std::optional<std::uint32_t> realUserId(std::string_view statusText);
  // The start time, in clock ticks since boot, of a /proc/[pid]/stat text: its 22nd field, counted
  // after the command name in parentheses, which may itself hold blanks and parentheses.
  static std::optional<std::uint64_t> startTime(std::string_view statText);
  // The parent's identifier in a /proc/[pid]/stat text: its 4th field, counted the same way.
  static std::optional<std::int32_t> parentId(std::string_view statText);

 private:
  // The first application folder's file of this desktop file id; none for an id with a "/".
  std::optional<std::filesystem::path> desktopFile(std::string_view desktopFileId) const;
  // The program a desktop entry's first Exec argument names, resolved.
  std::optional<std::filesystem::path> resolveProgram(const std::string& program) const;
  // The process with this identifier, when its real user is the current user and its program
  // and start can be read.
  std::optional<UserProcess> ownedProcess(std::int32_t id) const;

  const FileSystem& fs_;
  Layout layout_;
};

// The session of this process, from $XDG_DATA_DIRS, $PATH and $XDG_CURRENT_DESKTOP, with the
// user's data folder from `env`.
std::unique_ptr<DesktopSession> systemDesktopSession(const FileSystem& fs, const Environment& env);

}  // namespace morvantide::platform
