#pragma once

#include <cstdint>
#include <filesystem>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "core/uuid.h"
#include "engine/storage/storage_results.h"

// Which copies of a set of identical files the Duplicate Finder keeps and which it proposes to
// move to the Trash.
namespace morvantide::ui::duplicates {

using engine::DuplicateGroup;
using engine::LargeFile;
// The files marked to go to the Trash, by id.
using Selection = std::unordered_set<Uuid>;

// How well organized the folder of a file looks, from its path: -3 for each of "downloads",
// "desktop/", "/tmp/", "temp", "unzipped", "untitled", "inbox", "imports", "duplicate" and
// "unsorted", +2 for each of "pictures", "movies", "music", "documents" and "projects" (each
// found anywhere in the lower-cased path, counted once), -2 once for "copy" or a number in
// parentheses such as "(1)", and +1 for every non-empty component of the path.
int organizationScore(std::string_view path);

// The copy a group keeps: the file with the highest score, the earliest of equal scores. None
// only for a group without files.
const LargeFile* bestCopy(const DuplicateGroup& group);

// Every file of every group except each group's best copy.
Selection smartSelect(const std::vector<DuplicateGroup>& groups);

// One selected copy and the copies of its group that stay where they are.
struct CopyToMove {
  LargeFile file;
  std::vector<std::filesystem::path> kept;
};

// The selected files, groups in list order and files in group order. A group's best copy is
// never among them, whatever the selection holds, so every group keeps at least one file.
std::vector<CopyToMove> copiesToMove(const std::vector<DuplicateGroup>& groups, const Selection& selection);

// The groups without the files in `removed`, in their order; a group left with fewer than two
// files is dropped, and each remaining group is a new one (a new id) with its files in order.
std::vector<DuplicateGroup> withoutFiles(const std::vector<DuplicateGroup>& groups, const Selection& removed);

// What removing every copy but the first of each group would give back.
std::int64_t totalWasted(const std::vector<DuplicateGroup>& groups);

}  // namespace morvantide::ui::duplicates
