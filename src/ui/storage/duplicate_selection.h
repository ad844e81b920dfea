#pragma once

#include <string_view>

#include "engine/storage/storage_results.h"

// Which copy of a set of identical files the Duplicate Finder keeps.
namespace morvantide::ui::duplicates {

using engine::DuplicateGroup;
using engine::LargeFile;

// How well organized the folder of a file looks, from its path: -3 for each of "downloads",
// "desktop/", "/tmp/", "temp", "unzipped", "untitled", "inbox", "imports", "duplicate" and
// "unsorted", +2 for each of "pictures", "movies", "music", "documents" and "projects" (each
// found anywhere in the lower-cased path, counted once), -2 once for "copy" or a number in
// parentheses such as "(1)", and +1 for every non-empty component of the path.
int organizationScore(std::string_view path);

// The copy a group keeps: the file with the highest score, the earliest of equal scores. None
// only for a group without files.
const LargeFile* bestCopy(const DuplicateGroup& group);

}  // namespace morvantide::ui::duplicates
