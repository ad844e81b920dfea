#pragma once

#include <cstdint>
#include <ctime>
#include <filesystem>
#include <optional>
#include <span>
#include <stop_token>
#include <string>
#include <vector>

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
// relative to the top folder elsewhere) and when (local time). The info file is made first,
// written whole before it takes its name (linked in, or moved in from a hidden name where the
// file system cannot link), which fails when the name is taken, and removed again if the move
// fails; a taken name gets the next free one ("name.2", "name.3", ...). Each move is noted in a
// journal of ours while it runs, so that what a killed run leaves behind can be told from what
// another program is writing.
//
// Entries move in groups: the group's info files are written, then flushed to the disk together,
// then the entries are moved, then files/ is flushed once. A kill at any moment leaves at most
// info files whose entries never moved, which the journal's tidy-up takes away; never an entry
// without its info file. A single entry's info file is flushed by itself.
class FreedesktopTrash final : public Trash {
 public:
  FreedesktopTrash(const FileSystem& fs, const Environment& env,
                   std::filesystem::path mountInfo = std::filesystem::path(kMountInfoFile));
  Result<std::filesystem::path> moveToTrash(const std::filesystem::path& path) override;
  Result<std::filesystem::path> moveToTrash(const ShownEntry& entry) override;
  void moveEachToTrash(std::span<const ShownEntry> entries, const MovedCallback& told,
                       std::stop_token stop = {}) override;

  // Removes the info files whose entries never moved because a run of ours ended mid-move, in
  // the Trashes it may use (TrashMoveJournal::removeUnfinishedMoves); for the start of a run.
  // Returns how many.
  int removeUnfinishedMoves(const TrashMoveJournal::UnreadNote& unread = {}) const;

  // The name an entry called `name` gets in the Trash at the `attempt`th try ("name", "name.2",
  // ...): shortened where its info file's name would be longer than a name may be, keeping its
  // extension and never cutting a UTF-8 character in two. Its info file keeps the whole name.
  static std::string trashName(std::string_view name, int attempt);

  // The contents of an info file for an item from `originalPath` deleted at `deletedAt`.
  static std::string infoFileContents(const std::filesystem::path& originalPath, const std::tm& deletedAt);

 private:
  class InOrder;
  struct Pending;
  struct OpenTrashes;

  // Moves a group of entries, none of which lies in another, and tells `told` of each in order
  // (by its place in the group) as soon as it is known.
  void moveGroup(std::span<const ShownEntry> entries, OpenTrashes& trashes, const MovedCallback& told,
                 std::stop_token stop) const;
  // Writes the info files of `group`, flushes them, moves the entries and flushes files/, telling
  // `results` of each; returns those whose name another mover took meanwhile, to go again.
  std::vector<Pending> moveTogether(std::vector<Pending> group, InOrder& results, std::stop_token stop) const;
  // The open Trash for an entry at `source` whose status is `entry`, opened at its first use: the
  // home Trash serves the mount it lies on, any other Trash the mount it tops.
  Result<OpenTrash*> trashFor(OpenTrashes& trashes, const std::filesystem::path& source, const FileStatus& entry) const;

  const FileSystem& fs_;
  const Environment& env_;
  TrashFolders folders_;
  TrashMoveJournal journal_;
};

}  // namespace morvantide::platform
