#pragma once

#include <optional>

#include "app/kit/tool_screen_frame.h"
#include "app/screen_services.h"
#include "services/health/benchmark_runner.h"

class QPushButton;

namespace morvantide::app {
class BusyView;
class StatCardGrid;
class StyledLabel;
}  // namespace morvantide::app

namespace morvantide::ui {

// The Benchmarks screen: measures nothing until "Run Benchmark" is pressed, then hashes for half
// a second and writes and reads a 128 MB file, and shows the three figures. A run always ends,
// even when the screen is left (its figures are then dropped), and removes its file.
class BenchmarksView final : public app::ToolScreenFrame {
  Q_OBJECT

 public:
  explicit BenchmarksView(const app::ScreenServices& services, QWidget* parent = nullptr);

  // Starts a run; does nothing while one runs.
  void run();

  bool isRunning() const { return running_; }
  const std::optional<services::BenchmarkRunner::Result>& result() const { return result_; }

 private:
  void showState();

  const app::ScreenServices& services_;
  std::optional<services::BenchmarkRunner::Result> result_;
  bool running_ = false;

  QPushButton* runButton_;
  app::BusyView* busy_;
  app::StatCardGrid* grid_;
  app::StyledLabel* noResult_;
};

}  // namespace morvantide::ui
