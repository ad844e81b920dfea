#include "platform/trash.h"

#include "platform/paths.h"
#include "platform/trash_info.h"

namespace morvantide::platform {
namespace {

constexpr int kMaxNameAttempts = 10'000;

}  // namespace

std::filesystem::path homeTrashDirectory(const Environment& env) { return env.dataHome() / "Trash"; }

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
  const auto trash = folders_.forEntry(source);
  if (!trash) return trash.error();
  if (isSameOrInside(source, trash->root) || isSameOrInside(trash->root, source)) {
    return systemError(EINVAL, "cannot move into the Trash " + source.string());
  }

  const std::string base = lastComponent(source);
  // The home Trash names where an entry came from in full; a Trash at the top of a file system
  // names it from there, so that it still holds when the file system is mounted elsewhere.
  const auto original =
      trash->topdir ? physicalPath(fs_, source).lexically_relative(*trash->topdir) : source;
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
    const auto target = trash->files() / name;
    auto moved = fs_.moveNoReplace(source, target);
    if (moved) return target;
    (void)fs_.removeEntry(infoFile);
    if (moved.error().code != EEXIST) return moved.error();
  }
  return systemError(EEXIST, "no free name in the Trash for " + source.string());
}

}  // namespace morvantide::platform
