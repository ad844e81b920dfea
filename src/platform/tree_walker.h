#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <stop_token>
#include <vector>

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
  // As `du` counts the space a tree takes: the folders' own blocks too, the root's included, a
  // file with several names in the tree once, and a folder that a mount shows twice once: a
  // mount's root is entered only when it shows no folder of the tree, nor one holding the root
  // (a bind mount of a folder inside itself, or of a folder reached elsewhere, adds nothing).
  diskUsage,
};

// What several trees measured together by the diskUsage rule share.
enum class SharedContent {
  // Each tree is measured as if alone.
  countedInEach,
  // As `du -s` of a folder holding them all: a file with names in several trees, and a folder
  // shown in several, counts in the first of them whose measurement is whole, and in no other.
  countedOnce,
};

// The allocated size of everything below a folder by `rule` (links counted as links, hidden
// entries included). A root that is not a folder counts its own allocated size; a missing root
// counts 0.
TreeSize allocatedTreeSize(const FileSystem& fs, const std::filesystem::path& root, std::stop_token stop = {},
                           SizeRule rule = SizeRule::filesOnly);

// What moving a tree away frees, and the newest modification date in it.
struct TreeMeasure {
  std::int64_t bytes = 0;
  bool complete = true;  // false when the walk was cancelled before the end
  // False when a part of the tree could not be looked at: a folder that could not be listed, an
  // entry that could not be stat-ed (but for one gone since its folder was listed), a mount below
  // the root, a walk cancelled before the end. When that part last changed is not known.
  bool seenWhole = true;
  // The newest modification date of the root's own entry and of every entry below it (a link's
  // own date), none when the root cannot be read. A folder that cannot be listed adds its own
  // date only.
  std::optional<SystemTime> newestModified;
};

// Measures `root` by the filesOnly rule, but for a file with several names: it counts once, and
// only when the walk meets all of them (its link count), since moving the tree away frees none of
// its data while a name outside it is left. In the same walk, from the same status reads, finds
// the newest modification date in it and whether every part of it could be looked at.
TreeMeasure measureTree(const FileSystem& fs, const std::filesystem::path& root, std::stop_token stop = {});
// measureTree of a root whose own status (not following a link) the caller has read.
TreeMeasure measureTree(const FileSystem& fs, const std::filesystem::path& root, const FileStatus& rootStatus,
                        std::stop_token stop = {});

// The allocated size of each root by `rule`, each as allocatedTreeSize measures it but for what
// `shared` takes out. A root inside another is measured within the walk of the one that holds
// it, and counts in both. A result is incomplete when `stop` was requested before its walk ended.
std::vector<TreeSize> allocatedTreeSizes(const FileSystem& fs, const std::vector<std::filesystem::path>& roots,
                                         std::stop_token stop = {}, SizeRule rule = SizeRule::filesOnly,
                                         SharedContent shared = SharedContent::countedInEach);

}  // namespace morvantide::platform
