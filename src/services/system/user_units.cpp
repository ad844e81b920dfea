/*
 * Lists the user's systemd services and timers that systemctl --user reports as enabled or
 * disabled. It switches one with systemctl enable or disable --now. Both refuse any name that
 * isUnitName rejects.
 */
#include "services/system/user_units.h"

#include <algorithm>

#include "services/system/software_tool_output.h"

namespace morvantide::services {

bool UserUnits::isUnitName(std::string_view name) {
  if (!name.ends_with(".service") && !name.ends_with(".timer")) return false;
  const auto stem = name.substr(0, name.rfind('.'));
  // These names are refused: an empty stem, a stem starting with "-", a stem ending in "@" (as in
  // "foo@.service"), and any name with a character outside letters, digits and ":_.-\@".
  if (stem.empty() || stem.front() == '-' || stem.back() == '@') return false;
  return std::all_of(name.begin(), name.end(), [](char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == ':' || c == '_' ||
           c == '.' || c == '-' || c == '\\' || c == '@';
  });
}

std::vector<UserUnits::LaunchItem> UserUnits::items() const {
  const auto output =
      runner_.run({locations_.systemctl,
                   {"--user", "list-unit-files", "--type=service,timer", "--state=enabled,disabled", "--no-legend",
                    "--no-pager"}});
  if (!output) return {};
  std::vector<LaunchItem> items;
  for (const auto& [unit, state] : software_tool_output::parseUnitFiles(*output)) {
    if (!isUnitName(unit) || (state != "enabled" && state != "disabled")) continue;
    const auto file = locations_.userUnits / unit;
    const bool own = fs_.status(file, platform::FollowLinks::no).ok();
    // A disabled unit with no file in the user's folder is left out. An enabled unit without such
    // a file is listed with an empty url, marking it as the system's.
    if (state == "disabled" && !own) continue;
    items.emplace_back(own ? file : std::filesystem::path(), unit, state == "disabled",
                       LaunchItemManager::ItemKind::userUnit);
  }
  return items;
}

bool UserUnits::setEnabled(const LaunchItem& item, bool enabled) const {
  if (item.kind != LaunchItemManager::ItemKind::userUnit || !isUnitName(item.label)) return false;
  // "--" ends the options: whatever the name, it is read as a unit.
  return runner_.runForSuccess(
      {locations_.systemctl, {"--user", enabled ? "enable" : "disable", "--now", "--", item.label}});
}

}  // namespace morvantide::services
