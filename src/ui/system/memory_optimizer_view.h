#pragma once

#include <QString>

#include <optional>
#include <vector>

#include "app/job_runner.h"
#include "app/kit/tool_screen_frame.h"
#include "app/screen_services.h"
#include "services/health/process_stats_reader.h"

class QPushButton;

namespace morvantide::app {
class BusyView;
class StatCardView;
}  // namespace morvantide::app

namespace morvantide::ui {

namespace system_parts {
class ProcessSection;
}

// The Memory Optimizer: the share of memory in use, as the shared health monitor last measured
// it (this screen never asks it to measure), and the fifteen processes with the most resident
// memory, each of the user's desktop applications as one row with the memory of its whole
// process tree. An application's row has a "Quit" button, which asks first, since the
// application may lose unsaved work, and then asks it politely to end.
class MemoryOptimizerView final : public app::ToolScreenFrame {
  Q_OBJECT

 public:
  static constexpr std::size_t processLimit = 15;

  // Reads the process list at once.
  explicit MemoryOptimizerView(const app::ScreenServices& services, QWidget* parent = nullptr);
  ~MemoryOptimizerView() override;

  // Reads the process list again; does nothing while a reading runs.
  void load();

  bool isLoading() const { return loading_; }
  const std::vector<services::ProcessStatsReader::ProcessStat>& topProcesses() const { return processes_; }

 private:
  void showSnapshot();
  void showProcesses();
  void confirmQuit(const services::RunningApplication& application);

  const app::ScreenServices& services_;
  std::vector<services::ProcessStatsReader::ProcessStat> processes_;
  bool loading_ = false;
  // What the last reading failed with; none when it was read.
  std::optional<QString> failure_;
  app::JobHandle loadJob_;

  QPushButton* refreshButton_;
  app::StatCardView* memoryCard_;
  app::BusyView* busy_;
  system_parts::ProcessSection* section_;
};

}  // namespace morvantide::ui
