#pragma once

#include <cstddef>
#include <filesystem>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "core/uuid.h"
#include "platform/command_runner.h"
#include "platform/environment.h"
#include "platform/file_system.h"
#include "platform/trash.h"

namespace morvantide::services {

// Serves the Startup Manager and the smart scan's count of startup items: lists the user's own
// launch agents (the property lists in ~/Library/LaunchAgents), disables and enables one by
// renaming its file with an added ".disabled", and removes one to the Trash. Each change also
// asks launchctl to unload or load the agent; its answer, and its absence on this system, are
// ignored. Every call reads the folder afresh; the calls of one manager run one after another.
class LaunchItemManager {
 public:
  // One agent file as listed. Every listing gives every item a fresh id, and items compare by id
  // alone.
  struct LaunchItem {
    Uuid id = Uuid::random();
    // The file as it lies: NAME.plist when enabled, NAME.plist.disabled when disabled.
    std::filesystem::path url;
    // The property list's "Label" text, or the file name without ".plist" (and ".disabled").
    std::string label;
    bool isDisabled = false;

    LaunchItem(std::filesystem::path url, std::string label, bool isDisabled)
        : url(std::move(url)), label(std::move(label)), isDisabled(isDisabled) {}

    bool operator==(const LaunchItem& other) const { return id == other.id; }
  };

  // The extension a disabled agent's file gets, and the tool that loads and unloads agents.
  static constexpr std::string_view disabledExtension = ".disabled";
  static constexpr std::string_view launchctl = "/bin/launchctl";

  LaunchItemManager(const platform::FileSystem& fs, const platform::Environment& env,
                    const platform::CommandRunner& runner, platform::Trash& trash);

  // The files NAME.plist and NAME.plist.disabled in home/Library/LaunchAgents (hidden names left
  // out), sorted by label in the user's order (NameOrder; equal labels keep the listing order). A file that cannot
  // be read as a property list still lists, under its file name. Empty when the folder is missing
  // or cannot be listed.
  std::vector<LaunchItem> items();

  // Disabling unloads the agent, then renames NAME.plist to NAME.plist.disabled; enabling renames
  // it back, then loads it. A rename never replaces an existing file. True when the file ends up
  // under the wanted name (an item already in that state is only unloaded or loaded again); false
  // when the rename failed, after the unload when disabling, before any load when enabling.
  bool setDisabled(const LaunchItem& item, bool disabled);

  // Unloads the agent by its path as it lies and moves its file to the Trash; true when it was
  // moved. Nothing is deleted.
  bool remove(const LaunchItem& item);

 private:
  void runLaunchctl(std::string_view verb, const std::filesystem::path& plist) const;

  const platform::FileSystem& fs_;
  const platform::Environment& env_;
  const platform::CommandRunner& runner_;
  platform::Trash& trash_;
  std::mutex mutex_;
};

}  // namespace morvantide::services

template <>
struct std::hash<morvantide::services::LaunchItemManager::LaunchItem> {
  std::size_t operator()(const morvantide::services::LaunchItemManager::LaunchItem& item) const noexcept {
    return std::hash<morvantide::Uuid>{}(item.id);
  }
};
