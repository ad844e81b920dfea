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
// An info file is a path and a date.
constexpr std::int64_t kMaxInfoBytes = 64 * 1024;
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

// Removes the info file of a noted move that never happened: the info file holds what the note
// says was written, or the start of it, its entry is not in its Trash's files/, and the original
// is still in place. True when it removed it.
bool removeIfLeftBehind(const FileSystem& fs, const TrashMoveJournal::Move& move) {
  // Only the info file of a Trash: NAME.trashinfo in info/, beside the files/ its entry goes to.
  const std::string infoName = move.infoFile.filename().string();
  const auto infoFolder = move.infoFile.parent_path();
  if (infoName.size() <= kInfoSuffix.size() || !infoName.ends_with(kInfoSuffix) || infoFolder.filename() != "info") {
    return false;
  }
  const auto entry = infoFolder.parent_path() / "files" / infoName.substr(0, infoName.size() - kInfoSuffix.size());
  const auto moved = fs.status(entry, FollowLinks::no);
  if (moved || moved.error().code != ENOENT || !fs.status(move.original, FollowLinks::no)) return false;
  // The info file is created first and written second: a kill between the two, or in the
  // middle of the write, leaves it empty or holding the start of what the note says.
  const auto held = readSmallFile(fs, move.infoFile, kMaxInfoBytes);
  return held && move.contents.starts_with(*held) && fs.removeEntry(move.infoFile).ok();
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
  const auto file = folder_ / Uuid::random().toString();
  if (!fs_.createFileExclusive(file, noteText(moves), 0600, Durability::pageCache)) return std::nullopt;
  return Note(fs_, std::move(*lock), file);
}

int TrashMoveJournal::removeUnfinishedMoves() const {
  const auto alone = fs_.lock(folder_, LockKind::exclusive, LockWait::never);
  if (!alone) return 0;
  const auto names = fs_.list(folder_);
  if (!names) return 0;
  int removed = 0;
  for (const auto& name : *names) {
    const auto file = folder_ / name.name;
    if (const auto text = readSmallFile(fs_, file, kMaxNoteBytes)) {
      for (const auto& move : parseNote(*text)) removed += removeIfLeftBehind(fs_, move) ? 1 : 0;
    }
    (void)fs_.removeEntry(file);
  }
  return removed;
}

}  // namespace morvantide::platform
