#pragma once

#include <cstddef>
#include <filesystem>
#include <functional>
#include <span>
#include <stop_token>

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

  // Told what became of the `index`th entry of a batch: where it went in the Trash, or why it
  // stayed where it was.
  using MovedCallback = std::function<void(std::size_t index, const Result<std::filesystem::path>& moved)>;
  // Moves each of `entries` into the Trash as moveToTrash(const ShownEntry&) does, and tells
  // `told` of each, in order, on the calling thread, right after its move. A Trash may move them in
  // groups, so that their info files and their moves reach the disk together rather than one flush
  // each; at no moment, a kill or a power cut included, is an entry in the Trash without its info
  // file. An entry that lies in an earlier one is moved after it, as one by one (it went along:
  // ENOENT). Once `stop` is requested, no further entry moves: each is told ECANCELED.
  virtual void moveEachToTrash(std::span<const ShownEntry> entries, const MovedCallback& told,
                               std::stop_token stop = {}) {
    for (std::size_t index = 0; index < entries.size(); ++index) {
      told(index, stop.stop_requested() ? Result<std::filesystem::path>(systemError(ECANCELED, "stopped"))
                                        : moveToTrash(entries[index]));
    }
  }
};

// The home Trash of the freedesktop.org Trash specification: $XDG_DATA_HOME/Trash.
inline std::filesystem::path homeTrashDirectory(const Environment& env) { return env.dataHome() / "Trash"; }

// True when the entry whose status is `entry` lies on the disk of the home Trash but on a second
// mount of it (see isOnSecondMount): the home Trash cannot take it, and it goes to the Trash at
// that mount's top.
inline bool isOnSecondMount(const FileSystem& fs, const Environment& env, const FileStatus& entry) {
  const auto home = nearestExistingStatus(fs, homeTrashDirectory(env));
  return home && isOnSecondMount(entry, *home);
}

}  // namespace morvantide::platform
