#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/environment.h"
#include "platform/file_system.h"
#include "platform/freedesktop/mount_table.h"
#include "platform/freedesktop/trash_folders.h"
#include "core/uuid.h"

namespace morvantide::engine {

// Lists, ages, restores and permanently deletes the entries of the user's Trashes: the home
// Trash ($XDG_DATA_HOME/Trash) and those at the top of the mounted file systems (see
// platform::TrashFolders), the same Trashes the cleaning features move things to. Each has its
// entries in files/ and their descriptions in info/NAME.trashinfo. It never empties a Trash as a
// whole. Every call reads the Trashes afresh; calls on one instance run one at a time.
class TrashBrowser {
 public:
  // One top-level entry of a Trash as it was when listed. Every listing gives every item a
  // fresh id, and items compare by id alone.
  struct TrashedItem {
    Uuid id = Uuid::random();
    // Where the entry lies in its Trash's files/ folder.
    std::filesystem::path url;
    // A folder: the allocated size of everything in it; anything else: its length.
    std::int64_t sizeBytes = 0;
    // The DeletionDate of the entry's info file; none when the file or the date is missing or
    // malformed.
    std::optional<platform::SystemTime> dateTrashed;
    // Where the entry was before it was trashed, as its info file says (a relative Path taken
    // from the top folder of its Trash's file system); none when the info file is missing or its
    // Path is unusable.
    std::optional<std::filesystem::path> originalPath;
    // The entry it was listed as: a restore or removal acts on that entry only, never on another
    // put under its name since. An item not listed (none) matches no entry.
    platform::EntryIdentity identity;

    TrashedItem(std::filesystem::path url, std::int64_t sizeBytes, std::optional<platform::SystemTime> dateTrashed,
                std::optional<std::filesystem::path> originalPath = std::nullopt, platform::EntryIdentity identity = {})
        : url(std::move(url)),
          sizeBytes(sizeBytes),
          dateTrashed(dateTrashed),
          originalPath(std::move(originalPath)),
          identity(identity) {}

    // The entry's name in the Trash, extension included ("report.2").
    std::string name() const;
    // The name the user knew it by: the last component of originalPath, else name().
    std::string originalName() const;

    bool operator==(const TrashedItem& other) const { return id == other.id; }
  };

  // What became of a restore or a removal; true when it was done.
  struct Outcome {
    enum class Kind {
      done,
      // The entry is no longer the one listed (another took its name, or it is gone): nothing was
      // done, and the Trash is worth listing again.
      changed,
      // A file system is mounted in the entry (or on it) at `mountPoint`: the entry is left whole
      // until it is unmounted.
      holdsMount,
      failed,
    };
    Kind kind = Kind::failed;
    std::filesystem::path mountPoint;

    explicit operator bool() const { return kind == Kind::done; }
    bool operator==(const Outcome&) const = default;
  };

  // How many entries are old, and their summed size.
  struct AgingSummary {
    int count = 0;
    std::int64_t totalBytes = 0;

    bool operator==(const AgingSummary&) const = default;
  };

  // The age in days the File Recovery screen and the weekly digest ask about.
  static constexpr int defaultAgingDays = 30;

  // `mountInfo` is the kernel's table of the mounts this process sees.
  TrashBrowser(const platform::FileSystem& fs, const platform::Environment& env,
               std::filesystem::path mountInfo = std::filesystem::path(platform::kMountInfoFile));

  // The entries of every Trash's files/, hidden names left out, sorted by original name in the
  // user's order (NameOrder for the environment's collation locale; equal names keep their
  // listing order, the home Trash's first). Empty when no Trash can be read.
  std::vector<TrashedItem> items();

  // How many entries were trashed before the same local time `olderThanDays` calendar days ago,
  // and their total size. An entry without a date never counts.
  AgingSummary agingSummary(int olderThanDays = defaultAgingDays);

  // Moves the entry into `desktop` under its original name, never replacing anything there, and
  // removes its info file; from the Trash of another file system the entry is copied there
  // whole and then removed from the Trash (a mount inside it is not copied: the restore is
  // refused). Only the top-level entry of a Trash's files/ that was listed is moved, as for
  // deleteForever. When it is not done, both the entry and whatever sits on the Desktop are as
  // they were.
  Outcome restoreToDesktop(const TrashedItem& item, const std::filesystem::path& desktop);

  // Permanently removes the entry (a folder with everything in it, a link as the link) and its
  // info file. Only the top-level entry of a Trash's files/ that was listed is removed: never
  // files/ itself, nothing beside it or outside the Trashes, nothing reached through a folder
  // inside it, nothing put under its name since. An entry that holds a mount is left whole.
  Outcome deleteForever(const TrashedItem& item);

 private:
  // An entry directly in a Trash's files/, and that Trash.
  struct Entry {
    std::filesystem::path path;
    platform::TrashFolder trash;
  };

  std::vector<TrashedItem> listLocked() const;
  // The item's entry when its path names one directly in a Trash's files/; none for any other path.
  std::optional<Entry> topLevelEntry(const TrashedItem& item) const;
  // The Trash's folder `name` (files or info), opened where the Trash really lies.
  Result<platform::FolderHandle> openTrashFolder(const platform::TrashFolder& trash, const char* name) const;
  // Why the item's entry in `files` was not restored or removed, from the error that stopped it.
  Outcome refusal(const Error& error, const platform::FolderHandle& files, const TrashedItem& item) const;
  // Removes the info file of the entry `name`, which has left the Trash.
  void forgetInfo(const platform::TrashFolder& trash, const std::string& name) const;

  const platform::FileSystem& fs_;
  const platform::Environment& env_;
  platform::TrashFolders folders_;
  std::mutex mutex_;
};

}  // namespace morvantide::engine

template <>
struct std::hash<morvantide::engine::TrashBrowser::TrashedItem> {
  std::size_t operator()(const morvantide::engine::TrashBrowser::TrashedItem& item) const noexcept {
    return std::hash<morvantide::Uuid>{}(item.id);
  }
};
