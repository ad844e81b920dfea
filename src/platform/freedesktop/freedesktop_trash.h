#pragma once

#include <ctime>
#include <filesystem>
#include <string>

#include "core/result.h"
#include "platform/environment.h"
#include "platform/file_system.h"
#include "platform/freedesktop/mount_table.h"
#include "platform/freedesktop/trash_folders.h"
#include "platform/freedesktop/trash_move_journal.h"
#include "platform/trash.h"

namespace morvantide::platform {

// The Trashes of the freedesktop.org Trash specification: an entry goes to the home Trash when
// it lies on the home Trash's file system, else to the Trash at the top of its own file system
// (see TrashFolders), by a rename, so nothing is ever copied. `files/` holds the entries,
// `info/NAME.trashinfo` says where each came from (an absolute path in the home Trash, one
// relative to the top folder elsewhere) and when (local time). The info file is made first with
// O_EXCL and removed again if the move fails; a taken name gets the next free one ("name.2",
// "name.3", ...). Each move is noted in a journal of ours while it runs, so that what a killed
// run leaves behind can be told from what another program is writing.
class FreedesktopTrash final : public Trash {
 public:
  FreedesktopTrash(const FileSystem& fs, const Environment& env,
                   std::filesystem::path mountInfo = std::filesystem::path(kMountInfoFile));
  Result<std::filesystem::path> moveToTrash(const std::filesystem::path& path) override;

  // Removes the info files whose entries never moved because a run of ours ended mid-move
  // (TrashMoveJournal::removeUnfinishedMoves); for the start of a run. Returns how many.
  int removeUnfinishedMoves() const;

  // The contents of an info file for an item from `originalPath` deleted at `deletedAt`.
  static std::string infoFileContents(const std::filesystem::path& originalPath, const std::tm& deletedAt);

 private:
  const FileSystem& fs_;
  const Environment& env_;
  TrashFolders folders_;
  TrashMoveJournal journal_;
};

}  // namespace morvantide::platform
