#include "app/job_runner.h"

#include <QThread>
#include <QtDebug>

#include <algorithm>

#include "app/kit/text_formats.h"
#include "platform/thread_priority.h"

namespace morvantide::app {

JobRunner::JobRunner(int maxThreads) {
  // Some jobs wait most of their life (a window's loops sleep between checks), so the pool is
  // wider than the machine's cores; threads that stay idle are let go.
  pool_.setMaxThreadCount(maxThreads > 0 ? maxThreads : std::max(8, 2 * QThread::idealThreadCount()));
}

JobRunner::~JobRunner() {
  {
    std::lock_guard lock(jobsMutex_);
    for (const auto& job : jobs_) job->stop.request_stop();
  }
  // Held jobs end too: each sees its stop and returns.
  releaseJobs();
  pool_.waitForDone();
}

void JobRunner::waitForIdle() { pool_.waitForDone(); }

void JobRunner::holdJobs() {
  std::lock_guard lock(jobsMutex_);
  holding_ = true;
}

void JobRunner::releaseJobs() {
  std::vector<std::function<void()>> held;
  {
    std::lock_guard lock(jobsMutex_);
    holding_ = false;
    held.swap(held_);
  }
  for (auto& run : held) pool_.start(std::move(run));
}

void JobRunner::post(detail::JobState& state, std::function<void()> call) {
  std::lock_guard lock(state.mutex);
  if (state.context == nullptr) return;
  QMetaObject::invokeMethod(state.context, std::move(call), Qt::QueuedConnection);
}

JobHandle JobRunner::start(QObject* context, Work work, ErrorCallback onError) {
  auto state = std::make_shared<detail::JobState>();
  state->context = context;
  // Runs on the context's thread as the context is destroyed.
  state->contextDestroyed = QObject::connect(context, &QObject::destroyed, [weak = std::weak_ptr(state)] {
    if (const auto job = weak.lock()) {
      std::lock_guard lock(job->mutex);
      job->context = nullptr;
      job->stop.request_stop();
    }
  });
  std::function<void()> run = [this, state, work = std::move(work), onError = std::move(onError)]() mutable {
    // Background work gives way to the GUI thread, and so do the threads it starts.
    thread_local const bool lowered = [] {
      platform::lowerThisThreadsPriority();
      return true;
    }();
    (void)lowered;
    const Post deliver = [&state](std::function<void()> call) { post(*state, std::move(call)); };
    auto fail = [&](QString message) {
      if (onError) {
        deliver([onError, message] { onError(message); });
      } else {
        qWarning().noquote() << "A background job failed:" << message;
      }
    };
    try {
      work(state->stop.get_token(), deliver);
    } catch (const std::exception& error) {
      fail(toQString(error.what()));
    } catch (...) {
      fail(QStringLiteral("unknown error"));
    }
    {
      std::lock_guard lock(state->mutex);
      state->finished.store(true);
    }
    state->finishedChanged.notify_all();
    QObject::disconnect(state->contextDestroyed);
    std::lock_guard lock(jobsMutex_);
    jobs_.erase(state);
  };
  {
    std::lock_guard lock(jobsMutex_);
    jobs_.insert(state);
    if (holding_) {
      held_.push_back(std::move(run));
      return JobHandle(state);
    }
  }
  pool_.start(std::move(run));
  return JobHandle(state);
}

}  // namespace morvantide::app
