#include "engine/common/clean_operation_logger.h"

#include <fmt/format.h>

#include <array>

#include "platform/trash.h"

namespace morvantide::engine {
namespace {

constexpr std::array<CleanOutcome, 4> kOutcomes{CleanOutcome::trashed, CleanOutcome::blocked, CleanOutcome::failed,
                                                CleanOutcome::skipped};
constexpr std::array<MoveFailureReason, 3> kReasons{MoveFailureReason::diskFull, MoveFailureReason::secondMount,
                                                    MoveFailureReason::other};

}  // namespace

CleanOutcome outcomeOfMove(const Result<std::filesystem::path>& moved) {
  if (moved) return CleanOutcome::trashed;
  return platform::isChangedSinceShown(moved.error()) ? CleanOutcome::skipped : CleanOutcome::failed;
}

std::string_view rawValue(CleanOutcome outcome) {
  switch (outcome) {
    case CleanOutcome::trashed: return "trashed";
    case CleanOutcome::blocked: return "blocked";
    case CleanOutcome::failed: return "failed";
    case CleanOutcome::skipped: return "skipped";
  }
  return "failed";
}

std::string_view rawValue(MoveFailureReason reason) {
  switch (reason) {
    case MoveFailureReason::diskFull: return "diskFull";
    case MoveFailureReason::secondMount: return "secondMount";
    case MoveFailureReason::other: return "other";
  }
  return "other";
}

std::optional<std::string_view> reasonText(MoveFailureReason reason) {
  switch (reason) {
    case MoveFailureReason::diskFull: return "the disk is full";
    case MoveFailureReason::secondMount: return "it lies on a second mount of the same disk";
    case MoveFailureReason::other: return std::nullopt;
  }
  return std::nullopt;
}

MoveFailureReason failureReasonOf(const Error& error, const std::function<bool()>& onSecondMount) {
  // A full disk says so whatever step of the move met it: the Trash's folders, the info file or
  // the rename itself.
  if (error.code == ENOSPC || error.code == EDQUOT) return MoveFailureReason::diskFull;
  if (error.code == EXDEV && onSecondMount && onSecondMount()) return MoveFailureReason::secondMount;
  return MoveFailureReason::other;
}

MoveFailureReason failureReasonOf(const Error& error, const platform::FileSystem& fs, const platform::Environment& env,
                                  const platform::ShownEntry& entry) {
  return failureReasonOf(error, [&] {
    const auto status = fs.status(entry.path(), platform::FollowLinks::no);
    return status && platform::isOnSecondMount(fs, env, *status);
  });
}

std::string CleanOperationLogger::itemLine(std::string_view source, std::string_view path, std::int64_t bytes,
                                           CleanOutcome outcome, std::optional<std::string_view> detail) {
  std::string line = fmt::format("[{}] {} {} ({} B)", source, rawValue(outcome), path, bytes);
  if (detail) line += fmt::format(" \u2014 {}", *detail);
  return line;
}

std::string CleanOperationLogger::batchLine(std::string_view source, std::int64_t succeeded, std::int64_t blocked,
                                            std::int64_t failed, std::int64_t totalBytes, std::int64_t skipped) {
  // A clean that skipped nothing writes the line readers have always known.
  const std::string skippedPart = skipped > 0 ? fmt::format(", {} skipped", skipped) : std::string();
  return fmt::format("[{}] batch complete: {} trashed, {} blocked, {} failed{}, {} B freed", source, succeeded, blocked,
                     failed, skippedPart, totalBytes);
}

void CleanOperationLogger::record(std::string_view source, std::string_view path, std::int64_t bytes,
                                  CleanOutcome outcome, std::optional<std::string_view> detail) {
  log_.write(category, itemLine(source, path, bytes, outcome, detail));
}

void CleanOperationLogger::recordBatch(std::string_view source, std::int64_t succeeded, std::int64_t blocked,
                                       std::int64_t failed, std::int64_t totalBytes, std::int64_t skipped) {
  log_.write(category, batchLine(source, succeeded, blocked, failed, totalBytes, skipped));
}

}  // namespace morvantide::engine

namespace morvantide {

template <>
std::span<const engine::CleanOutcome> allCases<engine::CleanOutcome>() {
  return engine::kOutcomes;
}

template <>
std::optional<engine::CleanOutcome> fromRawValue<engine::CleanOutcome>(
    std::string_view raw) {
  for (const auto outcome : engine::kOutcomes) {
    if (engine::rawValue(outcome) == raw) return outcome;
  }
  return std::nullopt;
}

}  // namespace morvantide

namespace morvantide {

template <>
std::span<const engine::MoveFailureReason> allCases<engine::MoveFailureReason>() {
  return engine::kReasons;
}

template <>
std::optional<engine::MoveFailureReason> fromRawValue<engine::MoveFailureReason>(std::string_view raw) {
  for (const auto reason : engine::kReasons) {
    if (engine::rawValue(reason) == raw) return reason;
  }
  return std::nullopt;
}

}  // namespace morvantide
