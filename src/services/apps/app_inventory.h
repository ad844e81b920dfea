#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/uuid.h"
#include "engine/common/clean_operation_logger.h"
#include "engine/common/desktop_locations.h"
#include "engine/common/never_touch_list.h"
#include "engine/common/safety_policy.h"
#include "platform/audit_log.h"
#include "platform/command_runner.h"
#include "platform/environment.h"
#include "platform/file_system.h"
#include "platform/machine_facts.h"
#include "platform/trash.h"
#include "services/apps/installed_app.h"

namespace morvantide::services {

// Serves the App Uninstaller: lists the application bundles at the top of the applications
// folder with their size, last use and processor architecture, finds what an application leaves
// in the user's Library, and moves an application with the chosen leftovers to the Trash,
// logging each move. It never deletes. Every call reads the disk afresh; the calls of one
// inventory run one after another.
class AppInventory {
 public:
  using AppArchitecture = services::AppArchitecture;
  using AppKind = services::AppKind;
  using InstalledApp = services::InstalledApp;

  // A file or folder the app left in the user's Library. Compares by id alone.
  struct LeftoverTrace {
    Uuid id = Uuid::random();
    std::filesystem::path url;
    // What it is, as shown to the user: "Cache", "Preferences", ...
    std::string label;
    std::int64_t sizeBytes = 0;
    // What the search found at `url`, below the folder that holds it: the uninstall moves that
    // very entry or nothing. None for a trace no search found.
    std::optional<platform::ShownEntry> shown;

    LeftoverTrace(std::filesystem::path url, std::string label, std::int64_t sizeBytes)
        : url(std::move(url)), label(std::move(label)), sizeBytes(sizeBytes) {}

    bool operator==(const LeftoverTrace& other) const { return id == other.id; }
  };

  // The source named in the cleaning log and the cleanup history.
  static constexpr std::string_view logSource = "App Uninstaller";

  // A Mac's layout. `home` absent: the environment's home folder. `applications`: the folder
  // whose top level is listed and whose contents the uninstall may move.
  AppInventory(std::optional<std::filesystem::path> home, const platform::FileSystem& fs,
               const platform::Environment& env, const platform::CommandRunner& runner, platform::Trash& trash,
               platform::AuditLog& log,
               std::filesystem::path applications = engine::SafetyPolicy::applicationsFolder);
  // The layout of `locations`, for the environment's home folder; `facts` tells which file
  // systems record when a program was last read.
  AppInventory(engine::DesktopLocations locations, const platform::FileSystem& fs, const platform::Environment& env,
               const platform::CommandRunner& runner, const platform::MachineFacts& facts, platform::Trash& trash,
               platform::AuditLog& log);

  const std::filesystem::path& home() const { return home_; }

  // A Mac's: the entries of the applications folder whose extension is exactly "app" (hidden
  // entries left out, subfolders not entered). Each bundle's executable is examined with
  // "/usr/bin/file -b", one app after another. Empty when the folder cannot be listed.
  // A Linux desktop's: the applications of its desktop entries (see DesktopAppCatalog).
  // Sorted by name in the user's order (NameOrder); equal names keep the listing order.
  std::vector<InstalledApp> installedApps();

  // What the app with this bundle identifier left in home/Library, in the fixed order of the
  // locations (caches, preferences, saved window state, container, application support, logs,
  // website data). An identifier that could lead anywhere but one name inside each location
  // (empty, ".", "..", a leading dot, or any character besides letters, digits, '.', '-' and
  // '_') has none, and the disk is not looked at. A location the uninstall would not move is left
  // out.
  std::vector<LeftoverTrace> leftoverTraces(std::string_view bundleIdentifier);

  // What the app left: on a Mac's layout the traces of its bundle identifier (none without one);
  // on a Linux desktop its own desktop entry ("Desktop Entry"), then the entries of the cache,
  // settings, data and state folders named after one of its trace names, then a Flatpak's
  // ~/.var/app folder ("Flatpak Data"). Never one the uninstall would not move, nor one that is,
  // lies in or holds a place that is never a leftover (key rings, keys, browser profiles), nor
  // one that holds the user's mail, a profile or a key store at any depth, or a part that cannot
  // be read or a mounted file system.
  std::vector<LeftoverTrace> leftoverTraces(const InstalledApp& app);

