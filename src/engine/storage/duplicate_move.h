#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <stop_token>
#include <string_view>
#include <vector>

#include "core/sha256.h"
#include "engine/common/clean_operation_logger.h"
#include "engine/storage/compact_path_list.h"
#include "engine/storage/shown_entry_list.h"
#include "platform/file_system.h"

namespace morvantide::engine {

// One group's share of a move of duplicates to the Trash: the copies that go, and the copies that
// stay, of which one must still hold the group's content at the moment the others go.
struct DuplicateMoveGroup {
  std::int64_t length = 0;               // the group's common length
  std::optional<Sha256::Digest> digest;  // the group's content as the search read it
  CompactPathList kept;                  // the copies that stay, the one looked at first first
  CompactPathList copies;                // the copies to move, in list order
  // What each copy to move was when the search hashed it, in the copies' order: a copy goes only
  // while it is still that file, unmodified. A copy without one never goes.
  ShownEntryList shown;
};

// What became of one copy of a move of duplicates. The three "kept copy" fates leave every copy
// of the group where it was.
enum class CopyFate {
  moved,
  keptCopyMissing,  // no copy that stays is a regular file in place any more
  keptCopyIsCopy,   // the copy that stays is one of the copies to move, under another path
  keptCopyChanged,  // the copy that stays no longer has the group's length or SHA-256
  changed,          // the copy is no longer the file the search hashed (replaced, or modified since)
  failed,           // refused by the home-folder gate, or the move itself failed
  notReached,       // the move was stopped before it came to this copy
};

// What became of one copy of a move, and for a copy whose move failed, why, where that is known.
struct CopyOutcome {
  CopyFate fate = CopyFate::notReached;
  std::optional<MoveFailureReason> why = std::nullopt;

  bool operator==(const CopyOutcome&) const = default;
};

// Why no copy that stays can be counted on for `group`, looked at now: none when one of them
// (the first that passes, in order) is a regular file in place, not one of the copies to move
// under another path, and still has the group's length and SHA-256, read afresh with `hasher`
// and `buffer`. When none passes, the reason is that of the first copy that stays. A group
// without a digest has no copy that can be counted on (keptCopyChanged); so has one whose
// reading is stopped by `stop`.
std::optional<CopyFate> checkKeptCopies(const platform::FileSystem& fs, const DuplicateMoveGroup& group,
                                        Sha256& hasher, std::span<std::byte> buffer, std::stop_token stop = {});

// The detail of the cleaning log's "blocked" line for a copy that stayed because of `fate`.
std::string_view keptCopyDetail(CopyFate fate);

// The number of copies to move over all of `groups`.
std::size_t copyCount(const std::vector<DuplicateMoveGroup>& groups);

// Told after each copy of a move, in the move's order: the copy's group, its position among the
// group's copies, what became of it, and for a copy whose move failed, why.
using DuplicateMoveProgress = std::function<void(const DuplicateMoveGroup& group, std::size_t copy, CopyFate fate,
                                                 std::optional<MoveFailureReason> why)>;

}  // namespace morvantide::engine
