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
#include "core/uuid.h"

namespace morvantide::engine {

// Lists, ages, restores and permanently deletes the entries of the user's home Trash
// ($XDG_DATA_HOME/Trash: entries in files/, their descriptions in info/NAME.trashinfo), the
// same Trash the cleaning features move things to. It never empties the Trash as a whole.
// Every call reads the Trash afresh; calls on one instance run one at a time.
class TrashBrowser {
 public:
  // One top-level entry of the Trash as it was when listed. Every listing gives every item a
  // fresh id, and items compare by id alone.
  struct TrashedItem {
    Uuid id = Uuid::random();
    // Where the entry lies in the Trash's files/ folder.
    std::filesystem::path url;
    // A folder: the allocated size of everything in it; anything else: its length.
    std::int64_t sizeBytes = 0;
    // The DeletionDate of the entry's info file; none when the file or the date is missing or
    // malformed.
    std::optional<platform::SystemTime> dateTrashed;

    TrashedItem(std::filesystem::path url, std::int64_t sizeBytes, std::optional<platform::SystemTime> dateTrashed)
        : url(std::move(url)), sizeBytes(sizeBytes), dateTrashed(dateTrashed) {}

    // The entry's name in the Trash, extension included.
    std::string name() const;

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

  TrashBrowser(const platform::FileSystem& fs, const platform::Environment& env);

  // The entries of files/, hidden names left out, sorted by name in the user's order (NameOrder
  // for the environment's collation locale; equal names keep their listing order). Empty when the Trash is missing or cannot be read.
  std::vector<TrashedItem> items();

  // How many entries were trashed before the same local time `olderThanDays` calendar days ago,
  // and their total size. An entry without a date never counts.
  AgingSummary agingSummary(int olderThanDays = defaultAgingDays);

  // Moves the entry to home/Desktop under its own name, never replacing anything there, and
  // removes its info file. Only a top-level entry of files/ is moved, as for deleteForever.
  // False when the item is no such entry or the move failed, and then both the entry and
  // whatever sits on the Desktop are untouched.
  bool restoreToDesktop(const TrashedItem& item);

  // Permanently removes the entry (a folder with everything in it, a link as the link) and its
  // info file. Only a top-level entry of files/ is removed: never files/ itself, nothing
  // beside it or outside the Trash, nothing reached through a folder inside it.
  bool deleteForever(const TrashedItem& item);

 private:
  std::vector<TrashedItem> listLocked() const;
  std::optional<platform::SystemTime> deletionDate(const std::string& name) const;
  // The item's path when it names an entry directly in files/; none for any other path.
  std::optional<std::filesystem::path> topLevelEntry(const TrashedItem& item) const;
  std::filesystem::path filesFolder() const;
  std::filesystem::path infoFile(const std::string& name) const;

  const platform::FileSystem& fs_;
  const platform::Environment& env_;
  std::mutex mutex_;
};

}  // namespace morvantide::engine

template <>
struct std::hash<morvantide::engine::TrashBrowser::TrashedItem> {
  std::size_t operator()(const morvantide::engine::TrashBrowser::TrashedItem& item) const noexcept {
    return std::hash<morvantide::Uuid>{}(item.id);
  }
};
