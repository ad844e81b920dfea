#include "platform/freedesktop/freedesktop_trash.h"

#include "platform/paths.h"
#include "platform/freedesktop/trash_info.h"

namespace morvantide::platform {
namespace {

constexpr int kMaxNameAttempts = 10'000;

}  // namespace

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
  const auto source = standardPath(path);
  const std::string base = lastComponent(source);
  if (base.empty()) return systemError(EINVAL, "cannot move the root folder into the Trash");
  // Every later step names the entry in this folder, the one the caller's gate judged: a folder
  // on the way that is a link, or has become one since, fails here and nothing moves.
  const auto folder = fs_.openFolder(source.parent_path());
  if (!folder) return folder.error();
  const auto entry = fs_.statusIn(*folder, base);
  if (!entry) return entry.error();
  const auto trash = folders_.forEntry(source);
  if (!trash) return trash.error();
  const auto root = resolvedPath(fs_, trash->root);
  if (isSameOrInside(source, root) || isSameOrInside(root, source) || isSameOrInside(source, trash->root)) {
    return systemError(EINVAL, "cannot move into the Trash " + source.string());
  }
  const auto files = fs_.openFolder(root / "files");
  if (!files) return files.error();

  // The home Trash names where an entry came from in full; a Trash at the top of a file system
  // names it from there, so that it still holds when the file system is mounted elsewhere.
  const auto original = trash->topdir ? source.lexically_relative(*trash->topdir) : source;
  const std::string info = infoFileContents(original, env_.toLocalTime(env_.now()));
  for (int attempt = 1; attempt <= kMaxNameAttempts; ++attempt) {
    const std::string name = attempt == 1 ? base : base + "." + std::to_string(attempt);
    const auto infoFile = trash->infoFile(name);
    const auto note = journal_.begin(infoFile, source, info);
    // The info file claims the name first, so two movers never pick the same one.
    if (auto created = fs_.createFileExclusive(infoFile, info); !created) {
      if (created.error().code == EEXIST) continue;
      return created.error();
    }
    // Only while the name still names the entry looked at.
    auto moved = fs_.moveNoReplaceIn(*folder, base, *entry, *files, name);
    if (moved) return trash->files() / name;
    (void)fs_.removeEntry(infoFile);
    if (moved.error().code != EEXIST) return moved.error();
  }
  return systemError(EEXIST, "no free name in the Trash for " + source.string());
}

}  // namespace morvantide::platform
