/*
 * Answers questions about desktop entries, programs and the user's processes by reading files
 * through the given FileSystem. The folders and ids it uses are fixed in a Layout, which
 * systemDesktopSession fills from the environment and the running process. Desktop entries are
 * found and read through the desktop-file helpers, then parsed and filtered before their Exec
 * program is looked up and resolved. A process counts only when its status, exe link and stat can
 * all be read and its real user is the user. terminate opens a pidfd, then re-reads the process
 * through ownedProcess before it signals.
 */
#include "platform/linux/linux_desktop_session.h"

#include <signal.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <limits>

#include "platform/freedesktop/desktop_entry.h"
#include "platform/freedesktop/desktop_files.h"

namespace morvantide::platform {
namespace {

// A process folder's name as a positive id: "1234" gives 1234, while "self", "12a", "0" or a
// number too large for int32 give none.
std::optional<std::int32_t> processId(std::string_view name) {
  std::int32_t id = 0;
  const auto [end, error] = std::from_chars(name.data(), name.data() + name.size(), id);
  if (error != std::errc() || end != name.data() + name.size() || id <= 0) return std::nullopt;
  return id;
}

// The number in field `position` after the command name of a /proc/[pid]/stat text (the state
// being the first), read after the last ")", since the name may hold blanks and parentheses.
std::optional<std::uint64_t> statField(std::string_view statText, int position) {
  // Position 1 is the state right after ")". For "12 (a b) S 1 12 ..." and position 2, the loop
  // skips blanks, takes "S", then takes "1", so the parent id is 1.
  const auto nameEnd = statText.rfind(')');
  if (nameEnd == std::string_view::npos) return std::nullopt;
  statText.remove_prefix(nameEnd + 1);
  std::string_view field;
  for (int i = 0; i < position; ++i) {
    while (!statText.empty() && statText.front() == ' ') statText.remove_prefix(1);
    const auto end = statText.find(' ');
    field = statText.substr(0, end);
    statText.remove_prefix(end == std::string_view::npos ? statText.size() : end);
  }
  while (!field.empty() && (field.back() == '\n' || field.back() == '\r')) field.remove_suffix(1);
  std::uint64_t value = 0;
  const auto [last, error] = std::from_chars(field.data(), field.data() + field.size(), value);
  // A text with fewer fields gives an empty field in the later rounds, which gives none; so does a
  // field that is not all digits.
  if (field.empty() || error != std::errc() || last != field.data() + field.size()) return std::nullopt;
  return value;
}

}  // namespace

std::vector<DesktopApplication> LinuxDesktopSession::desktopApplications() const {
  std::vector<DesktopApplication> applications;
  // The first folder that has an id decides it, even when its entry hides the application.
  for (const auto& file : findDesktopFiles(fs_, layout_.applicationFolders, true)) {
    const auto text = readDesktopFile(fs_, file.path);
    if (!text) continue;
    const auto entry = parseDesktopEntry(*text);
    // Only visible Application entries that do not run in a terminal and have an Exec command are
    // kept; unreadable or unparsable files are skipped.
    if (!entry || entry->type != "Application" || entry->hidden || entry->noDisplay || entry->terminal ||
        entry->exec.empty()) {
      continue;
    }
    // An entry whose program cannot be found or resolved is left out. Its name is parsed without
    // the locale keys that applicationName passes.
    if (auto program = resolveProgram(entry->exec.front())) {
      applications.push_back({entry->name, std::move(*program)});
    }
  }
  return applications;
}

std::optional<std::filesystem::path> LinuxDesktopSession::desktopFile(std::string_view desktopFileId) const {
  // An id with a "/" could name a file outside the folder, and an empty id names the folder
  // itself; both give none.
  if (desktopFileId.empty() || desktopFileId.find('/') != std::string_view::npos) return std::nullopt;
  for (const auto& folder : layout_.applicationFolders) {
    const auto status = fs_.status(folder / desktopFileId, FollowLinks::yes);
    // Links are followed; a missing entry, or one that is not a regular file, lets the next folder
    // be tried.
    if (status && status->type == FileType::regular) return folder / desktopFileId;
  }
  return std::nullopt;
}

bool LinuxDesktopSession::hasDesktopEntry(std::string_view desktopFileId) const {
  return desktopFile(desktopFileId).has_value();
}

std::optional<std::string> LinuxDesktopSession::applicationName(std::string_view desktopFileId) const {
  // The first folder that has the id decides it, even when its entry hides the application.
  const auto file = desktopFile(desktopFileId);
  const auto text = file ? readDesktopFile(fs_, *file) : std::nullopt;
  const auto entry = text ? parseDesktopEntry(*text, layout_.localeKeys) : std::nullopt;
  if (!entry || entry->type != "Application" || entry->hidden || entry->noDisplay || entry->name.empty()) {
    return std::nullopt;
  }
  return entry->name;
}

std::vector<std::string> LinuxDesktopSession::desktopFileIds() const {
  std::vector<std::string> ids;
  for (auto& file : findDesktopFiles(fs_, layout_.applicationFolders, true)) ids.push_back(std::move(file.id));
  return ids;
}

std::optional<std::filesystem::path> LinuxDesktopSession::findProgram(std::string_view name) const {
  return findOnPath(fs_, layout_.searchPath, name);
}

std::optional<std::filesystem::path> LinuxDesktopSession::resolveProgram(const std::string& program) const {
  std::optional<std::filesystem::path> found;
  // An absolute Exec program is taken as it stands; any other name goes through findProgram.
  if (!program.empty() && program.front() == '/') {
    found = std::filesystem::path(program);
  } else {
    found = findProgram(program);
  }
  if (!found) return std::nullopt;
  auto resolved = fs_.resolve(*found);
  if (!resolved) return std::nullopt;
  return std::move(*resolved);
}

std::optional<std::uint32_t> LinuxDesktopSession::realUserId(std::string_view statusText) {
  constexpr std::string_view key = "Uid:";
  while (!statusText.empty()) {
    const auto end = statusText.find('\n');
    auto line = statusText.substr(0, end);
    statusText.remove_prefix(end == std::string_view::npos ? statusText.size() : end + 1);
    if (!line.starts_with(key)) continue;
    line.remove_prefix(key.size());
    while (!line.empty() && (line.front() == ' ' || line.front() == '\t')) line.remove_prefix(1);
    std::uint32_t uid = 0;
    const auto [last, error] = std::from_chars(line.data(), line.data() + line.size(), uid);
    // The line holds several ids, real first. from_chars stops at the first tab, so
    // "Uid:\t1000\t1001" gives 1000. A Uid line with no number gives none; later lines are not
    // tried.
    if (error != std::errc() || last == line.data()) return std::nullopt;
    return uid;
  }
  return std::nullopt;
}

std::optional<std::uint64_t> LinuxDesktopSession::startTime(std::string_view statText) {
  // The state is the third field and the start the twenty-second.
  return statField(statText, 20);
}

std::optional<std::int32_t> LinuxDesktopSession::parentId(std::string_view statText) {
  const auto parent = statField(statText, 2);
  // A parent number beyond the int32 range gives none, not a wrapped negative id.
  if (!parent || *parent > static_cast<std::uint64_t>(std::numeric_limits<std::int32_t>::max())) return std::nullopt;
  return static_cast<std::int32_t>(*parent);
}

std::optional<UserProcess> LinuxDesktopSession::ownedProcess(std::int32_t id) const {
  const auto folder = layout_.processes / std::to_string(id);
  const auto status = fs_.readFile(folder / "status");
  // A status with no readable Uid line gives none, which never equals the user id, so the process
  // is left out.
  if (!status || realUserId(*status) != layout_.userId) return std::nullopt;
  // Kernel threads run no program, and another user's program cannot be read.
  auto executable = fs_.resolve(folder / "exe");
  if (!executable) return std::nullopt;
  const auto stat = fs_.readFile(folder / "stat");
  const auto started = stat ? startTime(*stat) : std::nullopt;
  // A process whose stat cannot be parsed is left out; when only the parent field fails, the
  // parent is 0.
  if (!started) return std::nullopt;
  return UserProcess{id, std::move(*executable), *started, parentId(*stat).value_or(0)};
}

std::vector<UserProcess> LinuxDesktopSession::userProcesses() const {
  std::vector<UserProcess> processes;
  const auto entries = fs_.list(layout_.processes);
  if (!entries) return processes;
  for (const auto& entry : *entries) {
    const auto id = processId(entry.name);
    if (!id) continue;
    if (auto process = ownedProcess(*id)) processes.push_back(std::move(*process));
  }
  // Sorted by id, so the order does not depend on how the folder happens to list its entries.
  std::sort(processes.begin(), processes.end(), [](const auto& a, const auto& b) { return a.id < b.id; });
  return processes;
}

bool LinuxDesktopSession::terminate(const UserProcess& process) const {
  // Refuses a non-positive id and this process itself.
  if (process.id <= 0 || process.id == layout_.ownProcessId) return false;
  // Through syscall(): the C library's header of these two does not declare them for C++.
  const int pidfd = static_cast<int>(::syscall(SYS_pidfd_open, process.id, 0));
  if (pidfd < 0) return false;
  // Checked after the pidfd is held: from here on the identifier cannot name another process.
  const auto now = ownedProcess(process.id);
  // The re-read process must be the one the caller holds; otherwise no signal is sent. The pidfd
  // is closed either way.
  const bool same = now && now->isSameProcess(process);
  const bool sent = same && ::syscall(SYS_pidfd_send_signal, pidfd, SIGTERM, nullptr, 0) == 0;
  ::close(pidfd);
  return sent;
}

std::unique_ptr<DesktopSession> systemDesktopSession(const FileSystem& fs, const Environment& env) {
  LinuxDesktopSession::Layout layout;
  layout.applicationFolders = applicationFolders(env);
  layout.searchPath = env.searchPath();
  layout.currentDesktops = env.currentDesktops();
  layout.localeKeys = localeKeys(env.messagesLocale());
  // The user and process ids let userProcesses keep only this user's processes and let terminate
  // refuse to stop this process.
  layout.userId = ::getuid();
  layout.ownProcessId = ::getpid();
  return std::make_unique<LinuxDesktopSession>(fs, std::move(layout));
}

}  // namespace morvantide::platform
