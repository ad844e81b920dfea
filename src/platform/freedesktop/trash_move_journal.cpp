#include "platform/freedesktop/trash_move_journal.h"

#include <string>
#include <utility>
#include <vector>

#include "core/uuid.h"
#include "platform/freedesktop/trash_info.h"

namespace morvantide::platform {
namespace {

// A note names a group of moves: two paths and an info file's few lines each.
constexpr std::int64_t kMaxNoteBytes = 16 * 1024 * 1024;
constexpr std::string_view kInfoSuffix = ".trashinfo";

// A note's moves, three lines each: the info file, the entry's original place and what the info
// file holds, each percent-encoded.
std::string noteText(std::span<const TrashMoveJournal::Move> moves) {
  std::string text;
  for (const auto& move : moves) {
    text += percentEncoded(move.infoFile.string()) + "\n" + percentEncoded(move.original.string()) + "\n" +
            percentEncoded(move.contents) + "\n";
  }
  return text;
}

// Writes a note of `moves` under a new name in `folder` and returns where. A name is random, and
// a process forked from one that has drawn names draws the same ones again: a name taken is
// passed over.
Result<std::filesystem::path> writeNote(const FileSystem& fs, const std::filesystem::path& folder,
                                        std::span<const TrashMoveJournal::Move> moves) {
  constexpr int kMaxNameAttempts = 8;
  const auto text = noteText(moves);
  for (int attempt = 1;; ++attempt) {
    auto file = folder / Uuid::random().toString();
    const auto written = fs.createFileExclusive(file, text, 0600, Durability::pageCache);
    if (written) return file;
    if (written.error().code != EEXIST || attempt == kMaxNameAttempts) return written.error();
  }
}

// A path written in a note; none unless it decodes to an absolute path without a NUL.
std::optional<std::filesystem::path> notedPath(std::string_view encoded) {
  auto path = percentDecoded(encoded);
  if (!path || path->find('\0') != std::string::npos || path->empty() || path->front() != '/') return std::nullopt;
  return std::filesystem::path(*path);
}

// The moves a note names, up to the first that cannot be read (a note cut short names none past it).
std::vector<TrashMoveJournal::Move> parseNote(std::string_view text) {
  std::vector<TrashMoveJournal::Move> moves;
  const auto line = [&text]() -> std::optional<std::string_view> {
    const auto end = text.find('\n');
    if (end == std::string_view::npos) return std::nullopt;
    const auto taken = text.substr(0, end);
    text.remove_prefix(end + 1);
    return taken;
  };
  for (;;) {
    const auto info = line();
    const auto original = line();
    const auto contents = line();
    if (!info || !original || !contents) return moves;
    auto infoFile = notedPath(*info);
    auto originalPath = notedPath(*original);
    auto decoded = percentDecoded(*contents);
    if (!infoFile || !originalPath || !decoded) return moves;
    moves.push_back({std::move(*infoFile), std::move(*originalPath), std::move(*decoded)});
  }
}

// What the cleanup made of the info file of one noted move.
enum class Tidied {
  // Removed: it described an entry that never reached files/.
  removed,
  // Nothing left to do: the entry moved, or the info file is gone or is not the one noted.
  settled,
  // Not to be told now (its Trash is out of reach, a read or a removal failed): the next start
  // looks again.
  open,
};

// Removes the info file of a noted move whose entry is not in its Trash's files/ when it holds
// what the note says was written, or the start of it. Whether the original is still in place
// (the kill came before its move) or gone as well (its application removed it since, as caches'
// do), nothing in the Trash answers to the info file any more.
Tidied tidy(const FileSystem& fs, const TrashMoveJournal::Move& move) {
  // Only the info file of a Trash: NAME.trashinfo in info/, beside the files/ its entry goes to.
  const std::string infoName = move.infoFile.filename().string();
  const auto infoFolder = move.infoFile.parent_path();
  if (infoName.size() <= kInfoSuffix.size() || !infoName.ends_with(kInfoSuffix) || infoFolder.filename() != "info") {
    return Tidied::settled;
  }
  const auto entry = infoFolder.parent_path() / "files" / infoName.substr(0, infoName.size() - kInfoSuffix.size());
  if (const auto moved = fs.status(entry, FollowLinks::no); moved || moved.error().code != ENOENT) {
    return moved ? Tidied::settled : Tidied::open;
  }
  const auto info = fs.status(move.infoFile, FollowLinks::no);
  if (!info) {
    // Never written, or removed since; unless the whole Trash is out of reach, as on a disk that
    // is not mounted now.
    return info.error().code == ENOENT && fs.status(infoFolder, FollowLinks::no) ? Tidied::settled : Tidied::open;
  }
  // The info file is created first and written second where it cannot be linked in whole: a kill
  // between the two, or in the middle of the write, leaves it empty or holding the start of what
  // the note says. A link, or anything longer, is another program's.
  const auto noted = static_cast<std::int64_t>(move.contents.size());
  if (info->type != FileType::regular || info->size > noted) return Tidied::settled;
  const auto held = readSmallFile(fs, move.infoFile, noted);
  if (!held) return Tidied::open;
  if (!move.contents.starts_with(*held)) return Tidied::settled;
  const auto removed = fs.removeEntry(move.infoFile);
  if (removed) return Tidied::removed;
  return removed.error().code == ENOENT ? Tidied::settled : Tidied::open;
}

}  // namespace

TrashMoveJournal::Note::Note(const FileSystem& fs, FileLock lock, std::filesystem::path file)
    : fs_(fs), lock_(std::move(lock)), file_(std::move(file)) {}

TrashMoveJournal::Note::Note(Note&& other) noexcept
    : fs_(other.fs_), lock_(std::move(other.lock_)), file_(std::exchange(other.file_, {})) {}

TrashMoveJournal::Note::~Note() {
  // The note goes before the lock: a cleanup never sees the note of a move that has ended.
  if (!file_.empty()) (void)fs_.removeEntry(file_);
}

std::filesystem::path TrashMoveJournal::folderFor(const Environment& env) {
  return env.dataHome() / "morvantide" / "trash-moves";
}

TrashMoveJournal::TrashMoveJournal(const FileSystem& fs, std::filesystem::path folder)
    : fs_(fs), folder_(std::move(folder)) {}

std::optional<TrashMoveJournal::Note> TrashMoveJournal::begin(std::span<const Move> moves) const {
  if (!fs_.createDirectories(folder_)) return std::nullopt;
  auto lock = fs_.lock(folder_, LockKind::shared, LockWait::untilFree);
  if (!lock) return std::nullopt;
  auto file = writeNote(fs_, folder_, moves);
  if (!file) return std::nullopt;
  return Note(fs_, std::move(*lock), std::move(*file));
}

int TrashMoveJournal::removeUnfinishedMoves() const {
  const auto alone = fs_.lock(folder_, LockKind::exclusive, LockWait::never);
  if (!alone) return 0;
  const auto names = fs_.list(folder_);
  if (!names) return 0;
  int removed = 0;
  for (const auto& name : *names) {
    const auto file = folder_ / name.name;
    std::vector<Move> open;
    std::size_t noted = 0;
    if (const auto text = readSmallFile(fs_, file, kMaxNoteBytes)) {
      for (auto& move : parseNote(*text)) {
        ++noted;
        const auto tidied = tidy(fs_, move);
        removed += tidied == Tidied::removed ? 1 : 0;
        if (tidied == Tidied::open) open.push_back(std::move(move));
      }
    }
    // The note goes once every info file it names is settled; until then it names only those
    // that are not, so that a later start never looks at a name that may have been given again.
    if (!open.empty() && (open.size() == noted || !writeNote(fs_, folder_, open))) continue;
    (void)fs_.removeEntry(file);
  }
  return removed;
}

}  // namespace morvantide::platform
