#include "services/system/desktop_app_catalog.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <map>
#include <set>

#include "platform/desktop_entry.h"
#include "platform/desktop_files.h"
#include "platform/paths.h"
#include "platform/tree_walker.h"
#include "services/system/package_tools.h"

namespace morvantide::services {
namespace {

namespace fs = std::filesystem;
using AppArchitecture = AppInventory::AppArchitecture;
using AppKind = AppInventory::AppKind;

// An icon is a small picture; a larger file named as one is not read.
constexpr std::int64_t kMaxIconBytes = std::int64_t{1} << 20;

// An AppImage begins with an ELF header whose padding holds "AI" and the format's version.
constexpr std::size_t kAppImageMagicOffset = 8;
constexpr std::array<std::byte, 3> kAppImageMagic{std::byte{'A'}, std::byte{'I'}, std::byte{2}};

std::string stemOf(const std::string& id) { return id.ends_with(".desktop") ? id.substr(0, id.size() - 8) : id; }

bool endsWithIgnoringCase(std::string_view text, std::string_view end) {
  if (text.size() < end.size()) return false;
  return std::equal(end.begin(), end.end(), text.end() - static_cast<std::ptrdiff_t>(end.size()),
                    [](char a, char b) { return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b)); });
}

// The Flatpak installation whose exports folder holds the entry: INSTALLATION/exports/share/
// applications/ID.desktop. None for an entry elsewhere.
std::optional<fs::path> flatpakInstallation(const fs::path& entry) {
  const auto applications = entry.parent_path();
  const auto share = applications.parent_path();
  const auto exports = share.parent_path();
  if (applications.filename() != "applications" || share.filename() != "share" || exports.filename() != "exports") {
    return std::nullopt;
  }
  return exports.parent_path();
}

// The command a Flatpak's entry runs inside it ("--command=NAME"); none when it names none.
std::optional<std::string> flatpakCommand(const std::vector<std::string>& exec) {
  for (const auto& argument : exec) {
    if (argument.starts_with("--command=") && argument.size() > 10) return argument.substr(10);
  }
  return std::nullopt;
}

AppArchitecture architectureOfName(std::string_view architecture) {
  if (architecture == "amd64" || architecture == "i386" || architecture == "x86_64" || architecture == "i686") {
    return AppArchitecture::intel;
  }
  if (architecture == "arm64" || architecture == "aarch64") return AppArchitecture::appleSilicon;
  return AppArchitecture::unknown;
}

}  // namespace

// One desktop entry that shows as an application, with what its Exec line leads to.
struct DesktopAppCatalog::Candidate {
  platform::DesktopFile file;
  platform::DesktopEntry entry;
  std::vector<std::string> exec;
  // The program as found on $PATH (or written absolute), and where its links lead.
  std::optional<fs::path> found;
  std::optional<fs::path> program;
  // Who installed it, as far as the entry tells.
  std::optional<fs::path> flatpakInstallation;
  std::optional<std::string> package;
};

std::optional<std::string> DesktopAppCatalog::programOf(const std::vector<std::string>& exec) {
  auto argument = exec.begin();
  if (argument != exec.end() && fs::path(*argument).filename() == "env") {
    // "env NAME=VALUE ... PROGRAM": an option of env's own leaves the program unknown.
    for (++argument; argument != exec.end() && argument->find('=') != std::string::npos; ++argument) {
      if (argument->starts_with('-')) return std::nullopt;
    }
    if (argument != exec.end() && argument->starts_with('-')) return std::nullopt;
  }
  if (argument == exec.end() || argument->empty()) return std::nullopt;
  return *argument;
}

std::optional<fs::path> DesktopAppCatalog::findProgram(const std::string& program) const {
  if (program.front() != '/') return platform::findOnPath(fs_, locations_.searchPath, program);
  const auto status = fs_.status(program, platform::FollowLinks::yes);
  if (!status || status->type != platform::FileType::regular) return std::nullopt;
  return platform::standardPath(program);
}

