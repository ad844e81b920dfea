#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QThreadPool>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <stop_token>
#include <type_traits>
#include <unordered_set>
#include <utility>
#include <vector>

namespace morvantide::app {

namespace detail {
// What a job and its handles share.
struct JobState {
  std::stop_source stop;
  // Set under `mutex`, and `finishedChanged` told, once the job's function has returned or thrown.
  std::atomic<bool> finished{false};
  std::condition_variable finishedChanged;
  // Guards `context`, which the context's destruction clears: a delivery is posted while the
  // lock is held, so it either reaches the context's event queue before the context goes (and
  // is discarded with it) or finds the context gone.
  std::mutex mutex;
  QObject* context = nullptr;
  QMetaObject::Connection contextDestroyed;
};
}  // namespace detail

// A job started by the runner. Copies refer to the same job; a default handle refers to none.
class JobHandle {
 public:
  JobHandle() = default;

  // Asks the job to stop and returns at once, whatever the job is doing; a job that does not
  // look at its stop token runs to its end. Its result is still delivered if its context lives.
  void requestStop() const {
    if (state_) state_->stop.request_stop();
  }
  // True once the job's function has returned or thrown; its result may still be on its way.
  bool isFinished() const { return !state_ || state_->finished.load(); }
  // Blocks until the job's function has returned or thrown, or `timeout` has passed; true when
  // it has ended. Its result is not waited for: that comes through the event loop.
  bool waitFor(std::chrono::milliseconds timeout) const {
    if (!state_) return true;
    std::unique_lock lock(state_->mutex);
    return state_->finishedChanged.wait_for(lock, timeout, [this] { return state_->finished.load(); });
  }
  bool isValid() const { return state_ != nullptr; }

 private:
  friend class JobRunner;
  explicit JobHandle(std::shared_ptr<detail::JobState> state) : state_(std::move(state)) {}
  std::shared_ptr<detail::JobState> state_;
};

// The one bridge between engine work and the GUI. A job is a function of a stop token (and, for
// a job with progress, a report function) that runs on a shared pool of worker threads. What it
// reports, what it returns and what it throws reach the GUI through the context object: each is
// queued to the context's thread, in the order the job produced them, and dropped once the
// context has been destroyed. Destroying the context also asks the job to stop. The workers, and
// the threads their jobs start, run at a lower priority than the GUI thread, so that no
// background work makes the window wait for a processor.
class JobRunner {
 public:
  using ErrorCallback = std::function<void(const QString& message)>;

  // At most `maxThreads` jobs run at once (0: a size that suits the machine); the others wait.
  explicit JobRunner(int maxThreads = 0);
  // Asks every job to stop and waits until each has returned.
  ~JobRunner();
  JobRunner(const JobRunner&) = delete;
  JobRunner& operator=(const JobRunner&) = delete;

  // Runs `job(std::stop_token)` and hands its result to `onResult` (a job returning nothing calls
  // `onResult()`), or the message of what it threw to `onError`.
  template <typename Job, typename OnResult>
  JobHandle run(QObject* context, Job job, OnResult onResult, ErrorCallback onError = {});

  // Runs `job(std::stop_token, report)`, where `report(progress)` may be called any number of
  // times from the job's thread; each report reaches `onProgress` before the result does.
  template <typename Progress, typename Job, typename OnProgress, typename OnResult>
  JobHandle runWithProgress(QObject* context, Job job, OnProgress onProgress, OnResult onResult,
                            ErrorCallback onError = {});

  // Blocks until no job is running (tests and shutdown); jobs held back are not waited for.
  void waitForIdle();

  // Holds back the jobs started from now on, each queued as if the pool were busy, until
  // releaseJobs(): at the start of the run nothing that can wait competes with the window's first
  // frame. Handles of held jobs work as usual; a job asked to stop still starts, and ends.
  void holdJobs();
  // Starts the jobs held back, in the order they were started, and every later job at once.
  void releaseJobs();

 private:
  using Post = std::function<void(std::function<void()>)>;
  using Work = std::function<void(std::stop_token, const Post&)>;

  JobHandle start(QObject* context, Work work, ErrorCallback onError);
  static void post(detail::JobState& state, std::function<void()> call);

  QThreadPool pool_;
  std::mutex jobsMutex_;
  std::unordered_set<std::shared_ptr<detail::JobState>> jobs_;
  // Guarded by jobsMutex_.
  bool holding_ = false;
  std::vector<std::function<void()>> held_;
};

template <typename Job, typename OnResult>
JobHandle JobRunner::run(QObject* context, Job job, OnResult onResult, ErrorCallback onError) {
  using Result = std::invoke_result_t<Job&, std::stop_token>;
  return start(
      context,
      [job = std::move(job), onResult = std::move(onResult)](std::stop_token stop, const Post& deliver) mutable {
        if constexpr (std::is_void_v<Result>) {
          job(std::move(stop));
          deliver([onResult]() mutable { onResult(); });
        } else {
          auto result = std::make_shared<Result>(job(std::move(stop)));
          deliver([onResult, result]() mutable { onResult(std::move(*result)); });
        }
      },
      std::move(onError));
}

template <typename Progress, typename Job, typename OnProgress, typename OnResult>
JobHandle JobRunner::runWithProgress(QObject* context, Job job, OnProgress onProgress, OnResult onResult,
                                     ErrorCallback onError) {
  using Report = std::function<void(Progress)>;
  using Result = std::invoke_result_t<Job&, std::stop_token, const Report&>;
  return start(
      context,
      [job = std::move(job), onProgress = std::move(onProgress), onResult = std::move(onResult)](
          std::stop_token stop, const Post& deliver) mutable {
        const Report report = [&deliver, &onProgress](Progress progress) {
          auto value = std::make_shared<Progress>(std::move(progress));
          deliver([onProgress, value]() mutable { onProgress(std::move(*value)); });
        };
        if constexpr (std::is_void_v<Result>) {
          job(std::move(stop), report);
          deliver([onResult]() mutable { onResult(); });
        } else {
          auto result = std::make_shared<Result>(job(std::move(stop), report));
          deliver([onResult, result]() mutable { onResult(std::move(*result)); });
        }
      },
      std::move(onError));
}

}  // namespace morvantide::app
