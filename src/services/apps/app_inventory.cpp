#include "services/apps/app_inventory.h"

#include <algorithm>
#include <array>
#include <cerrno>

#include "core/text_order.h"
#include "engine/common/locations.h"
#include "engine/common/never_touch_list.h"
#include "platform/paths.h"
#include "platform/tree_walker.h"
#include "services/apps/desktop_app_catalog.h"
#include "services/apps/folder_survey.h"
#include "services/parsers/property_list.h"

namespace morvantide::services {
namespace {

namespace fs = std::filesystem;
using engine::CleanOutcome;
using Layout = engine::DesktopLocations::Layout;

// Where an app leaves things in home/Library: the trace's label, the folder, and what follows
// the bundle identifier in the name.
struct TraceLocation {
  std::string_view label;
  std::string_view folder;
  std::string_view suffix;
};

constexpr std::array<TraceLocation, 7> kTraceLocations{{
    {"Cache", "Caches", ""},
    {"Preferences", "Preferences", ".plist"},
    {"Saved Window State", "Saved Application State", ".savedState"},
    {"Sandbox Container", "Containers", ""},
    {"Application Support Data", "Application Support", ""},
    {"Logs", "Logs", ""},
    {"Website Data", "HTTPStorages", ""},
}};

// What the bundle's Info.plist says: its identifier and its executable.
struct BundleInfo {
  std::optional<std::string> identifier;
  std::optional<fs::path> executable;
};

BundleInfo readBundle(const platform::FileSystem& fs, const fs::path& bundle) {
  if (!platform::isDirectory(fs, bundle)) return {};
  const auto info = PropertyList::read(fs, bundle / "Contents" / "Info.plist");
  if (!info) return {};
  BundleInfo bundleInfo;
  bundleInfo.identifier = info->text("CFBundleIdentifier");
  if (auto name = info->text("CFBundleExecutable"); name && !name->empty()) {
    // Appended as text: a name that begins with "/" still names something inside Contents/MacOS.
    bundleInfo.executable = (bundle / "Contents" / "MacOS").string() + "/" + *name;
  }
  return bundleInfo;
}

}  // namespace

AppInventory::AppInventory(std::optional<fs::path> home, const platform::FileSystem& fs,
                           const platform::Environment& env, const platform::CommandRunner& runner,
                           platform::Trash& trash, platform::AuditLog& log, fs::path applications)
    : locations_(engine::DesktopLocations::macOS(applications, "/Library")),
      home_(platform::standardPath(home ? *home : env.homeDirectory())),
      applications_(platform::standardPath(applications)),
      fs_(fs),
      env_(env),
      runner_(runner),
      facts_(platform::systemMachineFacts()),
      trash_(trash),
      logger_(log) {}

AppInventory::AppInventory(engine::DesktopLocations locations, const platform::FileSystem& fs,
                           const platform::Environment& env, const platform::CommandRunner& runner,
                           const platform::MachineFacts& facts, platform::Trash& trash, platform::AuditLog& log)
    : locations_(std::move(locations)),
      home_(platform::standardPath(env.homeDirectory())),
      // A Linux desktop has no applications folder of the user's: only home holds what may move.
      applications_(locations_.layout == Layout::macOS ? platform::standardPath(locations_.applications) : home_),
      fs_(fs),
      env_(env),
      runner_(runner),
      facts_(facts),
      trash_(trash),
      logger_(log) {}

std::vector<AppInventory::InstalledApp> AppInventory::installedApps() {
  std::lock_guard lock(mutex_);
  std::vector<InstalledApp> apps;
  if (locations_.layout == Layout::macOS) {
    apps = bundles();
  } else {
    // A folder is taken for an application only where the uninstall would move it as one.
    const auto kept = keptPlaces();
    apps = DesktopAppCatalog(fs_, env_, runner_, facts_, locations_, [&](const fs::path& folder) {
             return movableLocation(folder, kept, Role::application).has_value();
           }).applications();
  }
  for (auto& app : apps) {
    if (app.movable) app.shown = platform::listedEntry(fs_, app.url);
  }
  std::stable_sort(apps.begin(), apps.end(), [order = NameOrder(env_.collationLocale())](
                                                 const InstalledApp& a, const InstalledApp& b) {
    return order(a.name(), b.name());
  });
  return apps;
}

std::vector<AppInventory::InstalledApp> AppInventory::bundles() {
  auto entries = fs_.list(applications_);
  if (!entries) return {};
  std::vector<InstalledApp> apps;
  for (const auto& entry : *entries) {
    if (platform::isHiddenName(entry.name) || fs::path(entry.name).extension() != ".app") continue;
    const fs::path url = applications_ / entry.name;
    // Read before anything lists the bundle: listing a folder updates its access date.
    std::optional<platform::SystemTime> lastOpened;
    if (auto status = fs_.status(url, platform::FollowLinks::no)) lastOpened = status->accessed;
    BundleInfo bundle = readBundle(fs_, url);
    const std::int64_t size = directorySize(url);
    // Measuring listed the bundle, so its access date now says "today": put back the date the
    // user's last use left, or every app would read as used recently from the next visit on.
    // Where the user may not change the bundle's dates this fails and the next visit shows the
    // date of this one.
    if (lastOpened) (void)fs_.setAccessed(url, *lastOpened);
    apps.emplace_back(url, std::move(bundle.identifier), size, lastOpened, detectArchitecture(bundle.executable));
  }
  return apps;
}

std::vector<AppInventory::LeftoverTrace> AppInventory::leftoverTraces(std::string_view bundleIdentifier) {
  std::lock_guard lock(mutex_);
  return bundleTraces(bundleIdentifier);
}

std::vector<AppInventory::LeftoverTrace> AppInventory::leftoverTraces(const InstalledApp& app) {
  std::lock_guard lock(mutex_);
  if (locations_.layout == Layout::linuxDesktop) return desktopTraces(app);
  return app.bundleIdentifier ? bundleTraces(*app.bundleIdentifier) : std::vector<LeftoverTrace>{};
}

std::vector<AppInventory::LeftoverTrace> AppInventory::bundleTraces(std::string_view bundleIdentifier) {
  if (!isPlainName(bundleIdentifier)) return {};
  const fs::path library = home_ / "Library";
  std::vector<LeftoverTrace> traces;
  for (const auto& location : kTraceLocations) {
    const fs::path url =
        library / location.folder / (std::string(bundleIdentifier) + std::string(location.suffix));
    // What the uninstall would refuse to move is not offered.
    if (!platform::exists(fs_, url) || !movableLocation(url, {})) continue;
    traces.emplace_back(url, std::string(location.label), directorySize(url)).shown = platform::listedEntry(fs_, url);
  }
  return traces;
}

std::vector<AppInventory::LeftoverTrace> AppInventory::desktopTraces(const InstalledApp& app) {
  std::vector<LeftoverTrace> traces;
  const auto kept = keptPlaces();
  const auto offer = [&](const fs::path& url, std::string_view label) {
    const bool known = std::any_of(traces.begin(), traces.end(), [&](const auto& trace) { return trace.url == url; });
    if (known || !fs_.status(url, platform::FollowLinks::no) || !movableLocation(url, kept)) return;
    traces.emplace_back(url, std::string(label), directorySize(url)).shown = platform::listedEntry(fs_, url);
  };
  if (app.userEntry) offer(platform::standardPath(*app.userEntry), "Desktop Entry");
  for (const auto& [label, folder] : locations_.traceFolders) {
    // A base folder set to home (or above it) would make the user's own folders "leftovers".
    if (platform::isSameOrInside(home_, folder)) continue;
    for (const auto& name : app.traceNames) {
      if (isPlainName(name)) offer(platform::standardPath(folder / name), label);
    }
  }
  if (app.flatpakId && isPlainName(*app.flatpakId)) {
    offer(platform::standardPath(locations_.flatpakAppData / *app.flatpakId), "Flatpak Data");
  }
  return traces;
}

std::vector<fs::path> AppInventory::uninstall(const InstalledApp& app, const std::vector<LeftoverTrace>& traces,
                                              const MovedCallback& onMoved, const MovedCallback& onChanged) {
  std::lock_guard lock(mutex_);
  // What the package manager or flatpak installed stays: only its leftovers go. Each target goes
  // with what was shown of it and its number for the callbacks.
  struct Target {
    const fs::path& url;
    const std::optional<platform::ShownEntry>& shown;
    std::size_t number;
  };
  std::vector<Target> targets;
  if (app.movable) targets.push_back({app.url, app.shown, 0});
  for (std::size_t i = 0; i < traces.size(); ++i) targets.push_back({traces[i].url, traces[i].shown, i + 1});
  std::vector<fs::path> notMoved;
  const auto kept = keptPlaces();
  for (const auto& [target, shown, number] : targets) {
    // The application's folder is judged again as the application: what it holds may have changed
    // since the listing.
    const auto location = movableLocation(target, kept, number == 0 ? Role::application : Role::leftover);
    auto result = CleanOutcome::blocked;
    if (location && shown) {
      if (*location != platform::standardPath(shown->path())) {
        // The name now leads elsewhere than where the listing found the entry.
        result = CleanOutcome::skipped;
      } else if (const auto moved = trash_.moveToTrash(*shown)) {
        // The place the gate judged, and the very entry shown there.
        result = CleanOutcome::trashed;
      } else {
        result = platform::isChangedSinceShown(moved.error()) ? CleanOutcome::skipped : CleanOutcome::failed;
      }
    }
    if (result == CleanOutcome::trashed) {
      if (onMoved) onMoved(number);
    } else {
      notMoved.push_back(target);
      if (result == CleanOutcome::skipped && onChanged) onChanged(number);
    }
    logger_.record(logSource, target.string(), 0, result);
  }
  return notMoved;
}

std::vector<fs::path> AppInventory::containerFolders() const {
  std::vector<fs::path> folders;
  if (locations_.layout == Layout::macOS) {
    const fs::path library = home_ / "Library";
    folders.push_back(library);
    for (const auto& location : kTraceLocations) folders.push_back(library / location.folder);
  } else {
    for (const auto& trace : locations_.traceFolders) folders.push_back(trace.folder);
    folders.push_back(locations_.flatpakAppData);
    folders.push_back(locations_.flatpakAppData.parent_path());
    if (!locations_.applicationFolders.empty()) folders.push_back(locations_.applicationFolders.front());
  }
  return folders;
}

AppInventory::KeptPlaces AppInventory::keptPlaces() const {
  if (locations_.layout == Layout::macOS) return {};
  const auto& profile = engine::linuxLayout();
  const auto bases = engine::BaseFolders::of(fs_, env_, profile);
  KeptPlaces kept{engine::NeverTouchList(profile, bases, fs_, engine::Protection::always),
                  engine::contentFolders(profile, bases), profile.browserProfileMarkers, {}, {}};
  for (auto& folder : engine::contentFolders(profile, bases)) kept.contentFolders.push_back(platform::resolvedPath(fs_, folder));
  for (const auto& folder : kept.contentFolders) kept.userFolderNames.push_back(lowerCase(folder.filename().string()));
  for (const auto& name : profile.userFolderNames) kept.userFolderNames.push_back(lowerCase(name));
  kept.homes = {home_, platform::resolvedPath(fs_, home_)};
  return kept;
}

std::optional<fs::path> AppInventory::movableLocation(const fs::path& target, const KeptPlaces& kept,
                                                      Role role) const {
  auto physical = engine::SafetyPolicy::uninstallMove(fs_, target, home_, applications_);
  if (!physical) return std::nullopt;
  // The folders leftovers lie in are never one, neither by their path nor where they really lie.
  const auto path = platform::standardPath(target);
  for (const auto& folder : containerFolders()) {
    if (path == platform::standardPath(folder) || *physical == platform::resolvedPath(fs_, folder)) return std::nullopt;
  }
  if (kept.isKept(path) || kept.isKept(*physical)) return std::nullopt;
  if (engine::holdsBrowserProfile(fs_, *physical, kept.browserProfileMarkers)) return std::nullopt;
  if (locations_.layout == Layout::linuxDesktop && !holdsWhatMayMove(*physical, role, kept)) return std::nullopt;
  return physical;
}

bool AppInventory::holdsWhatMayMove(const fs::path& physical, Role role, const KeptPlaces& kept) const {
  const auto status = fs_.status(physical, platform::FollowLinks::no);
  // A file, or a link (moved as the link), holds nothing; what is gone fails at the move.
  if (!status) return status.error().code == ENOENT;
  if (status->type != platform::FileType::directory) return true;
  if (role == Role::leftover) {
    return !surveyFolder(fs_, physical, env_.userId(), &FolderContents::mayHoldPersonalData).mayHoldPersonalData();
  }
  // The user's own folders hold the user's things, whatever program lies in them; elsewhere
  // anything but the user's files of no kind the user keeps, at any depth, makes the folder more
  // than the application.
  if (kept.isNamedLikeUserFolder(physical)) return false;
  return surveyFolder(fs_, physical, env_.userId(), [](const FolderContents& met) {
           return !met.holdsOnlyAnApplication();
         }).holdsOnlyAnApplication();
}

bool AppInventory::KeptPlaces::isNamedLikeUserFolder(const fs::path& path) const {
  for (const auto& home : homes) {
    if (!platform::isStrictlyInside(path, home)) continue;
    for (const auto& part : path.lexically_relative(home)) {
      const auto name = lowerCase(part.string());
      if (std::find(userFolderNames.begin(), userFolderNames.end(), name) != userFolderNames.end()) return true;
    }
  }
  return false;
}

bool AppInventory::KeptPlaces::isKept(const fs::path& path) const {
  // Neither a protected place, nor anything in one, nor a folder holding one.
  return neverTouch.protects(path.native()) || neverTouch.holdsPlace(path.native()) ||
         std::any_of(contentFolders.begin(), contentFolders.end(), [&](const fs::path& folder) {
           return platform::isSameOrInside(path, folder) || platform::isStrictlyInside(folder, path);
         });
}

AppArchitecture AppInventory::detectArchitecture(const std::optional<fs::path>& executable) const {
  if (!executable || !platform::exists(fs_, *executable)) return AppArchitecture::unknown;
  // The exit status is not looked at; a program that cannot be started, or output that is not
  // text, tells nothing.
  const auto description = runner_.run({"/usr/bin/file", {"-b", executable->string()}});
  return description ? architectureOf(*description) : AppArchitecture::unknown;
}

std::int64_t AppInventory::directorySize(const fs::path& path) const {
  // The one test that follows links, as for a root; below it nothing is followed.
  if (!platform::exists(fs_, path)) return 0;
  return platform::allocatedTreeSize(fs_, path).bytes;
}

}  // namespace morvantide::services
