#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/common/desktop_locations.h"
#include "platform/command_runner.h"
#include "platform/file_system.h"
#include "services/startup/launch_item.h"

namespace morvantide::services {

// The systemd units of the user's session manager that start something: the enabled services
// and timers, and the disabled ones of the user's own unit folder (so that one switched off
// stays in the list to be switched on again). Asked and switched through `systemctl --user`;
// their files are never written nor moved.
class UserUnits {
 public:
  UserUnits(const platform::FileSystem& fs, const platform::CommandRunner& runner,
            const engine::DesktopLocations& locations)
      : fs_(fs), runner_(runner), locations_(locations) {}

  // One item per unit, labelled with its name and described as its unit describes it (one
  // `systemctl --user show` for all of them, the unit's file where that says nothing of it), in
  // systemctl's order; none when systemctl cannot be asked.
  std::vector<LaunchItem> items() const;

  // `systemctl --user enable --now UNIT` or `disable --now`. Where that fails, systemctl is asked
  // whether the unit is enabled now: the link may have been made or removed while starting or
  // stopping it failed (no user manager answering), and the outcome says which part did not happen,
  // with the last line systemctl wrote that says what failed (not its pointer to the logs).
  LaunchItemSwitchOutcome setEnabled(const LaunchItem& item, bool enabled) const;

  // Whether `name` is the name of a service or timer unit that systemctl can take as one
  // argument: letters, digits and ":_.-\", not a template, not starting with "-".
  static bool isUnitName(std::string_view name);

 private:
  // Sets each unit's description: as systemctl gives it, or where systemctl gives none for a
  // unit (no user manager answers), as its file does.
  void describe(std::vector<LaunchItem>& items) const;
  // The Description= of the unit's file, the first of the unit folders that has one deciding;
  // none where there is no file, it cannot be read or it describes nothing.
  std::optional<std::string> unitDescription(const std::string& unit) const;

  const platform::FileSystem& fs_;
  const platform::CommandRunner& runner_;
  const engine::DesktopLocations& locations_;
};

}  // namespace morvantide::services
