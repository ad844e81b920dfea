#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "core/result.h"
#include "platform/audit_log.h"
#include "platform/environment.h"
#include "platform/file_system.h"
#include "core/enum_cases.h"

namespace morvantide::engine {

// What became of one item a cleaning feature was asked to move: moved to the Trash, refused by a
// path gate (nothing was touched), the move failed (the item stays where it was), or skipped:
// the entry is no longer the one the user was shown, or safe mode keeps it (nothing was touched).
enum class CleanOutcome { trashed, blocked, failed, skipped };

// "trashed", "blocked", "failed" or "skipped".
std::string_view rawValue(CleanOutcome outcome);

// Why a move to the Trash failed, in words the user is told.
enum class MoveFailureReason {
  // No room is left on the disk (ENOSPC), or the user's share of it is used up (EDQUOT).
  diskFull,
  // The disk is mounted read-only (EROFS).
  readOnly,
  // The system refused the user the change (EACCES, EPERM): a folder that is not theirs to change,
  // or a Trash of someone else's.
  notPermitted,
  // The entry lies on a second mount of the home's own disk (a folder of it bound elsewhere), and
  // the Trash at that mount's top cannot be used: no rename crosses from one mount to another.
  secondMount,
  // A file system is mounted between the folder the entry was found below and the entry, which no
  // move enters (EXDEV on the way).
  mountOnTheWay,
  // The entry's disk has no Trash that may be used (EXDEV otherwise): none can be made at its top,
  // or the one there is not safe to use.
  noTrash,
  // A folder on the entry's way was replaced by a link or a file (ELOOP, ENOTDIR).
  folderReplaced,
  // A file system is mounted on the entry itself (EBUSY).
  mountedOn,
  // Anything else.
  other,
};

// "diskFull", "readOnly", ...: how the cleanup history keeps it.
std::string_view rawValue(MoveFailureReason reason);
// What the user is told, after "could not be moved to Trash: " ("the disk is full"); none for
// `other`.
std::optional<std::string_view> reasonText(MoveFailureReason reason);
// The reason of a move that failed with `error`; `onSecondMount` says whether the entry lies on a
// second mount of the home's disk, and `mountOnTheWay` whether a file system is mounted between
// the entry and the folder it was reached from; each is asked only where the move failed for
// crossing mounts.
MoveFailureReason failureReasonOf(const Error& error, const std::function<bool()>& onSecondMount,
                                  const std::function<bool()>& mountOnTheWay = {});
// The same for a move of the very entry `entry` on `fs`, whose second mounts `env`'s home tells.
MoveFailureReason failureReasonOf(const Error& error, const platform::FileSystem& fs, const platform::Environment& env,
                                  const platform::ShownEntry& entry);

// What became of an entry a gate let through, by what its move to the Trash says: trashed;
// skipped when it is no longer the entry shown (platform::isChangedSinceShown); failed otherwise.
CleanOutcome outcomeOfMove(const Result<std::filesystem::path>& moved);

// The audit trail of every move to the Trash: one line per item attempted and one summary
// line per junk clean, under the category "clean".
class CleanOperationLogger {
 public:
  explicit CleanOperationLogger(platform::AuditLog& log) : log_(log) {}

  // "[source] outcome path (N B)", with " — detail" appended when a detail is given.
  void record(std::string_view source, std::string_view path, std::int64_t bytes, CleanOutcome outcome,
              std::optional<std::string_view> detail = std::nullopt);
  // "[source] batch complete: N trashed, N blocked, N failed, N B freed", with ", N skipped" after
  // the failed figure when any item was skipped.
  void recordBatch(std::string_view source, std::int64_t succeeded, std::int64_t blocked, std::int64_t failed,
                   std::int64_t totalBytes, std::int64_t skipped = 0);

  // The texts that record and recordBatch write.
  static std::string itemLine(std::string_view source, std::string_view path, std::int64_t bytes, CleanOutcome outcome,
                              std::optional<std::string_view> detail = std::nullopt);
  static std::string batchLine(std::string_view source, std::int64_t succeeded, std::int64_t blocked,
                               std::int64_t failed, std::int64_t totalBytes, std::int64_t skipped = 0);

  // The log category of every line written here.
  static constexpr std::string_view category = "clean";

 private:
  platform::AuditLog& log_;
};

}  // namespace morvantide::engine

namespace morvantide {
template <>
std::span<const engine::CleanOutcome> allCases<engine::CleanOutcome>();
template <>
std::optional<engine::CleanOutcome> fromRawValue<engine::CleanOutcome>(
    std::string_view raw);
template <>
std::span<const engine::MoveFailureReason> allCases<engine::MoveFailureReason>();
template <>
std::optional<engine::MoveFailureReason> fromRawValue<engine::MoveFailureReason>(std::string_view raw);
}  // namespace morvantide
