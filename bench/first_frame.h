#pragma once

// Ends a start-up bench's process right after the first frame of its window, printing when.
#include <QApplication>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <unistd.h>

#include <cstdio>
#include <ctime>

namespace bench {

inline long long nanoseconds(clockid_t clock) {
  timespec now{};
  clock_gettime(clock, &now);
  return static_cast<long long>(now.tv_sec) * 1'000'000'000 + now.tv_nsec;
}

inline long long monotonicNanoseconds() { return nanoseconds(CLOCK_MONOTONIC); }

// Ends the process right after the first frame of `window`: the first paint of a widget of the
// window comes while the frame is drawn, and a call queued from it runs once the frame has been
// handed to the display. Prints, on one line, the monotonic clock then, and the processor time
// the main thread and the whole process had used by then, in nanoseconds: the processor times
// count the work done, which another program's load on the machine stretches less than the
// wall time.
class FirstFrame final : public QObject {
 public:
  explicit FirstFrame(QWidget* window) : window_(window) { qApp->installEventFilter(this); }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    auto* widget = qobject_cast<QWidget*>(watched);
    if (event->type() == QEvent::Paint && !seen_ && widget != nullptr && widget->window() == window_) {
      seen_ = true;
      QTimer::singleShot(0, [] {
        std::printf("%lld %lld %lld\n", monotonicNanoseconds(), nanoseconds(CLOCK_THREAD_CPUTIME_ID),
                    nanoseconds(CLOCK_PROCESS_CPUTIME_ID));
        std::fflush(stdout);
        _exit(0);
      });
    }
    return false;
  }

 private:
  QPointer<QWidget> window_;
  bool seen_ = false;
};

}  // namespace bench
