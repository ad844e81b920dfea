#pragma once

#include <filesystem>

#include "platform/environment.h"
#include "platform/file_system.h"
#include "core/result.h"

namespace morvantide::platform {

// The user's Trash: the only place cleaning puts things.
class Trash {
 public:
  virtual ~Trash() = default;
  // Moves the entry (a file, a link as the link, or a folder with its contents) into the Trash
  // and returns where it went. `path` names the entry where it really lies (see physicalPath), as
  // the caller's gate judged it: its folder is opened without following a link, so a folder on
  // the way that is a link, or has become one since, fails the move (ELOOP or ENOTDIR), and so
  // does an entry that is no longer the one found there first (ESTALE). Nothing is ever
  // overwritten; on failure the entry stays where it was and nothing is left behind in the Trash.
  virtual Result<std::filesystem::path> moveToTrash(const std::filesystem::path& path) = 0;
  // Moves the entry a user was shown (see ShownEntry) into the Trash and returns where it went:
  // reached from its base folder down without following a link or entering a mount (ELOOP,
  // ENOTDIR or EXDEV otherwise), and only while it is still the entry shown (ESTALE, moving
  // nothing, when the name leads to another entry or to this one changed). The Trash notes where
  // it really lay. Nothing is ever overwritten; on failure nothing is left behind in the Trash.
  virtual Result<std::filesystem::path> moveToTrash(const ShownEntry& entry) = 0;
};

// The home Trash of the freedesktop.org Trash specification: $XDG_DATA_HOME/Trash.
inline std::filesystem::path homeTrashDirectory(const Environment& env) { return env.dataHome() / "Trash"; }

}  // namespace morvantide::platform
