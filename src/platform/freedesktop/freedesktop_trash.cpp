#include "platform/freedesktop/freedesktop_trash.h"

#include <algorithm>
#include <deque>
#include <map>
#include <memory>
#include <set>
#include <string_view>
#include <unordered_set>
#include <utility>

#include "platform/paths.h"
#include "platform/freedesktop/trash_info.h"

namespace morvantide::platform {
namespace {

constexpr int kMaxNameAttempts = 10'000;
// How many entries move together at most: their info files reach the disk in one flush, their
// moves in another. More would save little and keep a caller waiting longer to hear of the first.
constexpr std::size_t kGroupSize = 512;
// How often the entries whose chosen name another mover took meanwhile are tried again.
constexpr int kMaxNameRaces = 100;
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

// True when `path` is one of `paths` or lies in one of them.
// True when the standard path `path` is one of `paths` (standard too) or lies in one of them.
bool liesInAny(std::string_view path, const std::unordered_set<std::string_view>& paths) {
  for (auto end = path.size(); end != std::string_view::npos && end > 0; end = path.rfind('/', end - 1)) {
    if (paths.contains(path.substr(0, end))) return true;
  }
  return paths.contains("/");
}

}  // namespace

// The Trashes a call has opened, or why there is none, each with the file system and the mount
// it serves. A file system mounted in two places (a folder of it bound elsewhere) has a Trash at
// the top of each, and a rename never crosses from one mount to another.
struct FreedesktopTrash::OpenTrashes {
  struct Opened {
    std::uint64_t device;
    // The mount the entry it was opened for lies on, where the kernel says.
    std::optional<std::uint64_t> mountId;
    // Where the mount it serves is mounted; none for the home Trash, which serves them all.
    std::optional<std::filesystem::path> mountPoint;
    Result<OpenTrash> trash;
  };
  // Grown at the end only: the entries of a group hold their Trash by its address.
  std::deque<Opened> opened;
  // The mount table, read for the first entry of a file system whose Trash is not the home one.
  std::optional<std::vector<Mount>> mounts;
};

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

int FreedesktopTrash::removeUnfinishedMoves(const TrashMoveJournal::UnreadNote& unread) const {
  return journal_.removeUnfinishedMoves(folders_, unread);
}

Result<std::filesystem::path> FreedesktopTrash::moveToTrash(const std::filesystem::path& path) {
  // The folder is opened as it lies now, without following a link: one on the way, or one that
  // has become a link since the caller's gate judged the path, fails here and nothing moves.
  const auto entry = entryAsItIsNow(fs_, path);
  if (!entry) return entry.error();
  return moveToTrash(*entry);
}

Result<std::filesystem::path> FreedesktopTrash::moveToTrash(const ShownEntry& shown) {
  OpenTrashes trashes;
  std::optional<Result<std::filesystem::path>> moved;
  moveGroup(std::span(&shown, 1), trashes, [&moved](std::size_t, const Result<std::filesystem::path>& result) {
    moved = result;
  }, {});
  return std::move(*moved);
}

void FreedesktopTrash::moveEachToTrash(std::span<const ShownEntry> entries, const MovedCallback& told,
                                       std::stop_token stop) {
  OpenTrashes trashes;
  for (std::size_t first = 0; first < entries.size();) {
    if (stop.stop_requested()) {
      for (; first < entries.size(); ++first) told(first, systemError(ECANCELED, "stopped before " + entries[first].path().string()));
      return;
    }
    // A group ends before an entry that lies in one of its own: moved together, it would be taken
    // out of the other after that went into the Trash, where one by one it goes along with it.
    std::vector<std::string> paths;
    paths.reserve(std::min(kGroupSize, entries.size() - first));
    std::unordered_set<std::string_view> inGroup;
    std::size_t end = first;
    for (; end < entries.size() && end - first < kGroupSize; ++end) {
      const auto& path = paths.emplace_back(standardPathText(entries[end].path()));
      if (liesInAny(path, inGroup)) break;
      inGroup.insert(path);
    }
    moveGroup(entries.subspan(first, end - first), trashes,
              [&](std::size_t index, const Result<std::filesystem::path>& moved) { told(first + index, moved); }, stop);
    first = end;
  }
}

// What became of each entry of a group, told in order as soon as it is known: an entry is told
// once every entry before it has been.
class FreedesktopTrash::InOrder {
 public:
  InOrder(std::size_t count, const MovedCallback& told) : results_(count), told_(told) {}
  void settle(std::size_t index, Result<std::filesystem::path> result) {
    results_[index] = std::move(result);
    for (; next_ < results_.size() && results_[next_]; ++next_) told_(next_, *results_[next_]);
  }

