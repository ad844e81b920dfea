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
  // What starts an item.
  enum class ItemKind {
    launchAgent,  // a Mac's: a property list in ~/Library/LaunchAgents
    userEntry,    // an autostart entry of the user's own, in ~/.config/autostart
    systemEntry,  // an autostart entry of the system's, which the user's entry of its name overrides
    userUnit,     // a systemd unit of the user's session manager
  };

  // One item as listed. Every listing gives every item a fresh id, and items compare by id alone.
  struct LaunchItem {
    Uuid id = Uuid::random();
    // The file as it lies: NAME.plist when enabled, NAME.plist.disabled when disabled. An
    // autostart entry's file that decides (a system entry's override where the user has one);
    // a unit's file in the user's folder, empty for one the system provides.
    std::filesystem::path url;
    // The property list's "Label" text, or the file name without ".plist" (and ".disabled"); an
    // entry's name in the user's language; a unit's name.
    std::string label;
    bool isDisabled = false;
    ItemKind kind = ItemKind::launchAgent;
    // A system entry's own file.
    std::filesystem::path systemFile;

    LaunchItem(std::filesystem::path url, std::string label, bool isDisabled, ItemKind kind = ItemKind::launchAgent)
        : url(std::move(url)), label(std::move(label)), isDisabled(isDisabled), kind(kind) {}

    // Whether Remove may move it to the Trash: a launch agent or an autostart entry of the user's.
    // A system entry is only switched off; a unit's file is never moved.
    bool isRemovable() const { return kind == ItemKind::launchAgent || kind == ItemKind::userEntry; }

    bool operator==(const LaunchItem& other) const { return id == other.id; }
  };

  // How a switch ended: `done` when the item is now as asked in every part. Otherwise
  // `unfinished` says, as the screen shows it, what did not happen ("It is off from the next
  // login, but it could not be stopped now: ..."); empty where nothing more is known. The item's
  // state is what a fresh listing reads, never what was asked.
  struct SwitchOutcome {
    bool done = false;
    std::string unfinished;

    explicit operator bool() const { return done; }
  };

  // Told the label and the allocated size of each file moved to the Trash.
  using OnTrashed = std::function<void(const std::string& label, std::int64_t bytes)>;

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

  // Unloads the agent by its path as it lies and moves its file to the Trash; true when it moved.
  // Only an agent file directly in the agents folder is touched; on Linux only an autostart entry
  // of the user's (see LaunchItem::isRemovable). Nothing is deleted.
  bool remove(const LaunchItem& item);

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

template <>
struct std::hash<morvantide::services::LaunchItemManager::LaunchItem> {
  std::size_t operator()(const morvantide::services::LaunchItemManager::LaunchItem& item) const noexcept {
    return std::hash<morvantide::Uuid>{}(item.id);
  }
};
