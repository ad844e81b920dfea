#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "core/result.h"
#include "platform/audit_log.h"
#include "platform/file_system.h"
#include "core/enum_cases.h"

namespace morvantide::engine {

// What became of one item a cleaning feature was asked to move: moved to the Trash, refused by a
// path gate (nothing was touched), the move failed (the item stays where it was), or skipped:
// the entry is no longer the one the user was shown, or safe mode keeps it (nothing was touched).
enum class CleanOutcome { trashed, blocked, failed, skipped };

// "trashed", "blocked", "failed" or "skipped".
std::string_view rawValue(CleanOutcome outcome);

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
}  // namespace morvantide
