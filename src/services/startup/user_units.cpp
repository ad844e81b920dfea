#include "services/startup/user_units.h"

#include <algorithm>
#include <string>

#include "core/utf8.h"

#include "services/parsers/software_tool_output.h"
#include "services/parsers/unit_file.h"

namespace morvantide::services {
namespace {

// A unit file is a few lines; anything larger is not read as one.
constexpr std::int64_t kUnitFileMaxBytes = 256 * 1024;

// `line` without the spaces and full stops at its end.
std::string_view withoutEnd(std::string_view line) {
  while (!line.empty() && (line.back() == ' ' || line.back() == '.')) line.remove_suffix(1);
  return line;
}

// A line that only points elsewhere: "See user logs and 'systemctl --user status x.service' for
// details", which systemctl writes after the line that says what failed.
bool isHint(std::string_view line) { return line.starts_with("See ") && line.ends_with(" for details"); }

// The last line a tool wrote that says what failed, without its end: systemctl's pointers to
// the logs are passed over. Empty when there is none or it is no text.
std::string failureLine(std::string_view output) {
  if (!isValidUtf8(output)) return {};
  std::string_view found;
  for (std::size_t start = 0; start < output.size();) {
    const auto end = std::min(output.find('\n', start), output.size());
    const auto line = withoutEnd(output.substr(start, end - start));
    if (!line.empty() && !isHint(line)) found = line;
    start = end + 1;
  }
  return std::string(found);
}

std::string_view firstWord(std::string_view text) {
  const auto end = text.find_first_of(" \t\n");
  return end == std::string_view::npos ? text : text.substr(0, end);
}

}  // namespace

bool UserUnits::isUnitName(std::string_view name) {
  if (!name.ends_with(".service") && !name.ends_with(".timer")) return false;
  const auto stem = name.substr(0, name.rfind('.'));
  if (stem.empty() || stem.front() == '-' || stem.back() == '@') return false;
  return std::all_of(name.begin(), name.end(), [](char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == ':' || c == '_' ||
           c == '.' || c == '-' || c == '\\' || c == '@';
  });
}

std::vector<LaunchItem> UserUnits::items() const {
  const auto output =
      runner_.run({locations_.systemctl,
                   {"--user", "list-unit-files", "--type=service,timer", "--state=enabled,disabled", "--no-legend",
                    "--no-pager"}});
  if (!output) return {};
  std::vector<LaunchItem> items;
  for (const auto& [unit, state] : software_tool_output::parseUnitFiles(*output)) {
    if (!isUnitName(unit) || (state != "enabled" && state != "disabled")) continue;
    // The user's own file of the unit, in the first folder that has one.
    auto file = locations_.userUnits / unit;
    bool own = fs_.status(file, platform::FollowLinks::no).ok();
    if (!own && !locations_.userDataUnits.empty()) {
      file = locations_.userDataUnits / unit;
      own = fs_.status(file, platform::FollowLinks::no).ok();
    }
    if (state == "disabled" && !own) continue;
    items.emplace_back(own ? file : std::filesystem::path(), unit, state == "disabled",
                       LaunchItemKind::userUnit);
  }
  describe(items);
  return items;
}

void UserUnits::describe(std::vector<LaunchItem>& items) const {
  if (items.empty()) return;
  platform::CommandLine show{locations_.systemctl, {"--user", "show", "--property=Id,Description", "--"}};
  for (const auto& item : items) show.arguments.push_back(item.label);
  // Without a user manager systemctl answers nothing here, and each unit's file is read instead.
  const auto output = runner_.run(show);
  const auto units = output ? software_tool_output::parseUnitDescriptions(*output)
                            : std::vector<software_tool_output::UnitDescription>{};
  for (std::size_t i = 0; i < items.size(); ++i) {
    auto& item = items[i];
    // The units come in the order they were named; an alias is shown under the unit it names.
    const auto unit =
        units.size() == items.size()
            ? units.begin() + static_cast<std::ptrdiff_t>(i)
            : std::find_if(units.begin(), units.end(), [&](const auto& each) { return each.id == item.label; });
    const auto description = unit != units.end() ? std::optional(unit->description) : unitDescription(item.label);
    // A unit without a description of its own is described by its name.
    if (description && *description != item.label) item.description = *description;
  }
}

std::optional<std::string> UserUnits::unitDescription(const std::string& unit) const {
  for (const auto& folder : locations_.unitFolders) {
    const auto file = folder / unit;
    if (!fs_.status(file, platform::FollowLinks::no).ok()) continue;
    // The first folder that has the unit holds its file, often as a link into the vendor's folder.
    const auto text = platform::readSmallFile(fs_, platform::resolvedPath(fs_, file), kUnitFileMaxBytes);
    if (!text || !isValidUtf8(*text)) return std::nullopt;
    const auto written = services::unitDescription(*text);
    if (!written) return std::nullopt;
    // What systemctl would show: the unit's own names put in for their specifiers.
    const std::string stem = unit.substr(0, unit.rfind('.'));
    const auto at = stem.find('@');
    const std::string instance = at == std::string::npos ? std::string() : stem.substr(at + 1);
    return withSpecifiers(*written, {{'n', unit}, {'N', stem}, {'p', stem.substr(0, at)}, {'i', instance}})
        .value_or(*written);
  }
  return std::nullopt;
}

LaunchItemSwitchOutcome UserUnits::setEnabled(const LaunchItem& item, bool enabled) const {
  if (item.kind != LaunchItemKind::userUnit || !isUnitName(item.label)) return {};
  // "--" ends the options: whatever the name, it is read as a unit.
  const auto outcome =
      runner_.execute({locations_.systemctl, {"--user", enabled ? "enable" : "disable", "--now", "--", item.label}},
                      platform::StandardError::mergeWithOutput);
  if (outcome && outcome->exitStatus == 0) return {true, {}};
  const std::string reason = outcome ? failureLine(outcome->output) : "systemctl could not be started";
  // The link is the state at the next login; whether it is there now tells which part failed.
  const auto state = runner_.run({locations_.systemctl, {"--user", "is-enabled", "--", item.label}});
  const bool linked = state && firstWord(*state) == "enabled";
  std::string unfinished;
  if (state && linked == enabled) {
    unfinished = enabled ? "It is on from the next login, but it could not be started now"
                         : "It is off from the next login, but it could not be stopped now";
  } else {
    unfinished = enabled ? "It could not be switched on" : "It could not be switched off";
  }
  if (!reason.empty()) unfinished += ": " + reason;
  return {false, unfinished + "."};
}

}  // namespace morvantide::services
