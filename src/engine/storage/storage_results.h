#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/sha256.h"
#include "core/uuid.h"
#include "engine/storage/shown_entry_list.h"
#include "platform/file_system.h"

// The values that the storage scanner hands to its callers: measured home-folder entries, large
// files, duplicate groups and the duplicate search's progress.
namespace morvantide::engine {

// What a measured entry of the home folder stands for.
enum class HomeEntryKind {
  visible,           // a file or folder of the home folder
  hidden,            // one whose name starts with "."
  trash,             // the Trash
  ours,              // the folders where Morvantide keeps its own data, settings and cache
  otherHiddenFiles,  // the small hidden files of the home folder, together
};

// One measured entry of the home folder: a folder or a plain file that lies directly in it, or a
// place the analyzer names as what it is (taken out of the entry that holds it).
struct FolderSize {
  Uuid id;
  std::filesystem::path url;     // the entry as the home listing named it; the home folder for
                                 // the small hidden files, the first of our own folders for ours
  std::int64_t sizeBytes = 0;    // bytes allocated on disk by everything beneath it
  HomeEntryKind kind = HomeEntryKind::visible;

  // A fresh random id for every value.
  FolderSize(std::filesystem::path url, std::int64_t sizeBytes, HomeEntryKind kind = HomeEntryKind::visible);
  // The name shown, and the key of the entry's size history: "Trash", "Morvantide" and "Other
  // hidden files" for those places, the last path component for the rest.
  std::string name() const;
  // A hidden entry, or the small hidden files together.
  bool isHidden() const { return kind == HomeEntryKind::hidden || kind == HomeEntryKind::otherHiddenFiles; }
};

// One regular file found by a content walk; also a member of a duplicate group. Two values are
// equal exactly when their ids are.
struct LargeFile {
  Uuid id;
  std::int64_t sizeBytes = 0;    // logical length
  // Where the walk found the file and what it was then: a move takes that very file, reached
  // from its content folder down, or nothing. None for a file no walk found; it never moves.
  // Shared, and none in a duplicate group (whose `shown` keeps its files'): a search holds a
  // hundred thousand of these, some of them in more than one list.
  std::shared_ptr<const platform::ShownEntry> shown;

  // A fresh random id for every value. `url` is the path's text; a std::filesystem::path
  // converts to it.
  LargeFile(std::string url, std::int64_t sizeBytes);
  // The path as the walk found it.
  std::filesystem::path url() const { return std::filesystem::path(url_); }
  // The same path as text, for what reads it as text alone: showing it, writing it out.
  const std::string& urlText() const { return url_; }
  std::string name() const;
  bool operator==(const LargeFile& other) const { return id == other.id; }

 private:
  // Kept as text: a std::filesystem::path keeps a list of its components beside its text, several
  // times the text itself, and a search's groups hold tens of thousands of these.
  std::string url_;
};

// Files with identical content, in the order in which the walk found them; at least 2.
struct DuplicateGroup {
  Uuid id;
  std::vector<LargeFile> files;
  // The SHA-256 of the files' content, as the search read it; none for a group made otherwise.
  std::optional<Sha256::Digest> digest;
  // What each file was when the search opened it to read its content, in the files' order, kept
  // compact as a hundred thousand copies need: a move takes that very file, unchanged since, or
  // nothing. Empty for a group made otherwise; its files' own `shown` counts then.
  ShownEntryList shown;

  // A fresh random id for every value.
  explicit DuplicateGroup(std::vector<LargeFile> files, std::optional<Sha256::Digest> digest = std::nullopt);
  // What keeping only the first copy gives back: the sizes of every file after the first.
  std::int64_t wastedBytes() const;
};

// What one duplicate search found: its groups, and whether it stopped at its group limit while
// lengths shared by several files were still to be looked at (a search on without the limit can
// find more groups).
struct DuplicateGroups {
  std::vector<DuplicateGroup> groups;
  bool stoppedAtLimit = false;
};

// A progress report of the duplicate search.
struct DuplicateScanProgress {
  enum class Phase { sizing, hashing };

  Phase phase = Phase::sizing;
  // sizing: candidates found so far; hashing: files taken up for hashing so far
  std::int64_t filesProcessed = 0;
  // sizing: always 0; hashing: the number of files the phase will take up
  std::int64_t totalCandidates = 0;

  bool operator==(const DuplicateScanProgress&) const = default;
};

// Called synchronously in the middle of the search; it should return at once.
using DuplicateProgressHandler = std::function<void(const DuplicateScanProgress&)>;

}  // namespace morvantide::engine

template <>
struct std::hash<morvantide::engine::LargeFile> {
  std::size_t operator()(const morvantide::engine::LargeFile& file) const noexcept {
    return std::hash<morvantide::Uuid>{}(file.id);
  }
};
