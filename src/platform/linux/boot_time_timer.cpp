#include "platform/linux/boot_time_timer.h"

#include <sys/timerfd.h>
#include <unistd.h>

#include <QSocketNotifier>
#include <QtDebug>

#include <cerrno>
#include <cstdint>
#include <utility>

namespace morvantide::platform {
namespace {

itimerspec oneShotAfter(std::chrono::nanoseconds delay) {
  // A zero expiry would disarm the timer: a delay that is already over fires at the next chance.
  const auto nanoseconds = std::max<std::chrono::nanoseconds::rep>(delay.count(), 1);
  itimerspec spec{};
  spec.it_value.tv_sec = static_cast<time_t>(nanoseconds / 1'000'000'000);
  spec.it_value.tv_nsec = static_cast<long>(nanoseconds % 1'000'000'000);
  return spec;
}

}  // namespace

BootTimeTimer::BootTimeTimer() {
  fd_ = ::timerfd_create(CLOCK_BOOTTIME, TFD_NONBLOCK | TFD_CLOEXEC);
  if (fd_ < 0) fd_ = ::timerfd_create(CLOCK_MONOTONIC, TFD_NONBLOCK | TFD_CLOEXEC);
  if (fd_ < 0) {
    qWarning("No timer on the continuous clock can be made (errno %d): waits on it never end.", errno);
    return;
  }
  notifier_ = std::make_unique<QSocketNotifier>(fd_, QSocketNotifier::Read);
  notifier_->setEnabled(false);
  QObject::connect(notifier_.get(), &QSocketNotifier::activated, [this] { expired(); });
}

BootTimeTimer::~BootTimeTimer() {
  notifier_.reset();
  if (fd_ >= 0) ::close(fd_);
}

void BootTimeTimer::start(std::chrono::nanoseconds delay, std::function<void()> onTimeout) {
  onTimeout_ = std::move(onTimeout);
  if (fd_ < 0) return;
  const itimerspec spec = oneShotAfter(delay);
  if (::timerfd_settime(fd_, 0, &spec, nullptr) != 0) {
    qWarning("The continuous timer cannot be armed (errno %d).", errno);
    return;
  }
  active_ = true;
  notifier_->setEnabled(true);
}

void BootTimeTimer::stop() {
  active_ = false;
  onTimeout_ = nullptr;
  if (fd_ < 0) return;
  const itimerspec disarmed{};
  ::timerfd_settime(fd_, 0, &disarmed, nullptr);
  notifier_->setEnabled(false);
  // An expiry already counted but not yet read would wake the event loop once more.
  std::uint64_t expirations = 0;
  (void)::read(fd_, &expirations, sizeof expirations);
}

void BootTimeTimer::expired() {
  std::uint64_t expirations = 0;
  if (::read(fd_, &expirations, sizeof expirations) != static_cast<ssize_t>(sizeof expirations)) return;
  notifier_->setEnabled(false);
  active_ = false;
  // The callback may arm this timer again or destroy it: nothing of this object is touched after.
  auto callback = std::exchange(onTimeout_, nullptr);
  if (callback) callback();
}

}  // namespace morvantide::platform
