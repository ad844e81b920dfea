#include "app/duplicate_moves.h"

#include <algorithm>
#include <string>
#include <utility>

#include "app/report_pacer.h"
#include "engine/cleaning/cleanup_recording.h"
#include "platform/paths.h"

namespace morvantide::app {
namespace {

using namespace std::chrono_literals;

// How often a move tells the screen how far it has come: often enough for a bar that moves,
// seldom enough that a hundred thousand copies do not flood the GUI thread.
constexpr auto kReportInterval = 50ms;

}  // namespace

DuplicateMoves::DuplicateMoves(JobRunner& jobs, engine::CleanupHistoryStore& history,
                               const platform::Environment& env, QObject* parent)
    : QObject(parent), jobs_(jobs), history_(history), env_(env) {}

JobHandle DuplicateMoves::start(std::shared_ptr<engine::StorageScanner> scanner, Plan plan, QObject* context,
                                OnProgress onProgress, OnDone onDone) {
  // The move's context is this object, which lives as long as the run: the screen going away
  // neither stops the move nor loses its history entry, only its reports.
  auto handle = jobs_.runWithProgress<Progress>(
      this,
      [scanner = std::move(scanner), plan = std::move(plan), &history = history_, &env = env_](
          std::stop_token stop, const std::function<void(Progress)>& report) {
        const auto groups = plan();
        const std::size_t total = engine::copyCount(groups);
        ReportPacer pacer(kReportInterval);
        if (pacer.due()) report(Progress{0, total});
        engine::CleanupRecording recording(history, env, source);
        std::vector<engine::CopyOutcome> outcomes;
        outcomes.reserve(total);
        scanner->trashDuplicates(
            groups, source,
            [&](const engine::DuplicateMoveGroup& group, std::size_t copy, engine::CopyFate fate,
                std::optional<engine::MoveFailureReason> why) {
              if (fate == engine::CopyFate::moved) {
                recording.moved(platform::lastComponent(group.copies.path(copy)), group.length);
              }
              // Recorded by where it stays, as the cleans record theirs.
              if (why) recording.failed(std::string(group.copies[copy]), *why);
              outcomes.push_back({fate, why});
              if (pacer.due(outcomes.size() == total)) report(Progress{outcomes.size(), total});
            },
            std::move(stop));
        return outcomes;
      },
      [context = QPointer(context), onProgress = std::move(onProgress)](Progress progress) {
        if (context != nullptr && onProgress) onProgress(progress);
      },
      [context = QPointer(context), onDone = std::move(onDone)](std::vector<engine::CopyOutcome> outcomes) {
        if (context != nullptr && onDone) onDone(std::move(outcomes));
      });
  std::erase_if(moves_, [](const JobHandle& move) { return move.isFinished(); });
  moves_.push_back(handle);
  return handle;
}

bool DuplicateMoves::waitForMoves(std::chrono::milliseconds timeout) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  for (const auto& move : moves_) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    if (!move.waitFor(std::max(left, 0ms))) return false;
  }
  moves_.clear();
  return true;
}

}  // namespace morvantide::app