 private:
  std::vector<std::optional<Result<std::filesystem::path>>> results_;
  const MovedCallback& told_;
  std::size_t next_ = 0;
};

// An entry of a group on its way into the Trash.
struct FreedesktopTrash::Pending {
  // Its place in the group.
  std::size_t index;
  // The folder that holds it as it was reached, shared by the entries of that folder.
  std::shared_ptr<const FolderHandle> folder;
  std::string entryName;
  FileStatus status;
  OpenTrash* trash;
  std::filesystem::path source;
  std::string contents;
  // Its name in the Trash, once chosen, and the try that gives the next.
  std::string name = {};
  int attempt = 1;
};

Result<OpenTrash*> FreedesktopTrash::trashFor(OpenTrashes& trashes, const std::filesystem::path& source,
                                             const FileStatus& entry) const {
  std::optional<std::filesystem::path> mountPoint;
  bool placed = false;
  const auto mountOfSource = [&] {
    if (!trashes.mounts) trashes.mounts = folders_.mounts();
    if (!placed) mountPoint = mountPointHolding(source, *trashes.mounts);
    placed = true;
    return mountPoint;
  };
  auto found = std::find_if(trashes.opened.begin(), trashes.opened.end(), [&](const OpenTrashes::Opened& opened) {
    return opened.device == entry.device && opened.mountId == entry.mountId &&
           (!opened.mountPoint || opened.mountPoint == mountOfSource());
  });
  if (found == trashes.opened.end()) {
    auto trash = folders_.open(source, entry);
    // Why a Trash cannot be used may be the mount's own.
    auto served = trash ? trash->folder.topdir : mountOfSource();
    found = trashes.opened.insert(trashes.opened.end(),
                                  {entry.device, entry.mountId, std::move(served), std::move(trash)});
  }
  if (!found->trash) return found->trash.error();
  return &*found->trash;
}

void FreedesktopTrash::moveGroup(std::span<const ShownEntry> entries, OpenTrashes& trashes, const MovedCallback& told,
                                 std::stop_token stop) const {
  InOrder results(entries.size(), told);
  std::vector<Pending> group;
  const auto deletedAt = env_.toLocalTime(env_.now());
  // The folder the last entry was reached in: the entries of one folder follow each other, and
  // the folder is reached once for them.
  std::shared_ptr<const FolderHandle> folder;
  const ShownEntry* folderOf = nullptr;
  for (std::size_t index = 0; index < entries.size(); ++index) {
    const auto& shown = entries[index];
    const auto source = standardPath(shown.path());
    // Every later step names the entry in this folder, reached from the base folder down; the
    // entry is the one shown or nothing moves.
    const bool sameFolder = folderOf && folderOf->base == shown.base && folderOf->baseMount == shown.baseMount &&
                            folderOf->relative.parent_path() == shown.relative.parent_path();
    std::optional<FileStatus> status;
    if (sameFolder) {
      auto now = shownEntryStatusIn(fs_, *folder, shown);
      if (now) status = *now;
      if (!now) results.settle(index, now.error());
    } else if (auto reached = reachShownEntry(fs_, shown)) {
      folder = std::make_shared<const FolderHandle>(std::move(reached->folder));
      folderOf = &shown;
      status = reached->status;
    } else {
      results.settle(index, reached.error());
    }
    if (!status) continue;
    const auto trash = trashFor(trashes, source, *status);
    if (!trash) {
      results.settle(index, trash.error());
      continue;
    }
    const auto& root = (*trash)->folder.root;
    const auto& place = (*trash)->place;
    if (isSameOrInside(source, place) || isSameOrInside(place, source) || isSameOrInside(source, root)) {
      results.settle(index, systemError(EINVAL, "cannot move into the Trash " + source.string()));
      continue;
    }
    // The home Trash names where an entry came from in full; a Trash at the top of a file system
    // names it from there, so that it still holds when the file system is mounted elsewhere.
    const auto& topdir = (*trash)->folder.topdir;
    const auto original = topdir ? source.lexically_relative(*topdir) : source;
    group.push_back({index, folder, shown.relative.filename().string(), *status, *trash, source,
                     infoFileContents(original, deletedAt)});
  }
  for (int round = 0; !group.empty(); ++round) {
    if (round == kMaxNameRaces) {
      for (const auto& pending : group) {
        results.settle(pending.index, systemError(EEXIST, "no free name in the Trash for " + pending.source.string()));
      }
      break;
    }
    group = moveTogether(std::move(group), results, stop);
  }
}

std::vector<FreedesktopTrash::Pending> FreedesktopTrash::moveTogether(std::vector<Pending> group, InOrder& results,
                                                                      std::stop_token stop) const {
  std::vector<Pending> again;
  // Names are chosen for all first, each passing over one already taken before anything is
  // written for it; names given in this group count as taken.
  std::set<std::pair<const OpenTrash*, std::string>> chosen;
  std::vector<TrashMoveJournal::Move> noted;
  std::vector<Pending> named;
  for (auto& pending : group) {
    const auto& trash = *pending.trash;
    for (; pending.attempt <= kMaxNameAttempts && pending.name.empty(); ++pending.attempt) {
      std::string name = trashName(pending.entryName, pending.attempt);
      // An entry in files/ without an info file under this name is met by the move, which then
      // tries the entry again under another name.
      if (chosen.contains({&trash, name}) || fs_.statusIn(trash.info, name + std::string(kInfoSuffix))) continue;
      chosen.insert({&trash, name});
      pending.name = std::move(name);
    }
    if (pending.name.empty()) {
      results.settle(pending.index, systemError(EEXIST, "no free name in the Trash for " + pending.source.string()));
      continue;
    }
    noted.push_back({trash.folder.infoFile(pending.name), pending.source, pending.contents});
    named.push_back(std::move(pending));
  }
  const auto note = journal_.begin(noted);

  // The info files claim their names first, so two movers never pick the same one. Each shows
  // under its name only once written whole, so that no program ever reads half of one, even
  // after a kill, and the journal's tidy-up knows one of ours by all it holds. Many are flushed
  // together below; one alone is flushed as it is written.
  const auto durability = named.size() == 1 ? Durability::onDisk : Durability::pageCache;
  std::vector<Pending> written;
  for (auto& pending : named) {
    const std::string infoName = pending.name + std::string(kInfoSuffix);
    const auto created = createFileAtomicallyIn(fs_, pending.trash->info, infoName, pending.contents, 0600, durability);
    if (created) {
      written.push_back(std::move(pending));
    } else if (created.error().code == EEXIST) {
      pending.name.clear();
      again.push_back(std::move(pending));
    } else {
      results.settle(pending.index, created.error());
    }
  }
  const auto removeInfoFile = [this](const Pending& pending) {
    const std::string infoName = pending.name + std::string(kInfoSuffix);
    if (const auto status = fs_.statusIn(pending.trash->info, infoName)) {
      (void)fs_.removeFileIn(pending.trash->info, infoName, *status);
    }
  };

  // Every info file is on the disk before any entry moves: a power cut never leaves an entry in
  // the Trash without one. One flush of each file system the group's Trashes lie on.
  if (durability == Durability::pageCache) {
    std::map<const OpenTrash*, Status> flushed;
    for (const auto& pending : written) {
      if (!flushed.contains(pending.trash)) flushed.emplace(pending.trash, fs_.flushFileSystemOf(pending.trash->info));
    }
    std::erase_if(written, [&](const Pending& pending) {
      const auto& status = flushed.at(pending.trash);
      if (status) return false;
      removeInfoFile(pending);
      results.settle(pending.index, status.error());
      return true;
    });
  }

  std::set<const OpenTrash*> movedInto;
  for (auto& pending : written) {
    // Time has passed since the entry was reached: it moves only while its name still names the
    // entry shown, unchanged.
    const auto moved = stop.stop_requested()
                           ? Status(systemError(ECANCELED, "stopped before " + pending.source.string()))
                           : fs_.moveNoReplaceIn(*pending.folder, pending.entryName, pending.status,
                                                 pending.trash->files, pending.name);
    if (moved) {
      results.settle(pending.index, pending.trash->folder.files() / pending.name);
      movedInto.insert(pending.trash);
      continue;
    }
    removeInfoFile(pending);
    if (moved.error().code == EEXIST) {
      pending.name.clear();
      again.push_back(std::move(pending));
    } else {
      results.settle(pending.index, moved.error());
    }
  }
  // The moves of many reach the disk together. They are done whether or not this flush succeeds,
  // and their info files went first. A lone move flushes only its info file: a power cut may
  // undo its rename, which leaves the entry where it was and never one without its info file.
  if (durability == Durability::pageCache) {
    for (const auto* trash : movedInto) (void)fs_.flushFolder(trash->files);
  }
  return again;
}

}  // namespace morvantide::platform
