#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <stop_token>

#include "platform/file_system.h"

namespace morvantide::platform {

enum class WalkAction { enter, skip };

// Called for each entry below the root, with its lstat status; the answer matters for folders
// only: `skip` keeps the walk out of that folder.
using WalkVisitor = std::function<WalkAction(const std::filesystem::path& path, const FileStatus& status)>;

// Told of each folder that cannot be listed (`root` included) and each entry that cannot be
// stat-ed, with why, before the walk passes it over.
using WalkFailure = std::function<void(const std::filesystem::path& path, const Error& error)>;

// Walks everything below `root` depth-first, folder entries in name order, never following a
// symbolic link. A folder that cannot be listed and an entry that cannot be stat-ed are passed
// over (and told to `failed`). Returns false when it stopped early because `stop` was requested.
bool walkTree(const FileSystem& fs, const std::filesystem::path& root, const WalkVisitor& visit,
              std::stop_token stop = {}, const WalkFailure& failed = {});

struct TreeSize {
  std::int64_t bytes = 0;
  bool complete = true;   // false when the walk was cancelled before the end
};

// What a tree's allocated size counts.
enum class SizeRule {
  // st_blocks * 512 of every non-folder entry, once per name: the space its files hold.
  filesOnly,
  // As `du` counts the space a tree takes: the folders' own blocks too, the root's included, and
  // a file with several names in the tree once.
  diskUsage,
};

// The allocated size of everything below a folder by `rule` (links counted as links, hidden
// entries included). A root that is not a folder counts its own allocated size; a missing root
// counts 0.
TreeSize allocatedTreeSize(const FileSystem& fs, const std::filesystem::path& root, std::stop_token stop = {},
                           SizeRule rule = SizeRule::filesOnly);

}  // namespace morvantide::platform
