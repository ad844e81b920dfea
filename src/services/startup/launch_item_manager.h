#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "core/uuid.h"
#include "engine/common/desktop_locations.h"
#include "engine/common/safety_policy.h"
#include "platform/command_runner.h"
#include "platform/environment.h"
#include "platform/file_system.h"
#include "platform/trash.h"
#include "services/startup/launch_item.h"

namespace morvantide::services {

class AutostartEntries;
class UserUnits;

// Serves the Startup Manager and the smart scan's count of startup items. On a Mac's layout it
// lists the user's own launch agents (the property lists in ~/Library/LaunchAgents), disables and
// enables one by renaming its file with an added ".disabled", and removes one to the Trash; each
// change also asks launchctl to unload or load the agent, whose answer, and absence on this
// system, are ignored. On a Linux desktop the items are the autostart entries of the user and of
// the system (AutostartEntries) and the user's systemd units (UserUnits). Whatever it moves to the
// Trash it reports to `onTrashed`, for the cleanup history. Every call reads afresh; the calls of
// one manager run one after another.
class LaunchItemManager {
 public:
  using ItemKind = LaunchItemKind;
  using LaunchItem = services::LaunchItem;
  using SwitchOutcome = LaunchItemSwitchOutcome;
  using OnTrashed = OnLaunchItemTrashed;

  // The extension a disabled agent's file gets, and the tool that loads and unloads agents.
  static constexpr std::string_view disabledExtension = ".disabled";
  static constexpr std::string_view launchctl = "/bin/launchctl";
  // The source named in the cleanup history for what the Startup Manager moves to the Trash.
  static constexpr std::string_view historySource = "Startup Manager";

  // A Mac's layout.
  LaunchItemManager(const platform::FileSystem& fs, const platform::Environment& env,
                    const platform::CommandRunner& runner, platform::Trash& trash, OnTrashed onTrashed = {});
  // The layout of `locations`.
  LaunchItemManager(engine::DesktopLocations locations, const platform::FileSystem& fs,
                    const platform::Environment& env, const platform::CommandRunner& runner, platform::Trash& trash,
                    OnTrashed onTrashed = {});
  ~LaunchItemManager();

  // A Mac's: the files NAME.plist and NAME.plist.disabled in home/Library/LaunchAgents (hidden names left
  // out), sorted by label in the user's order (NameOrder; equal labels keep the listing order). A file that cannot
  // be read as a property list still lists, under its file name. Empty when the folder is missing
  // or cannot be listed. A Linux desktop's: the autostart entries, then the units, together sorted
  // by label ignoring case.
  std::vector<LaunchItem> items();

  // Disabling unloads the agent, then renames NAME.plist to NAME.plist.disabled; enabling renames
  // it back, then loads it. Only an agent file directly in the agents folder, as that folder
  // really lies, is changed (neither unloaded nor renamed otherwise: false). A rename never replaces an existing file. True when the file ends up
  // under the wanted name (an item already in that state is only unloaded or loaded again); false
  // when the rename failed, after the unload when disabling, before any load when enabling.
  // An autostart entry or a unit is switched as AutostartEntries and UserUnits say.
  SwitchOutcome setDisabled(const LaunchItem& item, bool disabled);

  // Unloads the agent by its path as it lies and moves its file to the Trash, only while it is the
  // file listed (changed otherwise, and nothing moves); removed when it moved. Only an agent file
  // directly in the agents folder is touched; on Linux only an autostart entry of the user's (see
  // LaunchItem::isRemovable). Nothing is deleted.
  LaunchItemRemoval remove(const LaunchItem& item);

 private:
  std::vector<LaunchItem> agents();
  std::filesystem::path agentsFolder() const;
  // Whether the item is an agent file directly in the agents folder, as the folder really lies.
  bool mayChange(const LaunchItem& item) const;
  void runLaunchctl(std::string_view verb, const std::filesystem::path& plist) const;

  engine::DesktopLocations locations_;
  const platform::FileSystem& fs_;
  const platform::Environment& env_;
  const platform::CommandRunner& runner_;
  platform::Trash& trash_;
  OnTrashed onTrashed_;
  // The autostart entries and units of a Linux desktop; none on a Mac's layout.
  std::unique_ptr<AutostartEntries> autostart_;
  std::unique_ptr<UserUnits> units_;
  std::mutex mutex_;
};

}  // namespace morvantide::services
