/*
 * Runs the work on one pthread made with the requested stack size and joins it. Job carries the
 * work in and any exception out, because an exception cannot leave the thread's start routine.
 */
#include "platform/large_stack.h"

#include <pthread.h>

#include <exception>

namespace morvantide::platform {
namespace {

struct Job {
  const std::function<void()>* work;
  std::exception_ptr failure;
};

void* runJob(void* argument) {
  auto* job = static_cast<Job*>(argument);
  try {
    (*job->work)();
  } catch (...) {
    // Kept here and rethrown on the calling thread after the join.
    job->failure = std::current_exception();
  }
  return nullptr;
}

}  // namespace

bool runWithLargeStack(std::size_t stackBytes, const std::function<void()>& work) {
  pthread_attr_t attributes;
  if (::pthread_attr_init(&attributes) != 0) return false;
  Job job{&work, nullptr};
  pthread_t thread;
  // The && stops the thread from being created when the stack size is refused.
  const bool started = ::pthread_attr_setstacksize(&attributes, stackBytes) == 0 &&
                       ::pthread_create(&thread, &attributes, runJob, &job) == 0;
  ::pthread_attr_destroy(&attributes);
  if (!started) return false;
  ::pthread_join(thread, nullptr);
  if (job.failure) std::rethrow_exception(job.failure);
  return true;
}

}  // namespace morvantide::platform
