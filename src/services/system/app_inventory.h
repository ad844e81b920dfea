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
#include "engine/common/safety_policy.h"
#include "platform/audit_log.h"
#include "platform/command_runner.h"
#include "platform/environment.h"
#include "platform/file_system.h"
#include "platform/trash.h"

namespace morvantide::services {

// Serves the App Uninstaller: lists the application bundles at the top of the applications
// folder with their size, last use and processor architecture, finds what an application leaves
// in the user's Library, and moves an application with the chosen leftovers to the Trash,
// logging each move. It never deletes. Every call reads the disk afresh; the calls of one
// inventory run one after another.
class AppInventory {
 public:
  // What a bundle's executable is built for.
  enum class AppArchitecture { appleSilicon, intel, universal, unknown };

  // One application bundle as listed. Every listing gives every app a fresh id, and apps
  // compare by id alone.
  struct InstalledApp {
    Uuid id = Uuid::random();
    std::filesystem::path url;
    // From the bundle's Info.plist; none when the bundle cannot be read or declares none.
    std::optional<std::string> bundleIdentifier;
    // The allocated size of the whole bundle.
    std::int64_t sizeBytes = 0;
    // When the bundle folder's contents were last read; none when that cannot be read.
    std::optional<platform::SystemTime> lastOpenedDate;
    AppArchitecture architecture = AppArchitecture::unknown;

    InstalledApp(std::filesystem::path url, std::optional<std::string> bundleIdentifier, std::int64_t sizeBytes,
                 std::optional<platform::SystemTime> lastOpenedDate, AppArchitecture architecture)
        : url(std::move(url)),
          bundleIdentifier(std::move(bundleIdentifier)),
          sizeBytes(sizeBytes),
          lastOpenedDate(lastOpenedDate),
          architecture(architecture) {}

    // The bundle's name without its extension: Maps.app gives "Maps".
    std::string name() const;

    bool operator==(const InstalledApp& other) const { return id == other.id; }
  };

  // A file or folder the app left in the user's Library. Compares by id alone.
  struct LeftoverTrace {
    Uuid id = Uuid::random();
    std::filesystem::path url;
    // What it is, as shown to the user: "Cache", "Preferences", ...
    std::string label;
    std::int64_t sizeBytes = 0;

    LeftoverTrace(std::filesystem::path url, std::string label, std::int64_t sizeBytes)
        : url(std::move(url)), label(std::move(label)), sizeBytes(sizeBytes) {}

    bool operator==(const LeftoverTrace& other) const { return id == other.id; }
  };

  // The source named in the cleaning log and the cleanup history.
  static constexpr std::string_view logSource = "App Uninstaller";

  // `home` absent: the environment's home folder. `applications`: the folder whose top level is
  // listed and whose contents the uninstall may move.
  AppInventory(std::optional<std::filesystem::path> home, const platform::FileSystem& fs,
               const platform::Environment& env, const platform::CommandRunner& runner, platform::Trash& trash,
               platform::AuditLog& log,
               std::filesystem::path applications = engine::SafetyPolicy::applicationsFolder);

  const std::filesystem::path& home() const { return home_; }

  // The entries of the applications folder whose extension is exactly "app" (hidden entries
  // left out, subfolders not entered), sorted by name ignoring case (equal names keep the listing
  // order). Each bundle's executable is examined with "/usr/bin/file -b", one app after
  // another. Empty when the folder cannot be listed.
  std::vector<InstalledApp> installedApps();

  // What the app with this bundle identifier left in home/Library, in the fixed order of the
  // locations (caches, preferences, saved window state, container, application support, logs,
  // website data). An identifier that could lead anywhere but one name inside each location
  // (empty, ".", "..", a leading dot, or any character besides letters, digits, '.', '-' and
  // '_') has none, and the disk is not looked at.
  std::vector<LeftoverTrace> leftoverTraces(std::string_view bundleIdentifier);

  // Told right after each target moved to the Trash: 0 for the app, 1 + i for traces[i].
  using MovedCallback = std::function<void(std::size_t target)>;

  // Moves the app and then each trace to the Trash, logging one line per target under
  // "App Uninstaller": "trashed", "blocked" or "failed", each with 0 bytes. A target is moved
  // only when it lies (also with the links in its folders resolved) strictly inside the
  // applications folder or the home folder, and is none of home/Library and the trace
  // locations' folders. Returns the targets that were not moved, in order; every other target
  // was moved.
  std::vector<std::filesystem::path> uninstall(const InstalledApp& app, const std::vector<LeftoverTrace>& traces,
                                               const MovedCallback& onMoved = {});

 private:
  AppArchitecture detectArchitecture(const std::optional<std::filesystem::path>& executable) const;
  std::int64_t directorySize(const std::filesystem::path& path) const;
  bool mayMove(const std::filesystem::path& target) const;

  std::filesystem::path home_;
  std::filesystem::path applications_;
  const platform::FileSystem& fs_;
  const platform::CommandRunner& runner_;
  platform::Trash& trash_;
  engine::CleanOperationLogger logger_;
  std::mutex mutex_;
};

}  // namespace morvantide::services

template <>
struct std::hash<morvantide::services::AppInventory::InstalledApp> {
  std::size_t operator()(const morvantide::services::AppInventory::InstalledApp& app) const noexcept {
    return std::hash<morvantide::Uuid>{}(app.id);
  }
};

template <>
struct std::hash<morvantide::services::AppInventory::LeftoverTrace> {
  std::size_t operator()(const morvantide::services::AppInventory::LeftoverTrace& trace) const noexcept {
    return std::hash<morvantide::Uuid>{}(trace.id);
  }
};
