#include "engine/storage/duplicate_move.h"

#include <set>
#include <utility>

#include "engine/storage/duplicate_search.h"

namespace morvantide::engine {

std::optional<CopyFate> checkKeptCopies(const platform::FileSystem& fs, const DuplicateMoveGroup& group,
                                        Sha256& hasher, std::span<std::byte> buffer, std::stop_token stop) {
  // A copy that stays can be a copy that goes under another path: a folder replaced by a link to
  // another since the search, or one mounted twice. Moving it would move the content itself.
  std::set<std::pair<std::uint64_t, std::uint64_t>> going;
  for (const auto copy : group.copies) {
    if (const auto status = fs.status(std::filesystem::path(copy), platform::FollowLinks::no)) {
      going.emplace(status->device, status->inode);
    }
  }
  std::optional<CopyFate> first;
  for (std::size_t i = 0; i < group.kept.size(); ++i) {
    const auto problem = [&]() -> std::optional<CopyFate> {
      // Opened without following a link; what is checked is what was opened, whatever the
      // path names by the time the copies go.
      auto file = fs.openRegularFile(group.kept.path(i));
      if (!file) return CopyFate::keptCopyMissing;
      if (going.contains({file->status().device, file->status().inode})) return CopyFate::keptCopyIsCopy;
      if (!group.digest || file->status().size != group.length) return CopyFate::keptCopyChanged;
      const auto digest = duplicate_search::digestOfFile(hasher, *file, buffer, stop);
      if (!digest || *digest != *group.digest) return CopyFate::keptCopyChanged;
      return std::nullopt;
    }();
    if (!problem) return std::nullopt;
    if (!first) first = problem;
  }
  return first.value_or(CopyFate::keptCopyMissing);
}

std::string_view keptCopyDetail(CopyFate fate) {
  switch (fate) {
    case CopyFate::keptCopyMissing:
      return "no copy that stays is left in place";
    case CopyFate::keptCopyIsCopy:
      return "the copy that stays is this same file";
    case CopyFate::keptCopyChanged:
      return "the copy that stays no longer has the same content";
    default:
      return {};
  }
}

std::size_t copyCount(const std::vector<DuplicateMoveGroup>& groups) {
  std::size_t count = 0;
  for (const auto& group : groups) count += group.copies.size();
  return count;
}

}  // namespace morvantide::engine
