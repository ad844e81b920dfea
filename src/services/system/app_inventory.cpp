#include "services/system/app_inventory.h"

#include <algorithm>
#include <array>

#include "core/text_order.h"
#include "platform/paths.h"
#include "platform/tree_walker.h"
#include "services/system/property_list.h"

namespace morvantide::services {
namespace {

namespace fs = std::filesystem;
using engine::CleanOutcome;
using AppArchitecture = AppInventory::AppArchitecture;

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

// The identifier comes from a file anyone can write and is put into paths: only a plain name
// keeps each trace directly inside its location's folder. "..", "../.." or "a/../../Documents"
// would otherwise offer ~/Library, the home folder or the Documents folder to the Trash.
bool isPlainIdentifier(std::string_view identifier) {
  if (identifier.empty() || identifier.front() == '.') return false;
  return std::all_of(identifier.begin(), identifier.end(), [](char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' || c == '-' ||
           c == '_';
  });
}

// True for home/Library and the folders of the trace locations: the uninstall moves what lies in
// them, never one of them.
bool isLibraryFolder(const fs::path& path, const fs::path& home) {
  const fs::path library = home / "Library";
  if (path == library) return true;
  return std::any_of(kTraceLocations.begin(), kTraceLocations.end(),
                     [&](const TraceLocation& location) { return path == library / location.folder; });
}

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

// What "/usr/bin/file -b" says the executable is built for.
AppArchitecture classify(std::string_view description) {
  const bool arm = description.find("arm64") != std::string_view::npos;
  const bool intel = description.find("x86_64") != std::string_view::npos;
  if (arm && intel) return AppArchitecture::universal;
  if (arm) return AppArchitecture::appleSilicon;
  if (intel) return AppArchitecture::intel;
  return AppArchitecture::unknown;
}

}  // namespace

std::string AppInventory::InstalledApp::name() const {
  return fs::path(platform::lastComponent(url)).stem().string();
}

AppInventory::AppInventory(std::optional<fs::path> home, const platform::FileSystem& fs,
                           const platform::Environment& env, const platform::CommandRunner& runner,
                           platform::Trash& trash, platform::AuditLog& log, fs::path applications)
    : home_(platform::standardPath(home ? *home : env.homeDirectory())),
      applications_(platform::standardPath(applications)),
      fs_(fs),
      runner_(runner),
      trash_(trash),
      logger_(log) {}

std::vector<AppInventory::InstalledApp> AppInventory::installedApps() {
  std::lock_guard lock(mutex_);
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
  std::stable_sort(apps.begin(), apps.end(),
                   [](const InstalledApp& a, const InstalledApp& b) { return caseInsensitiveLess(a.name(), b.name()); });
  return apps;
}

std::vector<AppInventory::LeftoverTrace> AppInventory::leftoverTraces(std::string_view bundleIdentifier) {
  std::lock_guard lock(mutex_);
  if (!isPlainIdentifier(bundleIdentifier)) return {};
  const fs::path library = home_ / "Library";
  std::vector<LeftoverTrace> traces;
  for (const auto& location : kTraceLocations) {
    const fs::path url =
        library / location.folder / (std::string(bundleIdentifier) + std::string(location.suffix));
    if (!platform::exists(fs_, url)) continue;
    traces.emplace_back(url, std::string(location.label), directorySize(url));
  }
  return traces;
}

std::vector<fs::path> AppInventory::uninstall(const InstalledApp& app, const std::vector<LeftoverTrace>& traces,
                                              const MovedCallback& onMoved) {
  std::lock_guard lock(mutex_);
  std::vector<fs::path> targets{app.url};
  for (const auto& trace : traces) targets.push_back(trace.url);
  std::vector<fs::path> notMoved;
  for (std::size_t index = 0; index < targets.size(); ++index) {
    const auto& target = targets[index];
    const std::string shown = target.string();
    if (!mayMove(target)) {
      notMoved.push_back(target);
      logger_.record(logSource, shown, 0, CleanOutcome::blocked);
      continue;
    }
    // The path the gate judged is the one moved.
    if (trash_.moveToTrash(platform::standardPath(target))) {
      if (onMoved) onMoved(index);
      logger_.record(logSource, shown, 0, CleanOutcome::trashed);
    } else {
      notMoved.push_back(target);
      logger_.record(logSource, shown, 0, CleanOutcome::failed);
    }
  }
  return notMoved;
}

bool AppInventory::mayMove(const fs::path& target) const {
  if (!engine::SafetyPolicy::isUninstallLocation(fs_, target, home_, applications_)) return false;
  return !isLibraryFolder(platform::standardPath(target), home_) &&
         !isLibraryFolder(platform::physicalPath(fs_, target), platform::resolvedPath(fs_, home_));
}

AppArchitecture AppInventory::detectArchitecture(const std::optional<fs::path>& executable) const {
  if (!executable || !platform::exists(fs_, *executable)) return AppArchitecture::unknown;
  // The exit status is not looked at; a program that cannot be started, or output that is not
  // text, tells nothing.
  const auto description = runner_.run({"/usr/bin/file", {"-b", executable->string()}});
  return description ? classify(*description) : AppArchitecture::unknown;
}

std::int64_t AppInventory::directorySize(const fs::path& path) const {
  // The one test that follows links, as for a root; below it nothing is followed.
  if (!platform::exists(fs_, path)) return 0;
  return platform::allocatedTreeSize(fs_, path).bytes;
}

}  // namespace morvantide::services
