#include "services/apps/desktop_app_catalog.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <map>
#include <set>

#include "platform/freedesktop/desktop_entry.h"
#include "platform/freedesktop/desktop_files.h"
#include "platform/paths.h"
#include "platform/tree_walker.h"
#include "services/apps/package_tools.h"

namespace morvantide::services {
namespace {

namespace fs = std::filesystem;

// An icon is a small picture; a larger file named as one is not read.
constexpr std::int64_t kMaxIconBytes = std::int64_t{1} << 20;

// An AppImage begins with an ELF header whose padding holds "AI" and the format's version.
constexpr std::size_t kAppImageMagicOffset = 8;
constexpr std::array<std::byte, 3> kAppImageMagic{std::byte{'A'}, std::byte{'I'}, std::byte{2}};

// Programs that run what they are given (a script, a module, a class): one the user keeps in
// the home folder serves every launcher that names it, and is no application of its own.
constexpr std::string_view kInterpreters[] = {"sh",   "bash", "dash",  "zsh",    "fish", "ksh",  "python", "pypy",
                                              "perl", "ruby", "node",  "nodejs", "deno", "bun",  "java",   "php",
                                              "lua",  "luajit", "julia", "Rscript", "guile", "tclsh", "wish", "mono",
                                              "dotnet", "wine", "env",  "electron"};

// Whether the file named `name` is an interpreter, with or without its version ("python3.11").
bool isInterpreterName(std::string_view name) {
  while (!name.empty() && (std::isdigit(static_cast<unsigned char>(name.back())) || name.back() == '.' ||
                           name.back() == '-')) {
    name.remove_suffix(1);
  }
  return std::find(std::begin(kInterpreters), std::end(kInterpreters), name) != std::end(kInterpreters);
}

std::string stemOf(const std::string& id) { return id.ends_with(".desktop") ? id.substr(0, id.size() - 8) : id; }

bool endsWithIgnoringCase(std::string_view text, std::string_view end) {
  if (text.size() < end.size()) return false;
  return std::equal(end.begin(), end.end(), text.end() - static_cast<std::ptrdiff_t>(end.size()),
                    [](char a, char b) { return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b)); });
}

