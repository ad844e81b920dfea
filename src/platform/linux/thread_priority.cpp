#include "platform/thread_priority.h"

#include <sys/resource.h>
#include <unistd.h>

namespace morvantide::platform {
namespace {

// Nice 5 weighs a third of nice 0: the GUI thread is ahead of any background thread, and the
// background still keeps a fair share beside other programs.
constexpr int kBackgroundNice = 5;

}  // namespace

void lowerThisThreadsPriority() {
  // On Linux the nice value belongs to each thread, and a thread started later inherits it.
  const int current = getpriority(PRIO_PROCESS, static_cast<id_t>(gettid()));
  if (current < kBackgroundNice) (void)setpriority(PRIO_PROCESS, static_cast<id_t>(gettid()), kBackgroundNice);
}

}  // namespace morvantide::platform