  // Told right after each target moved to the Trash (or was left because it changed): 0 for the
  // app, 1 + i for traces[i].
  using MovedCallback = std::function<void(std::size_t target)>;

  // Moves the app (where it is `movable`) and then each trace to the Trash, logging one line per
  // target under "App Uninstaller": "trashed", "blocked" or "failed", each with 0 bytes. A target is moved
  // only when it lies (also with the links in its folders resolved) strictly inside the
  // applications folder (a Mac's) or the home folder, and is none of home/Library, the trace
  // locations' folders and the XDG base folders, nor a path that junk cleaning never touches, nor
  // (on Linux) a place that is never a leftover nor a folder holding mail, a profile or a key
  // store; on Linux the app's folder moves only while it still holds the application alone, as
  // the listing judged it. Only what the listing or search showed moves, and only while it is still
  // that entry, unmodified: a target replaced, modified or gone since (or whose name now leads
  // elsewhere) stays, logs "skipped" and is told to `onChanged`; one with nothing shown logs
  // "blocked". Returns the targets that were not moved, in order; every other target was moved.
  std::vector<std::filesystem::path> uninstall(const InstalledApp& app, const std::vector<LeftoverTrace>& traces,
                                               const MovedCallback& onMoved = {},
                                               const MovedCallback& onChanged = {});

 private:
  std::vector<InstalledApp> bundles();
  std::vector<LeftoverTrace> bundleTraces(std::string_view bundleIdentifier);
  std::vector<LeftoverTrace> desktopTraces(const InstalledApp& app);
  AppArchitecture detectArchitecture(const std::optional<std::filesystem::path>& executable) const;
  std::int64_t directorySize(const std::filesystem::path& path) const;
  // The folders leftovers lie in, which are never a leftover themselves.
  std::vector<std::filesystem::path> containerFolders() const;
  // What no leftover is, lies in or holds on a Linux desktop: the places the never-touch list
  // protects from every move, the user's content folders and browser profiles by what they hold.
  struct KeptPlaces {
    engine::NeverTouchList neverTouch;
    std::vector<std::filesystem::path> contentFolders;
    std::vector<std::string> browserProfileMarkers;
    // The names of the user's own folders in lower case: the content folders' as configured, and
    // the profile's userFolderNames.
    std::vector<std::string> userFolderNames;
    // The home folder by its path and where it really lies.
    std::vector<std::filesystem::path> homes;

    // True when `path` (in standard form) is, lies in or holds a protected place or content folder.
    bool isKept(const std::filesystem::path& path) const;
    // True when `path`, or a folder above it below the home folder, is named as a folder of the
    // user's own is, in any letter case: ~/Projects, ~/code/tool.
    bool isNamedLikeUserFolder(const std::filesystem::path& path) const;
  };
  // The kept places for this user as they are now; none on a Mac's layout.
  KeptPlaces keptPlaces() const;
  // What a target of the uninstall is: the folder or file that is the application, or a leftover.
  enum class Role { application, leftover };
  // Where `target` really lies when the uninstall may move it in its `role` (the path handed to
  // the Trash); none otherwise.
  std::optional<std::filesystem::path> movableLocation(const std::filesystem::path& target, const KeptPlaces& kept,
                                                       Role role = Role::leftover) const;
  // Whether what the entry at `physical` holds lets it move on a Linux desktop. A leftover: a
  // walk of it found no mail, profile or key store and no part it could not look into. The
  // application's folder: it is named as no folder of the user's own, nor lies in one, and a walk
  // of all of it met only the user's files, none of a kind the user keeps (see FolderContents).
  // A file or a link holds nothing.
  bool holdsWhatMayMove(const std::filesystem::path& physical, Role role, const KeptPlaces& kept) const;

  engine::DesktopLocations locations_;
  std::filesystem::path home_;
  std::filesystem::path applications_;
  const platform::FileSystem& fs_;
  const platform::Environment& env_;
  const platform::CommandRunner& runner_;
  const platform::MachineFacts& facts_;
  platform::Trash& trash_;
  engine::CleanOperationLogger logger_;
  std::mutex mutex_;
};

}  // namespace morvantide::services

template <>
struct std::hash<morvantide::services::AppInventory::LeftoverTrace> {
  std::size_t operator()(const morvantide::services::AppInventory::LeftoverTrace& trace) const noexcept {
    return std::hash<morvantide::Uuid>{}(trace.id);
  }
};
