#include "platform/freedesktop/freedesktop_trash.h"

#include "platform/paths.h"
#include "platform/freedesktop/trash_info.h"

namespace morvantide::platform {
namespace {

constexpr int kMaxNameAttempts = 10'000;
// The longest name a folder entry may have (NAME_MAX of Linux's file systems).
constexpr std::size_t kMaxNameBytes = 255;
constexpr std::string_view kInfoSuffix = ".trashinfo";
// An extension longer than this is no extension worth keeping when a name must be shortened.
constexpr std::size_t kMaxKeptExtensionBytes = 16;

// The length of the longest start of `text` of at most `bytes` bytes that does not cut a UTF-8
// character in two (a name that is not UTF-8 is cut where the bytes say).
std::size_t cutPoint(std::string_view text, std::size_t bytes) {
  if (bytes >= text.size()) return text.size();
  while (bytes > 0 && (static_cast<unsigned char>(text[bytes]) & 0xC0) == 0x80) --bytes;
  return bytes;
}

}  // namespace

std::string FreedesktopTrash::trashName(std::string_view name, int attempt) {
  const std::string suffix = attempt == 1 ? "" : "." + std::to_string(attempt);
  // The info file adds its suffix to the name, and both names must fit in a folder entry.
  const std::size_t room = kMaxNameBytes - kInfoSuffix.size() - suffix.size();
  if (name.size() <= room) return std::string(name) + suffix;
  // Shortened as the name's start and its extension, which says what the file is; the info
  // file keeps the whole name for the restore.
  const auto dot = name.rfind('.');
  const bool keepsExtension = dot != std::string_view::npos && dot > 0 && name.size() - dot <= kMaxKeptExtensionBytes;
  const std::string_view extension = keepsExtension ? name.substr(dot) : std::string_view();
  const std::string_view stem = keepsExtension ? name.substr(0, dot) : name;
  return std::string(stem.substr(0, cutPoint(stem, room - extension.size()))) + std::string(extension) + suffix;
}

FreedesktopTrash::FreedesktopTrash(const FileSystem& fs, const Environment& env, std::filesystem::path mountInfo)
    : fs_(fs),
      env_(env),
      folders_(fs, env, std::move(mountInfo)),
      journal_(fs, TrashMoveJournal::folderFor(env)) {}

std::string FreedesktopTrash::infoFileContents(const std::filesystem::path& originalPath, const std::tm& deletedAt) {
  return trashInfoContents(originalPath.string(), deletedAt);
}

int FreedesktopTrash::removeUnfinishedMoves() const { return journal_.removeUnfinishedMoves(); }

Result<std::filesystem::path> FreedesktopTrash::moveToTrash(const std::filesystem::path& path) {
  // The folder is opened as it lies now, without following a link: one on the way, or one that
  // has become a link since the caller's gate judged the path, fails here and nothing moves.
  const auto entry = entryAsItIsNow(fs_, path);
  if (!entry) return entry.error();
  return moveToTrash(*entry);
}

Result<std::filesystem::path> FreedesktopTrash::moveToTrash(const ShownEntry& shown) {
  const auto source = standardPath(shown.path());
  // Every later step names the entry in this folder, reached from the base folder down; the
  // entry is the one shown or nothing moves.
  const auto entry = reachShownEntry(fs_, shown);
  if (!entry) return entry.error();
  const auto trash = folders_.forEntry(source);
  if (!trash) return trash.error();
  const auto root = resolvedPath(fs_, trash->root);
  if (isSameOrInside(source, root) || isSameOrInside(root, source) || isSameOrInside(source, trash->root)) {
    return systemError(EINVAL, "cannot move into the Trash " + source.string());
  }
  const auto files = fs_.openFolder(root / "files");
  if (!files) return files.error();
  const auto info = fs_.openFolder(root / "info");
  if (!info) return info.error();

  // The home Trash names where an entry came from in full; a Trash at the top of a file system
  // names it from there, so that it still holds when the file system is mounted elsewhere.
  const auto original = trash->topdir ? source.lexically_relative(*trash->topdir) : source;
  const std::string contents = infoFileContents(original, env_.toLocalTime(env_.now()));
  for (int attempt = 1; attempt <= kMaxNameAttempts; ++attempt) {
    const std::string name = trashName(entry->name, attempt);
    const std::string infoName = name + std::string(kInfoSuffix);
    // A name already taken is passed over before anything is written for it: a Trash holding many
    // entries of one name would otherwise have an info file written and flushed for each name
    // tried. The link below still claims the name, should another mover take it meanwhile.
    if (fs_.statusIn(*info, infoName) || fs_.statusIn(*files, name)) continue;
    const auto note = journal_.begin(trash->infoFile(name), source, contents);
    // The info file claims the name first, so two movers never pick the same one. It is linked
    // in only once written, so that no program ever reads half of one, even after a kill.
    auto created = fs_.createLinkedFileIn(*info, infoName, contents, 0600);
    // Where the file system cannot, the info file is made under its name and written there: the
    // journal lets the next start tidy up after a kill.
    if (!created && created.error().code == EOPNOTSUPP) created = fs_.createFileExclusiveIn(*info, infoName, contents, 0600);
    if (!created) {
      if (created.error().code == EEXIST) continue;
      return created.error();
    }
    // Only while the name still names the entry looked at.
    auto moved = fs_.moveNoReplaceIn(entry->folder, entry->name, entry->status, *files, name);
    if (moved) return trash->files() / name;
    (void)fs_.removeEntry(trash->infoFile(name));
    if (moved.error().code != EEXIST) return moved.error();
  }
  return systemError(EEXIST, "no free name in the Trash for " + source.string());
}

}  // namespace morvantide::platform
