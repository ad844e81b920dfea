/*
 * Turns a duplicate search's groups into one flat, unchanging list and derives new lists from it.
 * The constructor lays every group's files end to end and records each group's start, size, best
 * copy, length and digest. movePlan turns a selection into move groups. afterMove walks the files
 * in that same order to pair each planned copy with its outcome, and withoutMoved drops the files
 * under moved places. Both hand the survivors to keeping, which rebuilds the groups, renumbers the
 * best copies and carries the notes.
 */
#include "ui/storage/duplicate_list.h"

#include <algorithm>
#include <limits>
#include <string_view>
#include <unordered_set>

#include "core/saturating_sum.h"
#include "ui/storage/duplicate_selection.h"

namespace morvantide::ui {
namespace {

// length x copies, held at the largest count rather than wrapped.
std::int64_t times(std::int64_t length, std::size_t copies) {
  // The builtin computes the exact product and reports whether it fits in int64. A length of 2^62
  // times 4 copies does not fit, so the largest int64 is returned.
  std::int64_t product = 0;
  return __builtin_mul_overflow(length, copies, &product) ? std::numeric_limits<std::int64_t>::max() : product;
}

// True when the standard path `path` is one of `places` or lies below one: it and each folder
// above it are looked up, so that many places cost no more than one.
bool liesAtOrBelow(std::string_view path, const std::unordered_set<std::string_view>& places) {
  if (path.empty()) return false;
  // Tries the whole path, then each prefix that ends before a slash. For "/a/b" it looks up
  // "/a/b", then "/a", and stops when the slash found is at 0; the root is checked last.
  for (std::size_t end = path.size(); end > 0; end = path.rfind('/', end - 1)) {
    if (places.contains(path.substr(0, end))) return true;
  }
  return places.contains("/");
}

}  // namespace

DuplicateList::DuplicateList(const std::vector<engine::DuplicateGroup>& groups) {
  std::size_t files = 0;
  std::size_t text = 0;
  for (const auto& group : groups) {
    files += group.files.size();
    for (const auto& file : group.files) text += file.urlText().size();
  }
  paths_.reserve(files, text);
  groups_.reserve(groups.size());
  for (const auto& group : groups) {
    // A group without files has no best copy, since bestCopy gives none for it, so it is left out.
    // Each group's first index therefore lies above the one before it, which groupOf relies on.
    if (group.files.empty()) continue;
    const auto* best = duplicates::bestCopy(group);
    groups_.push_back(Group{.first = paths_.size(),
                            .count = group.files.size(),
                            .best = paths_.size() + static_cast<std::size_t>(best - group.files.data()),
                            .length = group.files.front().sizeBytes,
                            .digest = group.digest});
    for (std::size_t i = 0; i < group.files.size(); ++i) {
      paths_.push_back(std::string_view(group.files[i].urlText()));
      if (i < group.shown.size()) {
        shown_.push_back(group.shown, i);
      } else {
        const auto& shown = group.files[i].shown;
        shown_.push_back(shown ? std::optional(*shown) : std::nullopt);
      }
    }
    totalWasted_ = saturatingAdd(totalWasted_, wastedBytes(groups_.size() - 1));
  }
}

std::size_t DuplicateList::groupOf(std::size_t file) const {
  // Finds the first group that starts after `file` and steps back one. With groups starting at 0,
  // 3 and 7, file 5 stops at the group at 7 and gives group 1. `file` must be below fileCount.
  const auto after = std::upper_bound(groups_.begin(), groups_.end(), file,
                                      [](std::size_t f, const Group& group) { return f < group.first; });
  return static_cast<std::size_t>(after - groups_.begin()) - 1;
}

std::int64_t DuplicateList::wastedBytes(std::size_t group) const {
  return times(groups_[group].length, groups_[group].count - 1);
}

bool DuplicateList::isBestCopy(std::size_t file) const { return groups_[groupOf(file)].best == file; }

DuplicateList::Selection DuplicateList::smartSelection() const {
  Selection selected(fileCount(), true);
  for (const auto& group : groups_) selected[group.best] = false;
  return selected;
}

std::size_t DuplicateList::movableCount(const Selection& selected) const {
  std::size_t count = 0;
  for (std::size_t file = 0; file < fileCount(); ++file) count += selected[file] ? 1 : 0;
  // Selected best copies were counted above but never move, so they are taken back out. With all
  // three files of one group selected, the count is 3 - 1 = 2.
  for (const auto& group : groups_) count -= selected[group.best] ? 1 : 0;
  return count;
}

std::vector<engine::DuplicateMoveGroup> DuplicateList::movePlan(const Selection& selected) const {
  std::vector<engine::DuplicateMoveGroup> plan;
  for (const auto& group : groups_) {
    engine::DuplicateMoveGroup move;
    move.length = group.length;
    move.digest = group.digest;
    move.kept.push_back(paths_[group.best]);
    for (std::size_t file = group.first; file < group.first + group.count; ++file) {
      if (movable(selected, file)) {
        move.copies.push_back(paths_[file]);
        move.shown.push_back(shown_[file]);
      } else if (file != group.best) {
        move.kept.push_back(paths_[file]);
      }
    }
    // Groups with nothing to move are left out. The plan's copies are then exactly the movable
    // files in list order, which is the order afterMove counts them in.
    if (!move.copies.empty()) plan.push_back(std::move(move));
  }
  return plan;
}

DuplicateList DuplicateList::afterMove(const Selection& selected,
                                       const std::vector<engine::CopyOutcome>& outcomes) const {
  // Walks the files as movePlan did, so that the n-th copy of the plan meets the n-th outcome.
  std::size_t copy = 0;
  std::vector<bool> stays(fileCount(), true);
  std::vector<std::optional<engine::CopyOutcome>> notes(fileCount());
  for (std::size_t file = 0; file < fileCount(); ++file) {
    if (!movable(selected, file)) continue;
    const auto outcome = copy < outcomes.size() ? outcomes[copy++] : engine::CopyOutcome{};
    stays[file] = outcome.fate != engine::CopyFate::moved;
    // A copy the move never came to stays as it was, without a note.
    if (outcome.fate != engine::CopyFate::notReached) notes[file] = outcome;
  }
  return keeping(stays, notes).first;
}

std::optional<std::pair<DuplicateList, DuplicateList::Selection>> DuplicateList::withoutMoved(
    const std::vector<std::string>& places, const Selection& selected) const {
  // Told of every move of any clean, so looked at as text: a list of a hundred thousand files
  // is gone through at once.
  std::unordered_set<std::string_view> moved;
  for (const auto& place : places) moved.insert(place);
  std::vector<bool> stays(fileCount(), true);
  std::string shown;
  for (std::size_t file = 0; file < fileCount(); ++file) {
    shown_.pathText(file, shown);
    // A file goes when either the place the search found it or the path it was shown at lies at or
    // below a moved place.
    stays[file] = !liesAtOrBelow(paths_[file], moved) && !liesAtOrBelow(shown, moved);
  }
  if (std::all_of(stays.begin(), stays.end(), [](bool stay) { return stay; })) return std::nullopt;
  auto [after, from] = keeping(stays, notes_);
  Selection selection;
  // `from` gives each surviving file's old number, and the old selection flag follows it. A file
  // past the end of a shorter selection counts as unselected.
  for (const auto file : from) selection.push_back(file < selected.size() && selected[file]);
  return std::pair{std::move(after), std::move(selection)};
}

std::pair<DuplicateList, std::vector<std::size_t>> DuplicateList::keeping(
    const std::vector<bool>& stays, const std::vector<std::optional<engine::CopyOutcome>>& notes) const {
  DuplicateList after;
  after.groups_.reserve(groups_.size());
  std::vector<std::size_t> from;
  std::vector<std::optional<engine::CopyOutcome>> kept;
  for (const auto& group : groups_) {
    std::vector<std::size_t> staying;
    for (std::size_t file = group.first; file < group.first + group.count; ++file) {
      if (stays[file]) staying.push_back(file);
    }
    if (staying.size() < 2) continue;
    Group left{.first = after.paths_.size(), .count = staying.size(), .length = group.length, .digest = group.digest};
    // Starts at the first surviving file in case the best copy did not survive; the loop moves it
    // back to the best copy when it did.
    left.best = left.first;
    for (const auto file : staying) {
      if (file == group.best) left.best = after.paths_.size();
      after.paths_.push_back(paths_[file]);
      after.shown_.push_back(shown_, file);
      from.push_back(file);
      kept.push_back(notes.empty() ? std::nullopt : notes[file]);
    }
    after.groups_.push_back(left);
    after.totalWasted_ = saturatingAdd(after.totalWasted_, after.wastedBytes(after.groups_.size() - 1));
  }
  // Notes are stored only when some file has one. For lists no move touched, notes_ stays empty
  // and note() answers none without indexing.
  if (std::any_of(kept.begin(), kept.end(), [](const auto& note) { return note.has_value(); })) {
    after.notes_ = std::move(kept);
  }
  return {std::move(after), std::move(from)};
}

}  // namespace morvantide::ui
