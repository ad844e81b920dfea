#include "platform/freedesktop/trash_move_journal.h"

#include <algorithm>
#include <map>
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
  // Nothing left to do: the entry moved, or the info file is gone or is not the one noted, or no
  // info file of the user's Trashes.
  settled,
  // Not to be told now (its Trash is out of reach, a read or a removal failed): the next start
  // looks again.
  open,
};

// The user's Trashes as this cleanup finds them, each opened once, at its first noted info file.
class NotedTrashes {
 public:
  // A move names the Trash it went into by the mount it went through: a disk mounted twice has its
  // Trash known at each.
  explicit NotedTrashes(const TrashFolders& folders) : folders_(folders), known_(folders.allAtEveryMount()) {}

  // The Trash whose info/ holds `infoFile` as a name of its own, opened; none when the path lies
  // in no Trash of the user's ("../" in it never leads into one).
  const Result<OpenTrash>* holding(const std::filesystem::path& infoFile) {
    const auto found = std::find_if(known_.begin(), known_.end(),
                                    [&](const TrashFolder& trash) { return trash.info() == infoFile.parent_path(); });
    if (found == known_.end()) return nullptr;
    auto opened = opened_.find(found->root);
    if (opened == opened_.end()) opened = opened_.emplace(found->root, folders_.openExisting(*found)).first;
    return &opened->second;
  }

 private:
  const TrashFolders& folders_;
  std::vector<TrashFolder> known_;
  std::map<std::filesystem::path, Result<OpenTrash>> opened_;
};

// The contents of the info file `name` in `folder` when it is still the file `expected`.
std::optional<std::string> readInfoFile(const FileSystem& fs, const FolderHandle& folder, const std::string& name,
                                        const FileStatus& expected) {
  auto file = fs.openRegularFile(folder.path() / name);
  if (!file || file->status().device != expected.device || file->status().inode != expected.inode) return std::nullopt;
  return readSmallFile(*file, expected.size);
}

// Removes the info file of a noted move whose entry is not in its Trash's files/ when it holds
// exactly what the note says was written. Whether the original is still in place (the kill came
// before its move) or gone as well (its application removed it since, as caches' do), nothing in
// the Trash answers to the info file any more.
Tidied tidy(const FileSystem& fs, NotedTrashes& trashes, std::uint32_t user, const TrashMoveJournal::Move& move) {
  const std::string infoName = move.infoFile.filename().string();
  if (infoName.size() <= kInfoSuffix.size() || !infoName.ends_with(kInfoSuffix)) return Tidied::settled;
  const auto* trash = trashes.holding(move.infoFile);
  if (!trash) {
    // No Trash of the user's holds it now: what is there is left alone. Where nothing is, its
    // Trash may be on a disk that is not mounted at this start.
    return fs.status(move.infoFile.parent_path(), FollowLinks::no) ? Tidied::settled : Tidied::open;
  }
  if (!*trash) {
    // A Trash that is gone, or that has become a link or another user's, holds no info file of ours.
    const int code = trash->error().code;
    return code == ENOENT || code == ELOOP || code == ENOTDIR || code == EPERM ? Tidied::settled : Tidied::open;
  }
  const auto& files = (*trash)->files;
  const auto& info = (*trash)->info;
  const std::string entryName = infoName.substr(0, infoName.size() - kInfoSuffix.size());
  if (const auto moved = fs.statusIn(files, entryName); moved || moved.error().code != ENOENT) {
    return moved ? Tidied::settled : Tidied::open;
  }
  const auto written = fs.statusIn(info, infoName);
  if (!written) return written.error().code == ENOENT ? Tidied::settled : Tidied::open;
  // An info file is linked in under its name only once written whole, and by the user who moves.
  // A link, another user's file, or one of another length is another program's.
  if (written->type != FileType::regular || written->owner != user ||
      written->size != static_cast<std::int64_t>(move.contents.size())) {
    return Tidied::settled;
  }
  const auto held = readInfoFile(fs, info, infoName, *written);
  if (!held) return Tidied::open;
  if (*held != move.contents) return Tidied::settled;
  const auto removed = fs.removeFileIn(info, infoName, *written);
  if (removed) return Tidied::removed;
  // Gone meanwhile, or its name given to another file.
  return removed.error().code == ENOENT || removed.error().code == ESTALE ? Tidied::settled : Tidied::open;
}

// The text of the note `file`, or why it cannot be read.
Result<std::string> readNote(const FileSystem& fs, const std::filesystem::path& file) {
  auto opened = fs.openRegularFile(file);
  if (!opened) return opened.error();
  auto text = readSmallFile(*opened, kMaxNoteBytes);
  if (!text) return systemError(opened->status().size > kMaxNoteBytes ? EFBIG : EIO, "read " + file.string());
  return std::move(*text);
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

int TrashMoveJournal::removeUnfinishedMoves(const TrashFolders& trashes, const UnreadNote& unread) const {
  const auto alone = fs_.lock(folder_, LockKind::exclusive, LockWait::never);
  if (!alone) return 0;
  const auto names = fs_.list(folder_);
  if (!names || names->empty()) return 0;
  NotedTrashes noted(trashes);
  int removed = 0;
  for (const auto& name : *names) {
    const auto file = folder_ / name.name;
    const auto text = readNote(fs_, file);
    if (!text) {
      // Kept whole: its info files are settled once it can be read.
      if (unread) unread(file, text.error());
      continue;
    }
    std::vector<Move> open;
    const auto moves = parseNote(*text);
    for (const auto& move : moves) {
      const auto tidied = tidy(fs_, noted, trashes.user(), move);
      removed += tidied == Tidied::removed ? 1 : 0;
      if (tidied == Tidied::open) open.push_back(move);
    }
    // The note goes once every info file it names is settled; until then it names only those
    // that are not, so that a later start never looks at a name that may have been given again.
    if (!open.empty() && (open.size() == moves.size() || !writeNote(fs_, folder_, open))) continue;
    (void)fs_.removeEntry(file);
  }
  return removed;
}

}  // namespace morvantide::platform
