#pragma once

#include <chrono>
#include <memory>
#include <vector>

#include "app/job_runner.h"
#include "app/kit/tool_screen_frame.h"
#include "app/screen_services.h"
#include "platform/continuous_timer.h"
#include "services/health/process_stats_reader.h"

namespace morvantide::app {
class StatCardView;
}

namespace morvantide::ui {

namespace system_parts {
class ProcessSection;
class SwitchToggle;
}  // namespace system_parts

// The CPU Monitor: the machine's processor load, as the shared health monitor measures it, and
// the fifteen processes using the most processor time. While the screen is open and "Live" is
// on, it asks the monitor to refresh and reads the processes at once and then again two seconds
// after each reading ends, on the continuous clock; with "Live" off it only keeps waking, so
// turning it back on takes effect within two seconds. Nothing is read once the screen is gone.
class CPUMonitorView final : public app::ToolScreenFrame {
  Q_OBJECT

 public:
  static constexpr std::size_t processLimit = 15;
  static constexpr std::chrono::seconds interval{2};

  // Starts the live loop at once.
  explicit CPUMonitorView(const app::ScreenServices& services, QWidget* parent = nullptr);
  ~CPUMonitorView() override;

  bool isLive() const;
  void setLive(bool live);
  // Whether a process reading is under way.
  bool isReading() const { return reading_; }
  const std::vector<services::ProcessStatsReader::ProcessStat>& topProcesses() const { return processes_; }

 private:
  // One pass of the loop: refresh and read when live, then sleep.
  void pass();
  void sleep();
  void showSnapshot();
  void showProcesses();

  const app::ScreenServices& services_;
  std::unique_ptr<platform::ContinuousTimer> timer_;
  std::vector<services::ProcessStatsReader::ProcessStat> processes_;
  bool reading_ = false;
  app::JobHandle readJob_;

  system_parts::SwitchToggle* liveToggle_;
  app::StatCardView* cpuCard_;
  system_parts::ProcessSection* section_;
};

}  // namespace morvantide::ui
