#include "ui/storage/duplicate_list.h"

#include <algorithm>
#include <limits>

#include "core/saturating_sum.h"
#include "ui/storage/duplicate_selection.h"

namespace morvantide::ui {
namespace {

// length x copies, held at the largest count rather than wrapped.
std::int64_t times(std::int64_t length, std::size_t copies) {
  std::int64_t product = 0;
  return __builtin_mul_overflow(length, copies, &product) ? std::numeric_limits<std::int64_t>::max() : product;
}

}  // namespace

DuplicateList::DuplicateList(const std::vector<engine::DuplicateGroup>& groups) {
  std::size_t files = 0;
  std::size_t text = 0;
  for (const auto& group : groups) {
    files += group.files.size();
    for (const auto& file : group.files) text += file.url.native().size();
  }
  paths_.reserve(files, text);
  groups_.reserve(groups.size());
  for (const auto& group : groups) {
    if (group.files.empty()) continue;
    const auto* best = duplicates::bestCopy(group);
    groups_.push_back(Group{.first = paths_.size(),
                            .count = group.files.size(),
                            .best = paths_.size() + static_cast<std::size_t>(best - group.files.data()),
                            .length = group.files.front().sizeBytes,
                            .digest = group.digest});
    for (const auto& file : group.files) paths_.push_back(file.url);
    totalWasted_ = saturatingAdd(totalWasted_, wastedBytes(groups_.size() - 1));
  }
}

std::size_t DuplicateList::groupOf(std::size_t file) const {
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
  for (const auto& group : groups_) count -= selected[group.best] ? 1 : 0;
  return count;
}

std::vector<engine::DuplicateMoveGroup> DuplicateList::movePlan(const Selection& selected) const {
  std::vector<engine::DuplicateMoveGroup> plan;
  for (const auto& group : groups_) {
    engine::DuplicateMoveGroup move{.length = group.length, .digest = group.digest};
    move.kept.push_back(paths_[group.best]);
    for (std::size_t file = group.first; file < group.first + group.count; ++file) {
      if (movable(selected, file)) {
        move.copies.push_back(paths_[file]);
      } else if (file != group.best) {
        move.kept.push_back(paths_[file]);
      }
    }
    if (!move.copies.empty()) plan.push_back(std::move(move));
  }
  return plan;
}

DuplicateList DuplicateList::afterMove(const Selection& selected, const std::vector<engine::CopyFate>& fates) const {
  DuplicateList after;
  after.groups_.reserve(groups_.size());
  // Walks the files as movePlan did, so that the n-th copy of the plan meets the n-th fate.
  std::size_t copy = 0;
  std::vector<std::optional<engine::CopyFate>> notes;
  for (const auto& group : groups_) {
    std::vector<std::size_t> staying;
    std::vector<std::optional<engine::CopyFate>> groupNotes;
    for (std::size_t file = group.first; file < group.first + group.count; ++file) {
      std::optional<engine::CopyFate> fate;
      if (movable(selected, file)) fate = copy < fates.size() ? fates[copy++] : engine::CopyFate::notReached;
      if (fate == engine::CopyFate::moved) continue;
      staying.push_back(file);
      // A copy the move never came to stays as it was, without a note.
      groupNotes.push_back(fate == engine::CopyFate::notReached ? std::nullopt : fate);
    }
    if (staying.size() < 2) continue;
    Group kept{.first = after.paths_.size(), .count = staying.size(), .length = group.length, .digest = group.digest};
    for (const auto file : staying) {
      if (file == group.best) kept.best = after.paths_.size();
      after.paths_.push_back(paths_[file]);
    }
    after.groups_.push_back(kept);
    notes.insert(notes.end(), groupNotes.begin(), groupNotes.end());
    after.totalWasted_ = saturatingAdd(after.totalWasted_, after.wastedBytes(after.groups_.size() - 1));
  }
  if (std::any_of(notes.begin(), notes.end(), [](const auto& note) { return note.has_value(); })) {
    after.notes_ = std::move(notes);
  }
  return after;
}

}  // namespace morvantide::ui
