#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include "core/uuid.h"
#include "platform/file_system.h"

namespace morvantide::services {

// What starts a startup item.
enum class LaunchItemKind {
  launchAgent,  // a Mac's: a property list in ~/Library/LaunchAgents
  userEntry,    // an autostart entry of the user's own, in ~/.config/autostart
  systemEntry,  // an autostart entry of the system's, which the user's entry of its name overrides
  userUnit,     // a systemd unit of the user's session manager
};

// One startup item as listed. Every listing gives every item a fresh id, and items compare by id
// alone.
struct LaunchItem {
  Uuid id = Uuid::random();
  // The file as it lies: NAME.plist when enabled, NAME.plist.disabled when disabled. An
  // autostart entry's file that decides (a system entry's override where the user has one);
  // a unit's file in the user's folder, empty for one the system provides.
  std::filesystem::path url;
  // The property list's "Label" text, or the file name without ".plist" (and ".disabled"); an
  // entry's name in the user's language; a unit's name.
  std::string label;
  // What a unit's Description= line says it is ("Nightly backup"); empty where it says nothing
  // more than its name, and for every other kind.
  std::string description;
  bool isDisabled = false;
  LaunchItemKind kind = LaunchItemKind::launchAgent;
  // A system entry's own file.
  std::filesystem::path systemFile;
  // What the listing found at `url`, in the folder that holds it where that really lies: a move
  // to the Trash takes that very file or nothing. None for an item no listing found.
  std::optional<platform::ShownEntry> shown;

  LaunchItem(std::filesystem::path url, std::string label, bool isDisabled,
             LaunchItemKind kind = LaunchItemKind::launchAgent)
      : url(std::move(url)), label(std::move(label)), isDisabled(isDisabled), kind(kind) {}

  // Whether Remove may move it to the Trash: a launch agent or an autostart entry of the user's.
  // A system entry is only switched off; a unit's file is never moved.
  bool isRemovable() const { return kind == LaunchItemKind::launchAgent || kind == LaunchItemKind::userEntry; }

  bool operator==(const LaunchItem& other) const { return id == other.id; }
};

// How a switch ended: `done` when the item is now as asked in every part. Otherwise `unfinished`
// says, as the screen shows it, what did not happen ("It is off from the next login, but it could
// not be stopped now: ..."); empty where nothing more is known. The item's state is what a fresh
// listing reads, never what was asked.
struct LaunchItemSwitchOutcome {
  bool done = false;
  std::string unfinished;
  // The file the switch would have moved to the Trash changed since it was listed (replaced,
  // modified or gone): nothing moved.
  bool changed = false;

  explicit operator bool() const { return done; }
};

// How a removal ended: `removed` when the file is in the Trash; `changed` when it stayed because
// it changed since it was listed (replaced, modified or gone).
struct LaunchItemRemoval {
  bool removed = false;
  bool changed = false;

  explicit operator bool() const { return removed; }
};

// Told the label and the allocated size of each file moved to the Trash.
using OnLaunchItemTrashed = std::function<void(const std::string& label, std::int64_t bytes)>;

}  // namespace morvantide::services

template <>
struct std::hash<morvantide::services::LaunchItem> {
  std::size_t operator()(const morvantide::services::LaunchItem& item) const noexcept {
    return std::hash<morvantide::Uuid>{}(item.id);
  }
};
