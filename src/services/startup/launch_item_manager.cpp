/*
 * Lists, switches and removes startup items, choosing the way by layout. With a Linux desktop
 * layout the constructor creates the autostart and unit helpers, and each public call hands its
 * work to them. Otherwise the calls work on the property lists in home/Library/LaunchAgents, and
 * every change to one must first pass mayChange. Each public call holds the mutex, so the calls of
 * one manager run one after another. launchctl is asked to load or unload an agent, but only the
 * rename or the move to the Trash decides the outcome.
 */
#include "services/startup/launch_item_manager.h"

#include <algorithm>
#include <cerrno>

#include "core/text_order.h"
#include "platform/paths.h"
#include "services/startup/autostart_entries.h"
#include "services/parsers/property_list.h"
#include "services/startup/user_units.h"

namespace morvantide::services {
namespace {

namespace fs = std::filesystem;

// NAME.plist or NAME.plist.disabled, not hidden: the names the listing gives.
bool isAgentFileName(const std::string& name) {
  if (platform::isHiddenName(name)) return false;
  fs::path base = name;
  // For example "a.plist.disabled" becomes "a.plist" and passes, while "a.txt.disabled" becomes
  // "a.txt" and fails.
  if (base.extension() == LaunchItemManager::disabledExtension) base.replace_extension();
  return base.extension() == ".plist" && !base.stem().empty();
}

}  // namespace

LaunchItemManager::LaunchItemManager(const platform::FileSystem& fs, const platform::Environment& env,
                                     const platform::CommandRunner& runner, platform::Trash& trash,
                                     OnTrashed onTrashed)
    : locations_(engine::DesktopLocations::macOS(engine::SafetyPolicy::applicationsFolder, "/Library")),
      fs_(fs),
      env_(env),
      runner_(runner),
      trash_(trash),
      onTrashed_(std::move(onTrashed)) {}

LaunchItemManager::LaunchItemManager(engine::DesktopLocations locations, const platform::FileSystem& fs,
                                     const platform::Environment& env, const platform::CommandRunner& runner,
                                     platform::Trash& trash, OnTrashed onTrashed)
    : locations_(std::move(locations)),
      fs_(fs),
      env_(env),
      runner_(runner),
      trash_(trash),
      onTrashed_(std::move(onTrashed)) {
  // Any other layout leaves autostart_ null, and every public call tests that pointer to choose
  // the Mac's way.
  if (locations_.layout == engine::DesktopLocations::Layout::linuxDesktop) {
    autostart_ = std::make_unique<AutostartEntries>(fs_, env_, trash_, locations_);
    units_ = std::make_unique<UserUnits>(fs_, runner_, locations_);
  }
}

LaunchItemManager::~LaunchItemManager() = default;

fs::path LaunchItemManager::agentsFolder() const {
  return platform::standardPath(env_.homeDirectory() / "Library" / "LaunchAgents");
}

bool LaunchItemManager::mayChange(const LaunchItem& item) const {
  // Both tests must pass: the name test alone would let a path outside the folder through, and the
  // place test alone would accept any file.
  return isAgentFileName(platform::lastComponent(item.url)) &&
         engine::SafetyPolicy::isEntryDirectlyIn(fs_, item.url, agentsFolder(), env_.homeDirectory());
}

std::vector<LaunchItemManager::LaunchItem> LaunchItemManager::items() {
  std::lock_guard lock(mutex_);
  std::vector<LaunchItem> items;
  if (autostart_) {
    items = autostart_->items();
    auto units = units_->items();
    items.insert(items.end(), std::make_move_iterator(units.begin()), std::make_move_iterator(units.end()));
  } else {
    items = agents();
  }
  // The order object is built once from the collation locale and captured. stable_sort keeps the
  // listing order for equal labels.
  std::stable_sort(items.begin(), items.end(), [order = NameOrder(env_.collationLocale())](
                                                   const LaunchItem& a, const LaunchItem& b) {
    return order(a.label, b.label);
  });
  return items;
}

std::vector<LaunchItemManager::LaunchItem> LaunchItemManager::agents() {
  const fs::path folder = agentsFolder();
  auto entries = fs_.list(folder);
  // A folder that is missing or cannot be listed gives no items rather than an error.
  if (!entries) return {};
  std::vector<LaunchItem> items;
  for (const auto& entry : *entries) {
    if (platform::isHiddenName(entry.name)) continue;
    fs::path base = entry.name;
    // For example "x.plist.disabled" is disabled with base "x.plist" and stem "x"; "x.txt" is
    // skipped just below.
    const bool isDisabled = base.extension() == disabledExtension;
    if (isDisabled) base.replace_extension();
    if (base.extension() != ".plist") continue;
    const fs::path url = folder / entry.name;
    // What the file is as listed, taken before it is read.
    auto shown = platform::listedEntry(fs_, url);
    // The file is read as it lies, also under its ".disabled" name.
    std::optional<std::string> label;
    if (const auto plist = PropertyList::read(fs_, url)) label = plist->text("Label");
    // The stem is the label when the file cannot be read or has no Label; `shown` is set
    // afterwards because the constructor does not take it.
    items.emplace_back(url, label ? std::move(*label) : base.stem().string(), isDisabled).shown = std::move(shown);
  }
  return items;
}

LaunchItemManager::SwitchOutcome LaunchItemManager::setDisabled(const LaunchItem& item, bool disabled) {
  std::lock_guard lock(mutex_);
  if (autostart_) {
    if (item.kind == ItemKind::userUnit) return units_->setEnabled(item, !disabled);
    return autostart_->setEnabled(item, !disabled, onTrashed_);
  }
  // An empty outcome means not done and no message.
  if (item.kind != ItemKind::launchAgent || !mayChange(item)) return {};
  const fs::path from = platform::standardPath(item.url);
  // The state is the file's name, whatever the item says.
  fs::path target = from;
  // The target is built from the name without ".disabled". Disabling "a.plist.disabled" again
  // gives the same name, so nothing moves and the agent is only unloaded.
  if (from.extension() == disabledExtension) target.replace_extension();
  if (disabled) {
    target += disabledExtension;
    // The unload runs before the rename, under the name as listed.
    runLaunchctl("unload", item.url);
  }
  // A no-replace move: renaming onto a name that is taken fails and leaves both files as they are.
  if (from != target && !fs_.moveNoReplace(from, target)) return {};
  // The load uses the new name and is skipped when the rename failed.
  if (!disabled) runLaunchctl("load", target);
  return {true, {}};
}

LaunchItemRemoval LaunchItemManager::remove(const LaunchItem& item) {
  std::lock_guard lock(mutex_);
  if (autostart_) return autostart_->remove(item, onTrashed_);
  if (item.kind != ItemKind::launchAgent || !item.shown || !mayChange(item)) return {};
  // The name now leads elsewhere than where the listing found the file.
  if (platform::physicalPath(fs_, item.url) != platform::standardPath(item.shown->path())) return {false, true};
  // Neither unloaded nor moved unless it is the very file listed.
  const auto reached = platform::reachShownEntry(fs_, *item.shown);
  // `changed` is set only when the error says the file changed since it was listed; other failures
  // report neither removed nor changed.
  if (!reached) return {false, platform::isChangedSinceShown(reached.error())};
  runLaunchctl("unload", item.url);
  const auto moved = trash_.moveToTrash(*item.shown);
  if (!moved) return {false, platform::isChangedSinceShown(moved.error())};
  // The size reported is the one found when the file was reached, before the move.
  if (onTrashed_) onTrashed_(item.label, reached->status.allocatedSize);
  return {true, false};
}

void LaunchItemManager::runLaunchctl(std::string_view verb, const fs::path& plist) const {
  // Whatever launchctl answers, and whether it can be started at all, changes nothing here:
  // only the file decides the outcome.
  (void)runner_.run({fs::path(launchctl), {std::string(verb), plist.string()}},
                    platform::command_options::launchItems);
}

}  // namespace morvantide::services
