/*
 * Holds the Frequency picker's three choices and maps a stored day count to a scheduler interval;
 * any count other than 1 or 30, such as 14, becomes weekly.
 */
#include "ui/cleaning/automation_frequency.h"

#include <array>

namespace morvantide::ui {
namespace {

constexpr std::array<FrequencyOption, 3> kOptions{{{"Daily", 1}, {"Weekly", 7}, {"Monthly", 30}}};

}  // namespace

std::span<const FrequencyOption> frequencyOptions() { return kOptions; }

engine::AutomationScheduler::Interval scheduleInterval(std::int64_t days) {
  using Interval = engine::AutomationScheduler::Interval;
  if (days == 1) return Interval::daily;
  if (days == 30) return Interval::monthly;
  return Interval::weekly;
}

}  // namespace morvantide::ui
