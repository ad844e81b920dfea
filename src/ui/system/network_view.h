#pragma once

#include <QString>

#include <optional>

#include "app/job_runner.h"
#include "app/kit/tool_screen_frame.h"
#include "app/screen_services.h"
#include "services/health/network_stats_reader.h"

class QPushButton;

namespace morvantide::app {
class BusyView;
class StatCardGrid;
class StyledLabel;
}  // namespace morvantide::app

namespace morvantide::ui {

// The Network screen: the busiest interface's receive and send rates over a one-second sample,
// the joined Wi-Fi network, the interface's name and the firewall's state, each known one as a
// card. It samples when opened and on "Refresh", never by itself.
class NetworkView final : public app::ToolScreenFrame {
  Q_OBJECT

 public:
  // Starts sampling at once.
  explicit NetworkView(const app::ScreenServices& services, QWidget* parent = nullptr);
  ~NetworkView() override;

  // Samples again; does nothing while a sample runs.
  void load();

  bool isLoading() const { return loading_; }
  const std::optional<services::NetworkStatsReader::Snapshot>& snapshot() const { return snapshot_; }

 private:
  void showState();

  const app::ScreenServices& services_;
  std::optional<services::NetworkStatsReader::Snapshot> snapshot_;
  bool loading_ = false;
  // What the last sample failed with; none when it was taken.
  std::optional<QString> failure_;
  app::JobHandle loadJob_;

  QPushButton* refreshButton_;
  app::BusyView* busy_;
  app::StatCardGrid* grid_;
  app::StyledLabel* noData_;
};

}  // namespace morvantide::ui
