#include "app/duplicate_moves.h"

#include <algorithm>
#include <string>
#include <utility>

#include "app/report_pacer.h"
#include "core/saturating_sum.h"
#include "platform/paths.h"

namespace morvantide::app {
namespace {

using namespace std::chrono_literals;

// How often a move tells the screen how far it has come: often enough for a bar that moves,
// seldom enough that a hundred thousand copies do not flood the GUI thread.
constexpr auto kReportInterval = 50ms;

}  // namespace

DuplicateMoves::DuplicateMoves(JobRunner& jobs, engine::CleanupHistoryStore& history, QObject* parent)
    : QObject(parent), jobs_(jobs), history_(history) {}

JobHandle DuplicateMoves::start(std::shared_ptr<engine::StorageScanner> scanner, Plan plan, QObject* context,
                                OnProgress onProgress, OnDone onDone) {
  // The move's context is this object, which lives as long as the run: the screen going away
  // neither stops the move nor loses its history entry, only its reports.
  auto handle = jobs_.runWithProgress<Progress>(
      this,
      [scanner = std::move(scanner), plan = std::move(plan), &history = history_](
          std::stop_token stop, const std::function<void(Progress)>& report) {
        const auto groups = plan();
        const std::size_t total = engine::copyCount(groups);
        ReportPacer pacer(kReportInterval);
        if (pacer.due()) report(Progress{0, total});
        const auto fates = scanner->trashDuplicates(
            groups, source, [&](std::size_t done) {
              if (pacer.due(done == total)) report(Progress{done, total});
            },
            std::move(stop));
        recordMovedCopies(history, groups, fates);
        return fates;
      },
      [context = QPointer(context), onProgress = std::move(onProgress)](Progress progress) {
        if (context != nullptr && onProgress) onProgress(progress);
      },
      [context = QPointer(context), onDone = std::move(onDone)](std::vector<engine::CopyFate> fates) {
        if (context != nullptr && onDone) onDone(std::move(fates));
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

void recordMovedCopies(engine::CleanupHistoryStore& history, const std::vector<engine::DuplicateMoveGroup>& plan,
                       const std::vector<engine::CopyFate>& fates) {
  std::vector<std::string> names;
  std::int64_t totalBytes = 0;
  std::size_t copy = 0;
  for (const auto& group : plan) {
    for (const auto path : group.copies) {
      if (copy < fates.size() && fates[copy] == engine::CopyFate::moved) {
        names.push_back(platform::lastComponent(std::filesystem::path(path)));
        totalBytes = saturatingAdd(totalBytes, group.length);
      }
      ++copy;
    }
  }
  history.record(DuplicateMoves::source, names, totalBytes);
}

}  // namespace morvantide::app
