#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <utility>
#include <string>
#include <string_view>
#include <vector>

#include "core/sha256.h"
#include "engine/storage/compact_path_list.h"
#include "engine/storage/duplicate_move.h"
#include "engine/storage/shown_entry_list.h"
#include "engine/storage/storage_results.h"

namespace morvantide::ui {

// The groups of a duplicate search as the Duplicate Finder lists them: the files of every group
// one after another, numbered from 0, their paths kept as one run of text so that a list of a
// hundred thousand files stays small; and for each group its length, its content's digest and
// its best copy. Made off the GUI thread and never changed: a move makes a new list.
class DuplicateList {
 public:
  // A selection: one flag per file, true for a file marked to go to the Trash.
  using Selection = std::vector<bool>;

  DuplicateList() = default;
  // The groups in their order, each with its files in order; the best copy of each is the one
  // duplicates::bestCopy picks.
  explicit DuplicateList(const std::vector<engine::DuplicateGroup>& groups);

  std::size_t groupCount() const { return groups_.size(); }
  std::size_t fileCount() const { return paths_.size(); }

  // The first file of `group` and the number of its files.
  std::size_t firstFile(std::size_t group) const { return groups_[group].first; }
  std::size_t filesIn(std::size_t group) const { return groups_[group].count; }
  // The group that `file` belongs to.
  std::size_t groupOf(std::size_t file) const;
  // The group's common length, and what keeping only its first file would give back.
  std::int64_t length(std::size_t group) const { return groups_[group].length; }
  std::int64_t wastedBytes(std::size_t group) const;
  // The sum of every group's wasted bytes.
  std::int64_t totalWasted() const { return totalWasted_; }

  std::string_view path(std::size_t file) const { return paths_[file]; }
  // The best copy of `group`: the file it keeps, never selectable.
  std::size_t bestCopy(std::size_t group) const { return groups_[group].best; }
  // Whether `file` is its group's best copy.
  bool isBestCopy(std::size_t file) const;
  // Why `file` stayed when a move was asked to take it; none for a file no move was asked to take.
  std::optional<engine::CopyOutcome> note(std::size_t file) const {
    return notes_.empty() ? std::nullopt : notes_[file];
  }

  // Every file but each group's best copy.
  Selection smartSelection() const;
  // The number of selected files that a move would take: the selected ones but the best copies.
  std::size_t movableCount(const Selection& selected) const;
  // The move of the selected files: for each group with a movable file, those files as the
  // copies that go, and the rest as the copies that stay, the best copy first.
  std::vector<engine::DuplicateMoveGroup> movePlan(const Selection& selected) const;
  // The list after the move of movePlan(selected) ended with `outcomes` (one per copy of the
  // plan, in its order): the copies that moved leave, a group left with fewer than two files
  // goes, and each copy that stayed carries what became of it as its note.
  DuplicateList afterMove(const Selection& selected, const std::vector<engine::CopyOutcome>& outcomes) const;
  // The list without the files that lay at or below one of `places` (standard paths as text), which moves
  // took away, by the path shown or the place the search found them at, with `selected` for it: a
  // group left with fewer than two files goes, one whose best copy went keeps its first file.
  // Notes stay. None when no file lay there.
  std::optional<std::pair<DuplicateList, Selection>> withoutMoved(const std::vector<std::string>& places,
                                                                  const Selection& selected) const;

 private:
  struct Group {
    std::size_t first = 0;
    std::size_t count = 0;
    std::size_t best = 0;  // the index of the best copy among the list's files
    std::int64_t length = 0;
    std::optional<Sha256::Digest> digest;
  };

  bool movable(const Selection& selected, std::size_t file) const { return selected[file] && !isBestCopy(file); }
  // The files for which `stays` holds, in order, each with its note of `notes` (none when it is
  // empty), and for each the file it was here; groups as withoutMoved says.
  std::pair<DuplicateList, std::vector<std::size_t>> keeping(const std::vector<bool>& stays,
                                                             const std::vector<std::optional<engine::CopyOutcome>>& notes) const;

  engine::CompactPathList paths_;
  // What each file was when the search hashed it: a move takes that very file or nothing.
  engine::ShownEntryList shown_;
  std::vector<Group> groups_;
  // Empty until a move left a note.
  std::vector<std::optional<engine::CopyOutcome>> notes_;
  std::int64_t totalWasted_ = 0;
};

}  // namespace morvantide::ui
