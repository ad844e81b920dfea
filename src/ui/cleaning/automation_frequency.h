#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include "engine/cleaning/automation_scheduler.h"

namespace morvantide::ui {

// One choice of the Automation screen's "Frequency" picker: its label and the days it stores
// under "autoScanIntervalDays".
struct FrequencyOption {
  std::string_view label;
  std::int64_t days;
};

// "Daily" (1), "Weekly" (7), "Monthly" (30), in this order.
std::span<const FrequencyOption> frequencyOptions();

// The schedule for a stored number of days: 1 is daily, 30 monthly, and every other value weekly,
// so that a value written by hand still schedules something sensible.
engine::AutomationScheduler::Interval scheduleInterval(std::int64_t days);

}  // namespace morvantide::ui
