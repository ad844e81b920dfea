#pragma once

#include <QObject>
#include <QPointer>

#include <chrono>
#include <cstddef>
#include <functional>
#include <memory>
#include <string_view>
#include <vector>

#include "app/job_runner.h"
#include "engine/cleaning/cleanup_history_store.h"
#include "engine/storage/duplicate_move.h"
#include "engine/storage/storage_scanner.h"
#include "platform/environment.h"

namespace morvantide::app {

// The moves of duplicate copies to the Trash that the Duplicate Finder starts. A move ends with
// its history entry whatever becomes of the screen that started it, so it runs here, in an object
// the App keeps for the whole run: on the job runner, to its end or to a stop asked between two
// copies, recording in the cleanup history what moves as it moves (one entry, written in steps)
// and the copies whose move failed, with why. Its progress and its end reach the screen only
// while the screen lives. GUI thread only.
class DuplicateMoves final : public QObject {
  Q_OBJECT

 public:
  // The source label of the cleaning log and the cleanup history.
  static constexpr std::string_view source = "Duplicate Finder";

  // How far a move has come, in copies.
  struct Progress {
    std::size_t done = 0;
    std::size_t total = 0;
  };
  // Makes the move's plan; it runs on the worker, so that a plan of a hundred thousand copies is
  // never built on the GUI thread.
  using Plan = std::function<std::vector<engine::DuplicateMoveGroup>()>;
  using OnProgress = std::function<void(Progress)>;
  // What became of every copy of the plan, in its order.
  using OnDone = std::function<void(std::vector<engine::CopyOutcome>)>;

  // `jobs`, `history` and `env` outlive the object.
  DuplicateMoves(JobRunner& jobs, engine::CleanupHistoryStore& history, const platform::Environment& env,
                 QObject* parent = nullptr);

  // Starts moving what `plan` makes, with `scanner` (StorageScanner::trashDuplicates), which the
  // move keeps alive. `onProgress` (now and then, and at the end) and `onDone` run on the GUI
  // thread while `context` lives. The handle stops the move between two copies; nothing else
  // stops it, the end of `context` included.
  JobHandle start(std::shared_ptr<engine::StorageScanner> scanner, Plan plan, QObject* context,
                  OnProgress onProgress, OnDone onDone);

  // Blocks until every move now running has ended and recorded what it moved, or `timeout` has
  // passed; true when none is left running. For the end of the run.
  bool waitForMoves(std::chrono::milliseconds timeout);

 private:
  JobRunner& jobs_;
  engine::CleanupHistoryStore& history_;
  const platform::Environment& env_;
  std::vector<JobHandle> moves_;
};

}  // namespace morvantide::app
