#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "platform/environment.h"
#include "platform/file_system.h"
#include "platform/freedesktop/trash_folders.h"

namespace morvantide::platform {

// A note of our moves into a Trash while they are under way, one small file for the moves made
// together in a folder of our own. A move writes the entry's info file first and moves the entry
// second, so a run killed between the two leaves an info file whose entry never moved, and only
// the note tells such a leftover of ours from an info file another program is writing right now:
// the cleanup touches only info files a note names, in the user's own Trashes, exactly as the
// note wrote them.
//
// Movers hold a shared lock on the folder while their note exists; the cleanup runs only under
// an exclusive one, that is when no mover in any process is at work, so every note it finds is
// one whose run ended. Notes are not flushed to the disk: a killed process leaves them in the
// page cache, and after a power cut the move itself may be undone too.
class TrashMoveJournal {
 public:
  // One move a note names: the info file about to be written with `contents` for the entry now
  // at `original`.
  struct Move {
    std::filesystem::path infoFile;
    std::filesystem::path original;
    std::string contents;
  };

  // Moves noted as under way; dropping it ends the note.
  class Note {
   public:
    Note(const FileSystem& fs, FileLock lock, std::filesystem::path file);
    Note(Note&& other) noexcept;
    Note& operator=(Note&&) = delete;
    Note(const Note&) = delete;
    Note& operator=(const Note&) = delete;
    ~Note();

   private:
    const FileSystem& fs_;
    FileLock lock_;
    std::filesystem::path file_;
  };

  // The folder the notes live in: $XDG_DATA_HOME/morvantide/trash-moves.
  static std::filesystem::path folderFor(const Environment& env);

  TrashMoveJournal(const FileSystem& fs, std::filesystem::path folder);

  // Notes that `moves` are about to be made, in one note, and waits while a cleanup runs. None
  // when no note can be written: the moves go on without one, and a kill would then leave their
  // info files behind as it always did.
  std::optional<Note> begin(std::span<const Move> moves) const;

  // Told of a note that cannot be read, and why; the note stays for a later start.
  using UnreadNote = std::function<void(const std::filesystem::path& note, const Error& why)>;

  // Removes the info files that runs killed mid-move left behind: each one a note names that lies
  // in the info/ of one of `trashes` (reached from that Trash without following a link), is the
  // user's, holds exactly what the note says was written, and whose entry is not in its Trash's
  // files/, whether its original is still in place or has gone since. Whatever else a note names
  // is left alone. A note stays, naming only those, while some of its info files cannot be
  // settled now (their Trash is out of reach, a read or a removal fails); the others go. A note
  // that cannot be read stays whole and is told of through `unread`. Does nothing while a mover
  // in any process is at work. Returns how many info files it removed.
  int removeUnfinishedMoves(const TrashFolders& trashes, const UnreadNote& unread = {}) const;

 private:
  const FileSystem& fs_;
  std::filesystem::path folder_;
};

}  // namespace morvantide::platform