// The letters (in lower case) and digits of a name, to compare names written in different ways.
std::string lettersAndDigits(std::string_view name) {
  std::string kept;
  for (const unsigned char c : name) {
    if (std::isalnum(c)) kept.push_back(static_cast<char>(std::tolower(c)));
  }
  return kept;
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
  // Who installed it: the Flatpak installation its entry lies in, the package that ships its
  // entry, and the package the application is (its program's, where the program is its alone).
  std::optional<fs::path> flatpakInstallation;
  std::optional<std::string> entryPackage;
  std::optional<std::string> package;
  // Whether another entry runs the same program.
  bool shared = false;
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

std::string DesktopAppCatalog::plainName(std::string_view name) {
  for (const std::string_view end : {".AppImage", ".sh"}) {
    if (endsWithIgnoringCase(name, end)) name.remove_suffix(end.size());
  }
  // The version, and the architecture after it, begin at the first separator before a digit.
  for (std::size_t i = 0; i + 1 < name.size(); ++i) {
    const char c = name[i];
    if ((c == '-' || c == '_' || c == '.' || c == ' ') && std::isdigit(static_cast<unsigned char>(name[i + 1]))) {
      name = name.substr(0, i);
      break;
    }
  }
  return lettersAndDigits(name);
}

std::optional<fs::path> DesktopAppCatalog::findProgram(const std::string& program) const {
  if (program.front() != '/') return platform::findOnPath(fs_, locations_.searchPath, program);
  // As on $PATH: only a file that may be run is a program, never a document the entry names.
  const auto status = fs_.status(program, platform::FollowLinks::yes);
  if (!status || status->type != platform::FileType::regular || (status->mode & 0111) == 0) return std::nullopt;
  return platform::standardPath(program);
}

std::vector<InstalledApp> DesktopAppCatalog::applications() const {
  std::vector<Candidate> candidates;
  for (auto& file : platform::findDesktopFiles(fs_, locations_.applicationFolders, true)) {
    const auto text = platform::readDesktopFile(fs_, file.path);
    if (!text) continue;
    auto entry = platform::parseDesktopEntry(*text, locations_.localeKeys);
    if (!entry || entry->type != "Application" || entry->hidden || entry->noDisplay) continue;
    Candidate candidate{std::move(file), std::move(*entry), {}, {}, {}, {}, {}, {}, false};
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
  // A program two entries run is neither one's own application: it may be a script runner.
  std::map<fs::path, int> runs;
  for (const auto& candidate : candidates) {
    if (candidate.program) ++runs[*candidate.program];
  }
  for (auto& candidate : candidates) {
    if (candidate.program) candidate.shared = runs[*candidate.program] > 1;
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
  const auto programOwnerOf = [&](const Candidate& candidate) {
    return ownerOf(candidate.program) ? ownerOf(candidate.program) : ownerOf(candidate.found);
  };
  std::vector<std::string> packageNames;
  for (auto& candidate : candidates) {
    if (candidate.flatpakInstallation || !candidate.entry.flatpak.empty()) continue;
    // The entry tells whether a package installed the application; the user's own copy of a
    // package's entry stands for the package's.
    candidate.entryPackage = ownerOf(candidate.file.path);
    for (const auto& shadowed : candidate.file.shadowed) {
      if (!candidate.entryPackage) candidate.entryPackage = ownerOf(shadowed);
    }
    candidate.package = candidate.entryPackage;
    // The application is the package of its program (vim), which the entry's package (vim-common)
    // often only serves; a program other entries run too, or an interpreter, is more than it.
    if (candidate.entryPackage && candidate.found && candidate.program && !candidate.shared &&
        !isInterpreterName(candidate.found->filename().string()) &&
        !isInterpreterName(candidate.program->filename().string())) {
      if (auto owner = programOwnerOf(candidate)) candidate.package = std::move(owner);
    }
    if (candidate.package) packageNames.push_back(*candidate.package);
  }
  const auto packages = tools.packages(packageNames);

  std::vector<InstalledApp> apps;
  // Every name each entry mentions, in lower case, whether or not it names that app's leftovers.
  std::vector<std::set<std::string>> mentioned;
  for (const auto& candidate : candidates) {
    const std::string id = stemOf(candidate.file.id);
    InstalledApp app(candidate.file.path, id, std::nullopt, std::nullopt, AppArchitecture::unknown);
    app.displayName = candidate.entry.name.empty() ? id : candidate.entry.name;
    app.movable = false;
    readIcon(candidate.entry.icon, app);
    // The entry goes with the app where it is the user's own file.
    if (candidate.file.folder == 0) app.userEntry = candidate.file.path;

    std::vector<std::string> names;
    auto& mentions = mentioned.emplace_back();
    const std::string idEnd = id.substr(id.rfind('.') + 1);
    for (const auto& name : {id, idEnd, candidate.entry.startupWmClass}) mentions.insert(lowerCase(name));
    if (candidate.flatpakInstallation || !candidate.entry.flatpak.empty()) {
      // A Flatpak keeps its data in ~/.var/app/ID: only its full id names a leftover elsewhere.
      // The last part of the id is often the name of the same program installed natively.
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
      describeProgram(candidate, candidates, app);
      // The application's own names: its program's, where the program is its own (shipped by the
      // app's package, or by none; an entry that runs "bash -c ..." does not make bash's folders
      // its own), and the name of the folder that is the application.
      std::vector<std::string> own;
      if (candidate.found && programOwnerOf(candidate) == candidate.package) {
        names.push_back(candidate.found->filename().string());
        own.push_back(plainName(candidate.found->filename().string()));
        if (candidate.program) own.push_back(plainName(candidate.program->filename().string()));
      }
      if (app.movable && candidate.program && app.url != *candidate.program) {
        own.push_back(plainName(platform::lastComponent(app.url)));
      }
      // The entry's id and window class are whatever its writer chose: a launcher of the user's
      // named evolution.desktop does not make Evolution's mail its leftovers. They name the app's
      // folders where the package that ships the program ships the entry too, or where they are
      // one of the app's own names written otherwise ("Sketch" for Sketch-2.1-x86_64.AppImage).
      const bool vouched = candidate.package && candidate.entryPackage == candidate.package;
      for (const auto& name : {id, idEnd, candidate.entry.startupWmClass}) {
        const auto plain = plainName(name);
        if (!plain.empty() && (vouched || std::find(own.begin(), own.end(), plain) != own.end())) {
          names.push_back(name);
        }
      }
      // A name of another program on $PATH is that program's: git, gh, systemd.
      std::erase_if(names, [&](const std::string& name) {
        const auto other = platform::findOnPath(fs_, locations_.searchPath, name);
        return other && (!candidate.found || platform::resolvedPath(fs_, *other) != platform::resolvedPath(fs_, *candidate.found));
      });
    }
    for (const auto& name : names) {
      mentions.insert(lowerCase(name));
      if (isPlainName(name) &&
          std::find(app.traceNames.begin(), app.traceNames.end(), name) == app.traceNames.end()) {
        app.traceNames.push_back(name);
      }
    }
    apps.push_back(std::move(app));
  }

  // A name two entries mention is neither's: its folders may be the other one's, also where they
  // write it in other letter cases ("Steam" and "steam").
  std::map<std::string, int> claims;
  for (const auto& names : mentioned) {
    for (const auto& name : names) ++claims[name];
  }
  for (auto& app : apps) {
    std::erase_if(app.traceNames, [&](const std::string& name) { return claims[lowerCase(name)] > 1; });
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
  if (const auto command = flatpakCommand(candidate.exec); command && isPlainName(*command)) {
    app.lastOpenedDate = lastUse(fs::path(deploy->location) / "files/bin" / *command);
  }
}

void DesktopAppCatalog::describeProgram(const Candidate& candidate, const std::vector<Candidate>& all,
                                        InstalledApp& app) const {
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
  // Only what is this application alone goes with it: the user's own file, run by no other
  // entry, and no interpreter that other launchers and scripts need.
  const bool alone = status->owner == env_.userId() && !candidate.shared &&
                     (app.kind == AppKind::appImage || (!isInterpreterName(candidate.program->filename().string()) &&
                                                        !isInterpreterName(candidate.found->filename().string())));
  if (app.kind != AppKind::system && inHome && alone) {
    // The file itself goes, not a link to it; or the folder that holds the application alone. An
    // AppImage is whole in its file: the folder it lies in is the user's, whatever it is called.
    app.url = *candidate.program;
    app.movable = true;
    app.sizeBytes = status->allocatedSize;
    if (auto folder = app.kind == AppKind::appImage ? std::nullopt : applicationFolder(candidate, all)) {
      app.sizeBytes = platform::allocatedTreeSize(fs_, *folder).bytes;
      app.url = std::move(*folder);
    }
  }
  app.architecture = readArchitecture(*candidate.program, *status);
}

std::optional<fs::path> DesktopAppCatalog::applicationFolder(const Candidate& candidate,
                                                             const std::vector<Candidate>& all) const {
  if (!mayMove_) return std::nullopt;
  // An application unpacked into a folder of its own keeps its program in FOLDER/bin or in FOLDER.
  const fs::path program = *candidate.program;
  fs::path folder = program.parent_path();
  if (folder.filename() == "bin") folder = folder.parent_path();
  const fs::path home = platform::resolvedPath(fs_, env_.homeDirectory());
  if (!platform::isStrictlyInside(folder, home)) return std::nullopt;
  // The launcher names the program where it lies. Through a link on the way (~/opt3/tool made a
  // link to ~/projects/tool) the folder is wherever the link leads: anything the user keeps that
  // is called as the program is.
  if (candidate.found->lexically_relative(platform::standardPath(env_.homeDirectory())) !=
      program.lexically_relative(home)) {
    return std::nullopt;
  }
  const auto status = fs_.status(folder, platform::FollowLinks::no);
  if (!status || status->type != platform::FileType::directory || status->owner != env_.userId()) return std::nullopt;
  // The folder is called as the application is: "editor" for ~/opt/editor/bin/editor,
  // "intellij-idea-ultimate" for IntelliJ IDEA Ultimate. ~/opt, ~/tools or ~/Applications, which
  // hold programs of several applications, are named after none of them.
  const auto name = plainName(folder.filename().string());
  const bool named = !name.empty() && (name == plainName(program.filename().string()) ||
                                       name == plainName(candidate.found->filename().string()) ||
                                       name == plainName(candidate.entry.name));
  if (!named) return std::nullopt;
  // Neither a folder of programs on $PATH, nor one that holds the folders the desktop keeps its
  // applications, settings and data in.
  const auto sameFolder = [&](const fs::path& other) {
    return platform::resolvedPath(fs_, other) == folder;
  };
  const auto holds = [&](const fs::path& other) {
    return platform::isSameOrInside(platform::resolvedPath(fs_, other), folder);
  };
  if (std::any_of(locations_.searchPath.begin(), locations_.searchPath.end(), sameFolder)) return std::nullopt;
  std::vector<fs::path> desktopFolders{locations_.userAutostart, locations_.userUnits, locations_.userDataUnits,
                                       locations_.userFlatpak, locations_.flatpakAppData};
  desktopFolders.insert(desktopFolders.end(), locations_.applicationFolders.begin(), locations_.applicationFolders.end());
  for (const auto& trace : locations_.traceFolders) desktopFolders.push_back(trace.folder);
  for (const auto& each : desktopFolders) {
    if (!each.empty() && holds(each)) return std::nullopt;
  }
  // No other entry's program lies in it: then it holds more than this application.
  for (const auto& other : all) {
    if (&other == &candidate) continue;
    for (const auto& path : {other.found, other.program}) {
      if (path && platform::isStrictlyInside(*path, folder)) return std::nullopt;
    }
  }
  if (!mayMove_(folder)) return std::nullopt;
  return folder;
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

AppArchitecture DesktopAppCatalog::readArchitecture(const fs::path& program,
                                                                  const platform::FileStatus& status) const {
  // Reading a program that is not the user's would make its access date, the only record of its
  // last use, today's for good: only the user's own programs are read, and their date put back.
  if (status.owner != env_.userId()) return AppArchitecture::unknown;
  const auto description = runner_.run({"/usr/bin/file", {"-b", program.string()}});
  (void)fs_.setAccessed(program, status.accessed);
  return description ? architectureOf(*description) : AppArchitecture::unknown;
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
