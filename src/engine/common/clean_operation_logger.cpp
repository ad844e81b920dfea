/*
 * Maps the outcome of each move to the Trash, and the reason a move failed, to the raw names the
 * history keeps and to the text the user sees. It also sorts an error into a reason and writes the
 * item and batch lines to the audit log under "clean". The reason table is the single source:
 * rawValue, reasonText and the reason list behind allCases and fromRawValue all read it.
 */
#include "engine/common/clean_operation_logger.h"

#include <fmt/format.h>

#include <array>

#include "platform/trash.h"

namespace morvantide::engine {
namespace {

// The order in which allCases lists the outcomes and fromRawValue tries them.
constexpr std::array<CleanOutcome, 4> kOutcomes{CleanOutcome::trashed, CleanOutcome::blocked, CleanOutcome::failed,
                                                CleanOutcome::skipped};
// Each reason with how the history keeps it and what the user is told.
struct ReasonCase {
  MoveFailureReason reason;
  std::string_view raw;
  std::optional<std::string_view> text;
};
// One row per reason. A reason left out here would fall through caseOf to the last row and be
// stored and shown as other.
constexpr std::array<ReasonCase, 9> kReasonCases{{
    {MoveFailureReason::diskFull, "diskFull", "the disk is full"},
    {MoveFailureReason::readOnly, "readOnly", "the disk is read-only"},
    {MoveFailureReason::notPermitted, "notPermitted", "the system denied permission"},
    {MoveFailureReason::secondMount, "secondMount", "it lies on a second mount of the same disk"},
    {MoveFailureReason::mountOnTheWay, "mountOnTheWay", "another disk is mounted on its way"},
    {MoveFailureReason::noTrash, "noTrash", "its disk has no Trash it may go to"},
    {MoveFailureReason::folderReplaced, "folderReplaced", "a folder on its way was replaced"},
    {MoveFailureReason::mountedOn, "mountedOn", "a disk is mounted on it"},
    {MoveFailureReason::other, "other", std::nullopt},
}};
// Derived from the table at compile time, so the reason list and its order always follow the rows.
constexpr auto kReasons = [] {
  std::array<MoveFailureReason, kReasonCases.size()> reasons{};
  for (std::size_t i = 0; i < reasons.size(); ++i) reasons[i] = kReasonCases[i].reason;
  return reasons;
}();

const ReasonCase& caseOf(MoveFailureReason reason) {
  for (const auto& known : kReasonCases) {
    if (known.reason == reason) return known;
  }
  // Only for a value outside the table; it then reads as other, with no text.
  return kReasonCases.back();
}

}  // namespace

CleanOutcome outcomeOfMove(const Result<std::filesystem::path>& moved) {
  // A move that returned a path counts as trashed. Among failures, only a changed-since-shown
  // error counts as skipped; every other error counts as failed.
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

std::string_view rawValue(MoveFailureReason reason) { return caseOf(reason).raw; }

std::optional<std::string_view> reasonText(MoveFailureReason reason) { return caseOf(reason).text; }

MoveFailureReason failureReasonOf(const Error& error, const std::function<bool()>& onSecondMount,
                                  const std::function<bool()>& mountOnTheWay) {
  // A full disk says so whatever step of the move met it: the Trash's folders, the info file or
  // the rename itself.
  switch (error.code) {
    case ENOSPC:
    case EDQUOT: return MoveFailureReason::diskFull;
    case EROFS: return MoveFailureReason::readOnly;
    case EACCES:
    case EPERM: return MoveFailureReason::notPermitted;
    case ELOOP:
    case ENOTDIR: return MoveFailureReason::folderReplaced;
    case EBUSY: return MoveFailureReason::mountedOn;
    // Only a cross-device error consults the callbacks, and the second-mount one first, so when
    // both would say yes the reason is secondMount. An empty callback counts as no, so with
    // neither given, EXDEV becomes noTrash.
    case EXDEV:
      if (onSecondMount && onSecondMount()) return MoveFailureReason::secondMount;
      if (mountOnTheWay && mountOnTheWay()) return MoveFailureReason::mountOnTheWay;
      return MoveFailureReason::noTrash;
    // Any code not listed above, zero included, gives other.
    default: return MoveFailureReason::other;
  }
}

MoveFailureReason failureReasonOf(const Error& error, const platform::FileSystem& fs, const platform::Environment& env,
                                  const platform::ShownEntry& entry) {
  // Reads the entry without following links, so a link is judged where it lies, not by its target.
  // The status is read afresh inside each callback, and the callbacks run only for EXDEV.
  const auto status = [&] { return fs.status(entry.path(), platform::FollowLinks::no); };
  return failureReasonOf(
      error,
      [&] {
        const auto now = status();
        // A status that cannot be read counts as not lying on a second mount.
        return now && platform::isOnSecondMount(fs, env, *now);
      },
      [&] {
        // The entry is reached from its base folder, or from the root of the mount it was found on.
        const auto now = status();
        const auto base = fs.status(entry.base, platform::FollowLinks::no);
        // Yes only when both statuses are read and the base's mount identity does not hold the
        // entry; an unreadable status gives no.
        return now && base && !platform::MountIdentity::of(*base).holds(*now);
      });
}

std::string CleanOperationLogger::itemLine(std::string_view source, std::string_view path, std::int64_t bytes,
                                           CleanOutcome outcome, std::optional<std::string_view> detail) {
  // Example: source "smart", outcome trashed, path "/tmp/a" and 42 bytes give "[smart] trashed
  // /tmp/a (42 B)".
  std::string line = fmt::format("[{}] {} {} ({} B)", source, rawValue(outcome), path, bytes);
  if (detail) line += fmt::format(" \u2014 {}", *detail);
  return line;
}

std::string CleanOperationLogger::batchLine(std::string_view source, std::int64_t succeeded, std::int64_t blocked,
                                            std::int64_t failed, std::int64_t totalBytes, std::int64_t skipped) {
  // A clean that skipped nothing writes the line readers have always known.
  const std::string skippedPart = skipped > 0 ? fmt::format(", {} skipped", skipped) : std::string();
  // Example: 3 trashed, 1 blocked, 0 failed, 2 skipped and 1024 bytes give "[smart] batch
  // complete: 3 trashed, 1 blocked, 0 failed, 2 skipped, 1024 B freed". A skipped count of zero or
  // less adds nothing.
  return fmt::format("[{}] batch complete: {} trashed, {} blocked, {} failed{}, {} B freed", source, succeeded, blocked,
                     failed, skippedPart, totalBytes);
}

void CleanOperationLogger::record(std::string_view source, std::string_view path, std::int64_t bytes,
                                  CleanOutcome outcome, std::optional<std::string_view> detail) {
  // Writes exactly the text itemLine builds, so that static and this call always agree.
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
  // Exact match over the four outcomes, so "trashed" finds trashed and "Trashed" finds none.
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
  // Exact match on the history names, so a stored "diskFull" reads back as diskFull and an unknown
  // name gives none.
  for (const auto reason : engine::kReasons) {
    if (engine::rawValue(reason) == raw) return reason;
  }
  return std::nullopt;
}

}  // namespace morvantide
