#include "services/startup/autostart_entries.h"

#include <algorithm>
#include <cerrno>
#include <map>

#include "engine/common/safety_policy.h"
#include "platform/freedesktop/desktop_files.h"
#include "platform/paths.h"

namespace morvantide::services {
namespace {

namespace fs = std::filesystem;
using ItemKind = LaunchItemKind;

// The permissions of an entry this class makes: the user's alone, as of every file it writes.
constexpr std::uint32_t kNewEntryMode = 0600;

std::string stemOf(const std::string& name) { return name.substr(0, name.size() - std::string(".desktop").size()); }

}  // namespace

bool AutostartEntries::isOn(const platform::DesktopEntry& entry) {
  return !entry.hidden && entry.autostartEnabled != false;
}

std::optional<std::string> AutostartEntries::switched(const std::string& text, bool enabled) {
  auto result = platform::withDesktopEntryKey(text, "Hidden", enabled ? "false" : "true");
  // Switching on also undoes GNOME's own switch, which would otherwise keep the entry off.
  if (result && enabled) {
    const auto entry = platform::parseDesktopEntry(*result);
    if (entry && entry->autostartEnabled == false) {
      result = platform::withDesktopEntryKey(*result, "X-GNOME-Autostart-enabled", "true");
    }
  }
  return result;
}

std::vector<LaunchItem> AutostartEntries::items() const {
  const auto userFiles = platform::findDesktopFiles(fs_, {locations_.userAutostart}, false);
  const auto systemFiles = platform::findDesktopFiles(fs_, locations_.systemAutostart, false);
  std::map<std::string, fs::path> systemByName;
  for (const auto& file : systemFiles) systemByName.emplace(file.id, file.path);

  std::vector<LaunchItem> items;
  const auto read = [&](const fs::path& path) -> std::optional<platform::DesktopEntry> {
    const auto text = platform::readDesktopFile(fs_, path);
    if (!text) return std::nullopt;
    return platform::parseDesktopEntry(*text, locations_.localeKeys);
  };
  const auto add = [&](const std::string& name, const fs::path& path, const std::optional<fs::path>& systemFile) {
    // What the file is as listed, taken before it is read.
    auto shown = platform::listedEntry(fs_, path);
    const auto entry = read(path);
    // A user's override may be as short as "Hidden=true": its type and name are the system's.
    const auto system = systemFile ? read(*systemFile) : std::nullopt;
    if (!entry || (systemFile && !system)) return;
    const std::string& type = entry->type.empty() && system ? system->type : entry->type;
    if (type != "Application" || !platform::showsIn(*entry, locations_.currentDesktops) ||
        (system && !platform::showsIn(*system, locations_.currentDesktops))) {
      return;
    }
    std::string label = !entry->name.empty() ? entry->name : system ? system->name : std::string();
    if (label.empty()) label = stemOf(name);
    LaunchItem item(path, std::move(label), !isOn(*entry), systemFile ? ItemKind::systemEntry : ItemKind::userEntry);
    if (systemFile) item.systemFile = *systemFile;
    item.shown = std::move(shown);
    items.push_back(std::move(item));
  };
  for (const auto& file : userFiles) {
    const auto system = systemByName.find(file.id);
    add(file.id, file.path, system == systemByName.end() ? std::nullopt : std::optional(system->second));
  }
  for (const auto& file : systemFiles) {
    const bool overridden = std::any_of(userFiles.begin(), userFiles.end(),
                                        [&](const platform::DesktopFile& user) { return user.id == file.id; });
    if (!overridden) add(file.id, file.path, file.path);
  }
  return items;
}

bool AutostartEntries::isUserEntryPath(const fs::path& path) const {
  const std::string name = platform::lastComponent(path);
  return !platform::isHiddenName(name) && name.ends_with(".desktop") && name.size() > 8 &&
         engine::SafetyPolicy::isEntryDirectlyIn(fs_, path, locations_.userAutostart, env_.homeDirectory());
}

std::optional<fs::path> AutostartEntries::systemFileOf(const LaunchItem& item) const {
  const auto file = platform::standardPath(item.systemFile);
  const bool inSystemFolder = std::any_of(locations_.systemAutostart.begin(), locations_.systemAutostart.end(),
                                          [&](const fs::path& folder) {
                                            return file.parent_path() == platform::standardPath(folder);
                                          });
  if (!inSystemFolder || !platform::lastComponent(file).ends_with(".desktop")) return std::nullopt;
  return file;
}

Result<platform::FolderHandle> AutostartEntries::openUserFolder() const {
  // Opened where it really lies, with no link on the way: every later step happens in this very
  // folder, whatever its path comes to name meanwhile.
  return fs_.openFolder(platform::resolvedPath(fs_, locations_.userAutostart));
}

bool AutostartEntries::switchInPlace(const fs::path& path, bool enabled) const {
  if (!isUserEntryPath(path)) return false;
  const auto folder = openUserFolder();
  const std::string name = platform::lastComponent(path);
  const auto entry = folder ? fs_.statusIn(*folder, name) : Result<platform::FileStatus>(folder.error());
  if (!entry) return false;
  const auto text = platform::readDesktopFile(fs_, folder->path() / name);
  const auto next = text ? switched(*text, enabled) : std::nullopt;
  if (!next) return false;
  if (*next == *text) return true;
  // Readers see the old entry or the new one, never a mix, and it keeps the permissions the user
  // gave it; a link there becomes the user's own file, and what it led to stays as it was.
  const std::uint32_t mode = entry->type == platform::FileType::regular ? entry->mode : kNewEntryMode;
  return platform::writeFileAtomicallyIn(fs_, *folder, name, *next, mode).ok();
}

LaunchItemRemoval AutostartEntries::moveToTrash(const fs::path& path, const std::optional<platform::ShownEntry>& shown,
                                                const std::string& label, const OnTrashed& onTrashed) const {
  if (!shown || !isUserEntryPath(path)) return {};
  // The name now leads elsewhere than where the listing found the file.
  if (platform::physicalPath(fs_, path) != platform::standardPath(shown->path())) return {false, true};
  const auto status = fs_.status(shown->path(), platform::FollowLinks::no);
  // The very file listed, or nothing.
  const auto moved = trash_.moveToTrash(*shown);
  if (!moved) return {false, platform::isChangedSinceShown(moved.error())};
  if (onTrashed) onTrashed(label, status ? status->allocatedSize : 0);
  return {true, false};
}

LaunchItemSwitchOutcome AutostartEntries::setEnabled(const LaunchItem& item, bool enabled,
                                                     const OnTrashed& onTrashed) const {
  if (item.kind == ItemKind::userEntry) return {switchInPlace(item.url, enabled), {}};
  if (item.kind != ItemKind::systemEntry) return {};
  const auto systemFile = systemFileOf(item);
  const auto systemText = systemFile ? platform::readDesktopFile(fs_, *systemFile) : std::nullopt;
  const auto systemEntry = systemText ? platform::parseDesktopEntry(*systemText) : std::nullopt;
  if (!systemEntry) return {};
  // The override is the user's entry of the system entry's name, wherever the item says it is.
  const fs::path override = platform::standardPath(locations_.userAutostart / systemFile->filename());
  if (fs_.status(override, platform::FollowLinks::no)) {
    if (enabled && isOn(*systemEntry)) {
      // It goes only as the file the listing showed for the item.
      const auto moved = moveToTrash(override, item.shown, item.label, onTrashed);
      return {moved.removed, {}, moved.changed};
    }
    return {switchInPlace(override, enabled), {}};
  }
  if (enabled == isOn(*systemEntry)) return {true, {}};
  const auto text = switched(*systemText, enabled);
  if (!text || !fs_.createDirectories(locations_.userAutostart) || !isUserEntryPath(override)) return {};
  const auto folder = openUserFolder();
  // Whole or not at all, even when the process is killed half-way, and never over an entry that
  // appeared meanwhile.
  const bool made =
      folder && platform::createFileAtomicallyIn(fs_, *folder, platform::lastComponent(override), *text, kNewEntryMode).ok();
  return {made, {}};
}

LaunchItemRemoval AutostartEntries::remove(const LaunchItem& item, const OnTrashed& onTrashed) const {
  if (item.kind != ItemKind::userEntry) return {};
  // An entry that overrides a system entry stands for that one, which is only switched off.
  const auto name = platform::standardPath(item.url).filename();
  const bool overrides = std::any_of(locations_.systemAutostart.begin(), locations_.systemAutostart.end(),
                                     [&](const fs::path& folder) {
                                       return fs_.status(folder / name, platform::FollowLinks::no).ok();
                                     });
  if (overrides) return {};
  return moveToTrash(item.url, item.shown, item.label, onTrashed);
}

}  // namespace morvantide::services
