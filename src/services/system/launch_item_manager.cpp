#include "services/system/launch_item_manager.h"

#include <algorithm>

#include "core/text_order.h"
#include "platform/paths.h"
#include "services/system/property_list.h"

namespace morvantide::services {

namespace fs = std::filesystem;

LaunchItemManager::LaunchItemManager(const platform::FileSystem& fs, const platform::Environment& env,
                                     const platform::CommandRunner& runner, platform::Trash& trash)
    : fs_(fs), env_(env), runner_(runner), trash_(trash) {}

std::vector<LaunchItemManager::LaunchItem> LaunchItemManager::items() {
  std::lock_guard lock(mutex_);
  const fs::path folder = platform::standardPath(env_.homeDirectory() / "Library" / "LaunchAgents");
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
  std::stable_sort(items.begin(), items.end(), [order = NameOrder(env_.collationLocale())](
                                                   const LaunchItem& a, const LaunchItem& b) {
    return order(a.label, b.label);
  });
  return items;
}

bool LaunchItemManager::setDisabled(const LaunchItem& item, bool disabled) {
  std::lock_guard lock(mutex_);
  fs::path base = item.url;
  if (item.isDisabled) base.replace_extension();
  fs::path target = base;
  if (disabled) {
    target += disabledExtension;
    runLaunchctl("unload", item.url);
  }
  // A no-replace move: renaming onto a name that is taken fails and leaves both files as they are.
  if (item.url != target && !fs_.moveNoReplace(item.url, target)) return false;
  if (!disabled) runLaunchctl("load", target);
  return true;
}

bool LaunchItemManager::remove(const LaunchItem& item) {
  std::lock_guard lock(mutex_);
  runLaunchctl("unload", item.url);
  return trash_.moveToTrash(item.url).ok();
}

void LaunchItemManager::runLaunchctl(std::string_view verb, const fs::path& plist) const {
  // Whatever launchctl answers, and whether it can be started at all, changes nothing here:
  // only the file decides the outcome.
  (void)runner_.run({fs::path(launchctl), {std::string(verb), plist.string()}},
                    platform::command_options::launchItems);
}

}  // namespace morvantide::services
