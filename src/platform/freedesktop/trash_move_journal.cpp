#include "platform/freedesktop/trash_move_journal.h"

#include <string>
#include <utility>

#include "core/uuid.h"
#include "platform/freedesktop/trash_info.h"

namespace morvantide::platform {
namespace {

// A note is two paths and an info file's few lines.
constexpr std::int64_t kMaxNoteBytes = 64 * 1024;
constexpr std::string_view kInfoSuffix = ".trashinfo";

// What a note says: the info file, the entry's original place, and what the info file holds.
struct NoteText {
  std::filesystem::path infoFile;
  std::filesystem::path original;
  std::string contents;
};

// A path written in a note; none unless it decodes to an absolute path without a NUL.
std::optional<std::filesystem::path> notedPath(std::string_view encoded) {
  auto path = percentDecoded(encoded);
  if (!path || path->find('\0') != std::string::npos || path->empty() || path->front() != '/') return std::nullopt;
  return std::filesystem::path(*path);
}

std::optional<NoteText> parseNote(std::string_view text) {
  const auto first = text.find('\n');
  if (first == std::string_view::npos) return std::nullopt;
  const auto second = text.find('\n', first + 1);
  if (second == std::string_view::npos) return std::nullopt;
  auto infoFile = notedPath(text.substr(0, first));
  auto original = notedPath(text.substr(first + 1, second - first - 1));
  if (!infoFile || !original) return std::nullopt;
  return NoteText{std::move(*infoFile), std::move(*original), std::string(text.substr(second + 1))};
}

// Removes the info file the note names when the move it notes never happened: the info file
// holds what the note says was written, or the start of it, its entry is not in its Trash's files/, and the original
// is still in place. True when it removed it.
bool removeIfLeftBehind(const FileSystem& fs, const NoteText& note) {
  // Only the info file of a Trash: NAME.trashinfo in info/, beside the files/ its entry goes to.
  const std::string infoName = note.infoFile.filename().string();
  const auto infoFolder = note.infoFile.parent_path();
  if (infoName.size() <= kInfoSuffix.size() || !infoName.ends_with(kInfoSuffix) || infoFolder.filename() != "info") {
    return false;
  }
  const auto entry = infoFolder.parent_path() / "files" / infoName.substr(0, infoName.size() - kInfoSuffix.size());
  const auto moved = fs.status(entry, FollowLinks::no);
  if (moved || moved.error().code != ENOENT || !fs.status(note.original, FollowLinks::no)) return false;
  // The info file is created first and written second: a kill between the two, or in the
  // middle of the write, leaves it empty or holding the start of what the note says.
  const auto held = readSmallFile(fs, note.infoFile, kMaxNoteBytes);
  return held && note.contents.starts_with(*held) && fs.removeEntry(note.infoFile).ok();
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

std::optional<TrashMoveJournal::Note> TrashMoveJournal::begin(const std::filesystem::path& infoFile,
                                                              const std::filesystem::path& original,
                                                              std::string_view contents) const {
  if (!fs_.createDirectories(folder_)) return std::nullopt;
  auto lock = fs_.lock(folder_, LockKind::shared, LockWait::untilFree);
  if (!lock) return std::nullopt;
  const auto file = folder_ / Uuid::random().toString();
  const std::string text =
      percentEncoded(infoFile.string()) + "\n" + percentEncoded(original.string()) + "\n" + std::string(contents);
  if (!fs_.createFileExclusive(file, text, 0600, Durability::pageCache)) return std::nullopt;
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
    const auto text = readSmallFile(fs_, file, kMaxNoteBytes);
    const auto note = text ? parseNote(*text) : std::nullopt;
    if (note && removeIfLeftBehind(fs_, *note)) ++removed;
    (void)fs_.removeEntry(file);
  }
  return removed;
}

}  // namespace morvantide::platform