std::vector<DesktopAppCatalog::InstalledApp> DesktopAppCatalog::applications() const {
  std::vector<Candidate> candidates;
  for (auto& file : platform::findDesktopFiles(fs_, locations_.applicationFolders, true)) {
    const auto text = platform::readDesktopFile(fs_, file.path);
    if (!text) continue;
    auto entry = platform::parseDesktopEntry(*text, locations_.localeKeys);
    if (!entry || entry->type != "Application" || entry->hidden || entry->noDisplay) continue;
    Candidate candidate{std::move(file), std::move(*entry), {}, {}, {}, {}, {}};
    candidate.exec = platform::withoutFieldCodes(candidate.entry.exec);
    if (const auto program = programOf(candidate.exec)) {
      candidate.found = findProgram(*program);
      if (candidate.found) {
        if (auto resolved = fs_.resolve(*candidate.found)) candidate.program = std::move(*resolved);
      }
    }
    candidate.flatpakInstallation = flatpakInstallation(candidate.file.path);
    candidates.push_back(std::move(candidate));
  }

  // One question to dpkg for every entry and program that is not a Flatpak's.
  const PackageTools tools(runner_, locations_);
  std::vector<fs::path> paths;
  for (const auto& candidate : candidates) {
    if (candidate.flatpakInstallation || !candidate.entry.flatpak.empty()) continue;
    paths.push_back(candidate.file.path);
    paths.insert(paths.end(), candidate.file.shadowed.begin(), candidate.file.shadowed.end());
    if (candidate.found) paths.push_back(*candidate.found);
    if (candidate.program && candidate.program != candidate.found) paths.push_back(*candidate.program);
  }
  const auto owners = tools.owners(paths);
  const auto ownerOf = [&](const std::optional<fs::path>& path) -> std::optional<std::string> {
    if (!path) return std::nullopt;
    const auto owner = owners.find(*path);
    if (owner == owners.end()) return std::nullopt;
    return owner->second;
  };
  std::vector<std::string> packageNames;
  for (auto& candidate : candidates) {
    if (candidate.flatpakInstallation || !candidate.entry.flatpak.empty()) continue;
    // The entry decides; the user's own copy of a package's entry stands for the package's.
    candidate.package = ownerOf(candidate.file.path);
    for (const auto& shadowed : candidate.file.shadowed) {
      if (!candidate.package) candidate.package = ownerOf(shadowed);
    }
    if (candidate.package) packageNames.push_back(*candidate.package);
  }
  const auto packages = tools.packages(packageNames);

  std::vector<InstalledApp> apps;
  for (const auto& candidate : candidates) {
    const std::string id = stemOf(candidate.file.id);
    InstalledApp app(candidate.file.path, id, std::nullopt, std::nullopt, AppArchitecture::unknown);
    app.displayName = candidate.entry.name.empty() ? id : candidate.entry.name;
    app.movable = false;
    readIcon(candidate.entry.icon, app);
    // The entry goes with the app where it is the user's own file.
    if (candidate.file.folder == 0) app.userEntry = candidate.file.path;

    std::vector<std::string> names{id};
    if (const auto dot = id.rfind('.'); dot != std::string::npos) names.push_back(id.substr(dot + 1));
    names.push_back(candidate.entry.startupWmClass);

    if (candidate.flatpakInstallation || !candidate.entry.flatpak.empty()) {
      describeFlatpak(candidate, app);
      if (app.flatpakId) names.push_back(*app.flatpakId);
    } else {
      if (candidate.package) {
        app.kind = AppKind::package;
        app.removalCommand = "sudo apt remove " + *candidate.package;
        if (const auto package = packages.find(*candidate.package); package != packages.end()) {
          app.sizeBytes = package->second.installedBytes;
          app.architecture = architectureOfName(package->second.architecture);
        }
      }
      describeProgram(candidate, app);
      // The program's name is the app's own only where the program is: shipped by the app's own
      // package, or by none. An entry that runs "bash -c ..." does not make bash's folders its own.
      const auto programOwner = ownerOf(candidate.program) ? ownerOf(candidate.program) : ownerOf(candidate.found);
      if (candidate.found && programOwner == candidate.package) names.push_back(candidate.found->filename().string());
    }
    for (const auto& name : names) {
      if (AppInventory::isPlainName(name) &&
          std::find(app.traceNames.begin(), app.traceNames.end(), name) == app.traceNames.end()) {
        app.traceNames.push_back(name);
      }
    }
    apps.push_back(std::move(app));
  }

  // A name two applications claim is neither's: its folders may be the other one's.
  std::map<std::string, int> claims;
  for (const auto& app : apps) {
    for (const auto& name : app.traceNames) ++claims[name];
  }
  for (auto& app : apps) {
    std::erase_if(app.traceNames, [&](const std::string& name) { return claims[name] > 1; });
  }
  return apps;
}

