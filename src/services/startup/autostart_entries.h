#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "engine/common/desktop_locations.h"
#include "platform/freedesktop/desktop_entry.h"
#include "platform/environment.h"
#include "platform/file_system.h"
#include "platform/trash.h"
#include "services/startup/launch_item.h"

namespace morvantide::services {

// The XDG autostart entries of the session: the user's own, in ~/.config/autostart, and the
// system's, in $XDG_CONFIG_DIRS/autostart, where the user's entry of a name overrides the
// system's of that name. An entry is off when Hidden=true or X-GNOME-Autostart-enabled=false; one
// that its OnlyShowIn or NotShowIn keeps out of the current desktop does not start there and is
// not listed. The system's files are only ever read: everything written or moved is directly in
// the user's autostart folder as that folder really lies.
class AutostartEntries {
 public:
  using OnTrashed = OnLaunchItemTrashed;

  AutostartEntries(const platform::FileSystem& fs, const platform::Environment& env, platform::Trash& trash,
                   const engine::DesktopLocations& locations)
      : fs_(fs), env_(env), trash_(trash), locations_(locations) {}

  // One item per entry name, as the first folder that has it says, the user's before the system's.
  std::vector<LaunchItem> items() const;

  // Switches an entry on or off. The user's own entry is rewritten in place (Hidden, and
  // X-GNOME-Autostart-enabled where switching on), atomically, every other line kept. A system
  // entry is switched off by the user's entry of its name with Hidden=true (made, or the one
  // there switched in place), and on by moving that override to the Trash, or by one that
  // switches it on where the system's own file has it off. Done when the entry is now as asked;
  // an override moves only while it is the file listed (changed otherwise).
  LaunchItemSwitchOutcome setEnabled(const LaunchItem& item, bool enabled, const OnTrashed& onTrashed) const;

  // Moves the user's own entry to the Trash, only while it is the file listed; a system entry is
  // never removed, only switched off.
  LaunchItemRemoval remove(const LaunchItem& item, const OnTrashed& onTrashed) const;

  // Whether an entry starts: neither Hidden nor switched off for GNOME.
  static bool isOn(const platform::DesktopEntry& entry);
  // The entry's text switched on or off, every other line kept; none when it has no entry group.
  static std::optional<std::string> switched(const std::string& text, bool enabled);

 private:
  // The system's file of the item, re-checked: directly in one of the system's autostart folders.
  std::optional<std::filesystem::path> systemFileOf(const LaunchItem& item) const;
  // Whether `path` is an entry directly in the user's autostart folder, as it really lies.
  bool isUserEntryPath(const std::filesystem::path& path) const;
  // The user's autostart folder, opened as it really lies.
  Result<platform::FolderHandle> openUserFolder() const;
  bool switchInPlace(const std::filesystem::path& path, bool enabled) const;
  // Moves the user's entry at `path`, listed as `shown`, to the Trash.
  LaunchItemRemoval moveToTrash(const std::filesystem::path& path, const std::optional<platform::ShownEntry>& shown,
                                const std::string& label, const OnTrashed& onTrashed) const;

  const platform::FileSystem& fs_;
  const platform::Environment& env_;
  platform::Trash& trash_;
  const engine::DesktopLocations& locations_;
};

}  // namespace morvantide::services
