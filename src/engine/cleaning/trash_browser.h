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

    TrashedItem(std::filesystem::path url, std::int64_t sizeBytes, std::optional<platform::SystemTime> dateTrashed,
                std::optional<std::filesystem::path> originalPath = std::nullopt)
        : url(std::move(url)),
          sizeBytes(sizeBytes),
          dateTrashed(dateTrashed),
          originalPath(std::move(originalPath)) {}

    // The entry's name in the Trash, extension included ("report.2").
    std::string name() const;
    // The name the user knew it by: the last component of originalPath, else name().
    std::string originalName() const;

    bool operator==(const TrashedItem& other) const { return id == other.id; }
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
  // whole and then removed from the Trash. Only a top-level entry of a Trash's files/ is moved,
  // as for deleteForever. False when the item is no such entry or the move failed, and then both
  // the entry and whatever sits on the Desktop are untouched.
  bool restoreToDesktop(const TrashedItem& item, const std::filesystem::path& desktop);

  // Permanently removes the entry (a folder with everything in it, a link as the link) and its
  // info file. Only a top-level entry of a Trash's files/ is removed: never files/ itself,
  // nothing beside it or outside the Trashes, nothing reached through a folder inside it.
  bool deleteForever(const TrashedItem& item);

 private:
  // An entry directly in a Trash's files/, and that Trash.
  struct Entry {
    std::filesystem::path path;
    platform::TrashFolder trash;
  };

  std::vector<TrashedItem> listLocked() const;
  // The item's entry when its path names one directly in a Trash's files/; none for any other path.
  std::optional<Entry> topLevelEntry(const TrashedItem& item) const;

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