void DesktopAppCatalog::describeFlatpak(const Candidate& candidate, InstalledApp& app) const {
  app.kind = AppKind::flatpak;
  const std::string id = candidate.entry.flatpak.empty() ? stemOf(candidate.file.id) : candidate.entry.flatpak;
  if (!PackageTools::isFlatpakId(id)) return;
  app.flatpakId = id;
  const PackageTools tools(runner_, locations_);
  std::optional<fs::path> installation = candidate.flatpakInstallation;
  std::optional<software_tool_output::FlatpakDeploy> deploy;
  bool user = false;
  if (installation) {
    user = platform::standardPath(*installation) == platform::standardPath(locations_.userFlatpak);
    deploy = tools.flatpak(id, user);
  } else {
    // An entry copied out of the exports: the installation that has the app.
    for (const bool each : {true, false}) {
      if ((deploy = tools.flatpak(id, each))) {
        user = each;
        break;
      }
    }
  }
  app.removalCommand = std::string("flatpak uninstall ") + (user ? "--user " : "") + id;
  if (installation) app.url = *installation / "app" / id;
  if (!deploy) {
    // The folder tells its size where flatpak cannot be asked.
    if (installation && platform::isDirectory(fs_, app.url)) {
      app.sizeBytes = platform::allocatedTreeSize(fs_, app.url).bytes;
    }
    return;
  }
  app.sizeBytes = deploy->installedBytes;
  app.architecture = architectureOfName(deploy->architecture);
  // The program the entry runs inside the Flatpak tells when the app was last started.
  if (const auto command = flatpakCommand(candidate.exec); command && AppInventory::isPlainName(*command)) {
    app.lastOpenedDate = lastUse(fs::path(deploy->location) / "files/bin" / *command);
  }
}

void DesktopAppCatalog::describeProgram(const Candidate& candidate, InstalledApp& app) const {
  if (!candidate.found || !candidate.program) return;
  const auto status = fs_.status(*candidate.program, platform::FollowLinks::no);
  if (!status) return;
  // Read before anything reads the program: reading it makes its access date today's.
  app.lastOpenedDate = lastUse(*candidate.program);
  app.url = *candidate.found;
  if (app.kind == AppKind::package) return;
  const bool inHome = platform::isStrictlyInside(*candidate.program, platform::resolvedPath(fs_, env_.homeDirectory()));
  if (!candidate.package && isAppImage(*candidate.program, *status)) {
    app.kind = AppKind::appImage;
  } else if (inHome || app.userEntry) {
    app.kind = AppKind::own;
  } else {
    app.kind = AppKind::system;
  }
  if (app.kind != AppKind::system && inHome) {
    // The file itself goes, not a link to it.
    app.url = *candidate.program;
    app.movable = true;
    app.sizeBytes = status->allocatedSize;
  }
  app.architecture = readArchitecture(*candidate.program, *status);
}

bool DesktopAppCatalog::isAppImage(const fs::path& program, const platform::FileStatus& status) const {
  if (endsWithIgnoringCase(program.filename().string(), ".AppImage")) return true;
  if (status.owner != env_.userId()) return false;
  auto file = fs_.openRegularFile(program);
  if (!file) return false;
  std::array<std::byte, kAppImageMagicOffset + kAppImageMagic.size()> head{};
  const auto read = file->readAt(0, head);
  (void)fs_.setAccessed(program, status.accessed);
  return read && *read == head.size() &&
         std::equal(kAppImageMagic.begin(), kAppImageMagic.end(), head.begin() + kAppImageMagicOffset);
}

AppInventory::AppArchitecture DesktopAppCatalog::readArchitecture(const fs::path& program,
                                                                  const platform::FileStatus& status) const {
  // Reading a program that is not the user's would make its access date, the only record of its
  // last use, today's for good: only the user's own programs are read, and their date put back.
  if (status.owner != env_.userId()) return AppArchitecture::unknown;
  const auto description = runner_.run({"/usr/bin/file", {"-b", program.string()}});
  (void)fs_.setAccessed(program, status.accessed);
  return description ? AppInventory::architectureOf(*description) : AppArchitecture::unknown;
}

std::optional<platform::SystemTime> DesktopAppCatalog::lastUse(const fs::path& program) const {
  const auto status = fs_.status(program, platform::FollowLinks::yes);
  if (!status || facts_.recordsAccessTimes(program) != true) return std::nullopt;
  // A file read no more since it was written (installing writes both dates alike) was never
  // started: that is no date of a use.
  if (status->accessed <= status->modified) return std::nullopt;
  return status->accessed;
}

void DesktopAppCatalog::readIcon(const std::string& icon, InstalledApp& app) const {
  if (icon.empty() || icon.front() != '/') {
    app.iconName = icon;
    return;
  }
  const auto resolved = fs_.resolve(icon);
  if (!resolved) return;
  if (auto data = platform::readSmallFile(fs_, *resolved, kMaxIconBytes)) app.iconData = std::move(*data);
}

}  // namespace morvantide::services
