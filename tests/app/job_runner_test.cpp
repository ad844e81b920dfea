/*
 * These tests check how JobRunner runs jobs off the GUI thread. Each job gets a stop token. Its
 * progress, result or error is delivered on the GUI thread, and only while its context QObject
 * still exists. Held jobs wait until released and then start in order. Destroying the runner asks
 * running jobs to stop and waits for them. waitForIdle and processEvents are paired so that any
 * queued delivery has had its chance before the checks.
 */
#include "app/job_runner.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QThread>

#include <chrono>
#include <condition_variable>
#include <future>
#include <mutex>
#include <stdexcept>
#include <thread>
#include <vector>

#include "support/app_fixture.h"

namespace morvantide::app {
namespace {

using morvantide::testing::waitUntil;
using namespace std::chrono_literals;

// True when the caller runs on the thread the application object belongs to.
bool onGuiThread() { return QThread::currentThread() == QCoreApplication::instance()->thread(); }

// Blocks the calling job until a stop is requested (or a long time has passed).
void waitForStop(std::stop_token stop) {
  std::mutex mutex;
  std::condition_variable_any woken;
  std::unique_lock lock(mutex);
  // The predicate is never true, so the wait ends only on a stop request or after ten seconds.
  woken.wait_for(lock, stop, 10s, [] { return false; });
}

TEST(JobRunner, ProgressArrivesInOrderOnTheGuiThreadBeforeTheResult) {
  JobRunner runner;
  QObject context;
  std::vector<int> progress;
  bool allOnGuiThread = true;
  std::optional<int> result;
  std::size_t progressSeenByResult = 0;
  runner.runWithProgress<int>(
      &context,
      [](std::stop_token, const std::function<void(int)>& report) {
        // Reports 200 values one by one, then returns 42 as the result.
        for (int i = 0; i < 200; ++i) report(i);
        return 42;
      },
      [&](int value) {
        allOnGuiThread = allOnGuiThread && onGuiThread();
        progress.push_back(value);
      },
      [&](int value) {
        allOnGuiThread = allOnGuiThread && onGuiThread();
        // The count of progress calls seen when the result arrives must be all 200, so progress
        // never comes after the result.
        progressSeenByResult = progress.size();
        result = value;
      });
  ASSERT_TRUE(waitUntil([&] { return result.has_value(); }));
  EXPECT_EQ(*result, 42);
  EXPECT_EQ(progressSeenByResult, 200u);
  ASSERT_EQ(progress.size(), 200u);
  for (int i = 0; i < 200; ++i) EXPECT_EQ(progress[static_cast<std::size_t>(i)], i);
  EXPECT_TRUE(allOnGuiThread);
}

TEST(JobRunner, AResultForAContextThatIsGoneIsDroppedAndTheJobIsAskedToStop) {
  JobRunner runner;
  auto* context = new QObject;
  std::promise<void> contextGone;
  std::atomic<bool> sawStop{false};
  bool delivered = false;
  runner.runWithProgress<int>(
      context,
      [&, gone = contextGone.get_future().share()](std::stop_token stop, const std::function<void(int)>& report) {
        gone.wait();
        // Deleting the context must already have requested the stop before the job wakes.
        sawStop = stop.stop_requested();
        report(1);
        return 7;
      },
      [&](int) { delivered = true; }, [&](int) { delivered = true; },
      [&](const QString&) { delivered = true; });
  // The context is deleted before the job is released, so its progress and result have nowhere to
  // go.
  delete context;
  contextGone.set_value();
  runner.waitForIdle();
  // Runs queued events so any delivery that was still queued would have happened.
  morvantide::testing::processEvents();
  EXPECT_TRUE(sawStop);
  EXPECT_FALSE(delivered);

  // A result queued before the context went is dropped with the context too.
  auto* second = new QObject;
  // This time the job ends and its result is queued first. Then the context is deleted before
  // events run.
  runner.run(second, [](std::stop_token) { return 1; }, [&](int) { delivered = true; });
  runner.waitForIdle();
  delete second;
  morvantide::testing::processEvents();
  EXPECT_FALSE(delivered);
}

TEST(JobRunner, AskingToStopReturnsAtOnceAndTheRunnerWaitsForItsJobsWhenDestroyed) {
  QObject context;
  std::optional<JobHandle> stubborn;
  std::atomic<bool> stubbornEnded{false};
  bool stoppedJobReported = false;
  {
    JobRunner runner;
    // A job that ignores the request: asking still returns at once, and the job runs on.
    stubborn = runner.run(&context, [&](std::stop_token) {
      std::this_thread::sleep_for(300ms);
      stubbornEnded = true;
    }, [] {});
    const auto before = std::chrono::steady_clock::now();
    stubborn->requestStop();
    // Asking returns well within 50 ms instead of waiting out the 300 ms sleep.
    EXPECT_LT(std::chrono::steady_clock::now() - before, 50ms);
    EXPECT_FALSE(stubborn->isFinished());

    // A job that watches its token ends early and still reports to a live context.
    const auto watching = runner.run(&context, [](std::stop_token stop) {
      waitForStop(stop);
      return stop.stop_requested();
    }, [&](bool stopped) { stoppedJobReported = stopped; });
    watching.requestStop();
    ASSERT_TRUE(waitUntil([&] { return stoppedJobReported; }));

    // Destroying the runner asks a job still waiting to stop, and waits for it.
    runner.run(&context, [](std::stop_token stop) { waitForStop(stop); }, [] {});
  }
  // The destructor waited for the job that ignored the stop request.
  EXPECT_TRUE(stubbornEnded);
  EXPECT_TRUE(stubborn->isFinished());
}

TEST(JobRunner, HeldJobsStartInOrderOnceReleasedAndEndWithTheRunner) {
  QObject context;
  std::vector<int> order;
  std::mutex orderMutex;
  const auto note = [&](int job) {
    std::lock_guard lock(orderMutex);
    order.push_back(job);
  };
  std::atomic<bool> stoppedJobSawItsStop{false};
  {
    JobRunner runner(1);
    runner.holdJobs();
    runner.run(&context, [&](std::stop_token) { note(1); }, [] {});
    runner.run(&context, [&](std::stop_token) { note(2); }, [] {});
    // waitForIdle returns even though the held jobs have not run.
    runner.waitForIdle();
    {
      std::lock_guard lock(orderMutex);
      EXPECT_TRUE(order.empty()) << "nothing held starts before the release";
    }
    runner.releaseJobs();
    runner.waitForIdle();
    // Released jobs run in the order they were submitted.
    EXPECT_EQ(order, (std::vector<int>{1, 2}));
    runner.run(&context, [&](std::stop_token) { note(3); }, [] {});
    runner.waitForIdle();
    EXPECT_EQ(order.back(), 3) << "once released, jobs run at once";

    // A job held when the runner goes still starts, sees its stop, and the runner waits for it.
    runner.holdJobs();
    // Submitted while jobs are held. The runner's destruction must still start this job, with its
    // stop already requested.
    runner.run(&context, [&](std::stop_token stop) { stoppedJobSawItsStop = stop.stop_requested(); }, [] {});
  }
  EXPECT_TRUE(stoppedJobSawItsStop);
}

TEST(JobRunner, WhatAJobThrowsReachesItsErrorCallbackInsteadOfAResult) {
  JobRunner runner;
  QObject context;
  std::optional<QString> error;
  bool errorOnGuiThread = false;
  bool resultDelivered = false;
  // The error callback receives the exception's message text.
  runner.run(
      &context, [](std::stop_token) -> int { throw std::runtime_error("the disk went away"); },
      [&](int) { resultDelivered = true; },
      [&](const QString& message) {
        errorOnGuiThread = onGuiThread();
        error = message;
      });
  ASSERT_TRUE(waitUntil([&] { return error.has_value(); }));
  EXPECT_EQ(*error, QStringLiteral("the disk went away"));
  EXPECT_TRUE(errorOnGuiThread);
  // Runs pending events so that a result delivered late would show.
  morvantide::testing::processEvents();
  EXPECT_FALSE(resultDelivered);
}

}  // namespace
}  // namespace morvantide::app
