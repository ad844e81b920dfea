#include "services/system/launch_item_manager.h"

#include <algorithm>

#include "core/text_order.h"
#include "platform/paths.h"
#include "services/system/property_list.h"

namespace morvantide::services {
namespace {

namespace fs = std::filesystem;

// NAME.plist or NAME.plist.disabled, not hidden: the names the listing gives.
bool isAgentFileName(const std::string& name) {
  if (platform::isHiddenName(name)) return false;
  fs::path base = name;
  if (base.extension() == LaunchItemManager::disabledExtension) base.replace_extension();
  return base.extension() == ".plist" && !base.stem().empty();
}

}  // namespace

LaunchItemManager::LaunchItemManager(const platform::FileSystem& fs, const platform::Environment& env,
                                     const platform::CommandRunner& runner, platform::Trash& trash)
    : fs_(fs), env_(env), runner_(runner), trash_(trash) {}

fs::path LaunchItemManager::agentsFolder() const {
  return platform::standardPath(env_.homeDirectory() / "Library" / "LaunchAgents");
}

bool LaunchItemManager::mayChange(const LaunchItem& item) const {
  return isAgentFileName(platform::lastComponent(item.url)) &&
         engine::SafetyPolicy::isEntryDirectlyIn(fs_, item.url, agentsFolder(), env_.homeDirectory());
}

std::vector<LaunchItemManager::LaunchItem> LaunchItemManager::items() {
  std::lock_guard lock(mutex_);
  const fs::path folder = agentsFolder();
  auto entries = fs_.list(folder);
  if (!entries) return {};
  std::vector<LaunchItem> items;
  for (const auto& entry : *entries) {
    if (platform::isHiddenName(entry.name)) continue;
    fs::path base = entry.name;
    const bool isDisabled = base.extension() == disabledExtension;
    if (isDisabled) base.replace_extension();
    if (base.extension() != ".plist") continue;
    const fs::path url = folder / entry.name;
    // The file is read as it lies, also under its ".disabled" name.
    std::optional<std::string> label;
    if (const auto plist = PropertyList::read(fs_, url)) label = plist->text("Label");
    items.emplace_back(url, label ? std::move(*label) : base.stem().string(), isDisabled);
  }
  std::stable_sort(items.begin(), items.end(),
                   [](const LaunchItem& a, const LaunchItem& b) { return caseInsensitiveLess(a.label, b.label); });
  return items;
}

bool LaunchItemManager::setDisabled(const LaunchItem& item, bool disabled) {
  std::lock_guard lock(mutex_);
  if (!mayChange(item)) return false;
  const fs::path from = platform::standardPath(item.url);
  // The state is the file's name, whatever the item says.
  fs::path target = from;
  if (from.extension() == disabledExtension) target.replace_extension();
  if (disabled) {
    target += disabledExtension;
    runLaunchctl("unload", item.url);
  }
  // A no-replace move: renaming onto a name that is taken fails and leaves both files as they are.
  if (from != target && !fs_.moveNoReplace(from, target)) return false;
  if (!disabled) runLaunchctl("load", target);
  return true;
}

std::optional<std::int64_t> LaunchItemManager::remove(const LaunchItem& item) {
  std::lock_guard lock(mutex_);
  if (!mayChange(item)) return std::nullopt;
  runLaunchctl("unload", item.url);
  const auto status = fs_.status(item.url, platform::FollowLinks::no);
  if (!status || !trash_.moveToTrash(item.url)) return std::nullopt;
  return status->allocatedSize;
}

void LaunchItemManager::runLaunchctl(std::string_view verb, const fs::path& plist) const {
  // Whatever launchctl answers, and whether it can be started at all, changes nothing here:
  // only the file decides the outcome.
  (void)runner_.run({fs::path(launchctl), {std::string(verb), plist.string()}},
                    platform::command_options::launchItems);
}

}  // namespace morvantide::services
